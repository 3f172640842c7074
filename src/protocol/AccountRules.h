#pragma once

// Rules on accounts that the client's forms and the server's own password paths share.

namespace brivo::protocol {

/// The shortest password an account may be given. Eight characters is the floor NIST SP 800-63B
/// sets for passwords that users choose. The wire carries only the password's SHA-256, so the
/// server cannot measure one typed in a client: the client's forms hold to this, and the server
/// holds to it where it sees the password itself (the admin commands). Logins never check it, so
/// accounts made with shorter passwords before keep working.
inline constexpr int kMinPasswordLength = 8;

} // namespace brivo::protocol
