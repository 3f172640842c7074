#pragma once

#include <QObject>

namespace brivo {

class ChatClient;

/// Announces, for every client of this thread, that something the member lists filter or sort
/// by may have changed. A list of thousands of members listens here once instead of once per
/// member, so filling and emptying it makes and breaks no connections.
class ChatClientChanges : public QObject {
    Q_OBJECT
public:
    /// This thread's instance; it lives to the end of the thread.
    static ChatClientChanges* instance();

signals:
    void sortKeyChanged(brivo::ChatClient* client);

private:
    ChatClientChanges() = default;
};

} // namespace brivo
