#pragma once

namespace brivo {

/// The states of a private voice call, as integers.
struct PrivateVoiceChatState {
    static constexpr int DISABLED = 0;
    /// The local user called and waits for the partner's answer.
    static constexpr int WAITING_REMOTE_RESPONSE = 1;
    /// The partner calls and waits for the local user's answer.
    static constexpr int WAITING_LOCAL_RESPONSE = 2;
    static constexpr int IN_PROGRESS = 3;
};

} // namespace brivo
