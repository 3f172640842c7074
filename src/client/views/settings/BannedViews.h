#pragma once

#include "views/settings/RecordListForm.h"

namespace brivo {

/// Banned users and addresses ("BannedViews"): the active bans ("ChatRoomService.bannedIPs"),
/// each shown with its login, address, kind and end; the button lifts the selected one: all bans
/// of its user ("unbanClient"), or those of its address when it names no user ("unbanIP").
class BannedViews : public brivo::RecordListForm { // qualified for the QML type registrar
    Q_OBJECT
public:
    using RecordListForm::RecordListForm;
    Q_INVOKABLE void load();
    Q_INVOKABLE void unbanSelected();
    /// One line for a ban record, as the list shows it.
    static QString describe(const QVariantMap& ban);
};

} // namespace brivo
