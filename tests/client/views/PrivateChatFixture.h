#pragma once

#include "ScreenFixture.h"

#include "ClientTestSupport.h"
#include "chat/client/PrivateVoiceChatState.h"
#include "chat/client/managers/BuddiesManager.h"
#include "chat/client/managers/PrivateChatClientsManager.h"
#include "chat/client/managers/Red5CommandNetConnectionManager.h"
#include "mediastream/managers/PrivateCallStreams.h"
#include "util/PrivateMessageSendCheck.h"
#include "views/main/PrivateChatView.h"
#include "views/main/PrivateChatWindowsManager.h"

namespace brivo::test {

/// Records the private streams a call asks for.
class FakePrivateStreams : public PrivateCallStreams {
public:
    QString createPrivateSendStream(const QSharedPointer<ChatClient>& partner, bool withMicrophone) override {
        log << QStringLiteral("send %1%2").arg(partner->id()).arg(withMicrophone ? " mic" : "");
        return QStringLiteral("near-%1").arg(++made);
    }
    bool playPrivateStream(const QSharedPointer<ChatClient>& partner) override {
        log << QStringLiteral("play %1 %2").arg(partner->id()).arg(partner->farId());
        return playable;
    }
    void deletePrivateStream(const QSharedPointer<ChatClient>& partner) override {
        log << QStringLiteral("delete %1").arg(partner->id());
    }
    void deletePrivateSendStream(const QSharedPointer<ChatClient>& partner) override {
        log << QStringLiteral("deleteSend %1").arg(partner->id());
    }
    QStringList log;
    int made = 0;
    bool playable = true;
};

/// The screen fixture with a command connection that records calls (already connected), the
/// real private-message check and recorded private streams.
class PrivateChatFixture : public ScreenFixture {
protected:
    void SetUp() override {
        Red5CommandNetConnectionManager::resetInstance();
        FakeCommandConnection::install();
        ScreenFixture::SetUp();
        PrivateChatClientsManager::resetInstance();
        PrivateChatWindowsManager::resetInstance();
        BuddiesManager::resetInstance();
        PrivateMessageSendCheck::setCheck({});
        PrivateCallStreams::setInstance(&streams);
        Options::getInstance()->setAccessToken("tok");
        Red5CommandNetConnectionManager::getInstance()->initialize();
        FakeCommandConnection::made().value(0)->succeed();
    }
    void TearDown() override {
        PrivateCallStreams::setInstance(nullptr);
        PrivateChatWindowsManager::resetInstance();
        PrivateChatClientsManager::resetInstance();
        Red5CommandNetConnectionManager::resetInstance();
        Red5CommandNetConnectionManager::setConnectionFactory({});
        ScreenFixture::TearDown();
    }

    static FakeCommandConnection* nc() { return FakeCommandConnection::made().value(0); }
    /// The values of each call sent under `method`.
    static QList<QVariantList> sent(const QString& method) {
        QList<QVariantList> out;
        for (const auto& c : nc()->sent(method))
            out << c.args.value(0).toList();
        return out;
    }
    /// The types of the personal events posted, in order, with their receivers.
    static QStringList posted() {
        QStringList out;
        for (const auto& v : sent("DataService.postEvent"))
            out << v.value(2).toString() + "->" + v.value(5).toString();
        return out;
    }
    /// Answers the last call sent under `method`.
    static void reply(const QString& method, const QVariant& result) {
        auto calls = nc()->sent(method);
        ASSERT_FALSE(calls.isEmpty()) << method.toStdString();
        calls.last().onResult(result);
    }
    static void clearSent() { nc()->m_sent.clear(); }
    static void setWho(qint32 id, qint32 who) {
        ChatClient::getById(id)->settings()->setWhoCanSendPrivateMessage(who);
    }

    FakePrivateStreams streams;
};

} // namespace brivo::test
