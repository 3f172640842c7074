#pragma once

#include "../ClientTestSupport.h"

#include <QVariantList>
#include <QVariantMap>

namespace brivo::test {

/// Resets the client core and every process-wide object of the model; installs fake command
/// connections and sets the web server address to http://web.
void resetModel();

/// A client record: {"id", "login", "group_name", "visible": 1} plus `extra`.
QVariantMap clientRecord(int id, const QString& login, const QString& group = {}, const QVariantMap& extra = {});
/// A group record.
QVariantMap groupRecord(int id, const QString& name, int permissions, const QVariantMap& extra = {});

} // namespace brivo::test
