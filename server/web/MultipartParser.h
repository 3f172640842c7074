#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace brivo::server {

/// A bounded parser of multipart/form-data bodies (RFC 7578).
///
/// Grammar handled:
///   body     = *preamble "--" boundary CRLF part *( CRLF "--" boundary CRLF part ) CRLF "--" boundary "--"
///   ... part     = headers CRLF content      headers = *( name ":" value CRLF )
/// Each part's header block is limited to kMaxPartHeaderBytes, the body to kMaxParts parts; anything
/// malformed or beyond a bound makes the whole body invalid.
class MultipartParser {
public:
    static constexpr int kMaxParts = 16;
    static constexpr int kMaxPartHeaderBytes = 8 * 1024;
    static constexpr int kMaxBoundaryLength = 70;

    struct Part {
        QString name;     // form field name
        QString fileName; // "" for plain fields
        bool hasFileName = false;
        QByteArray contentType; // as sent, may be empty
        QByteArray data;
    };

    /// The boundary from a Content-Type header value, or nullopt when it is not multipart/form-data
    /// with a valid boundary.
    static std::optional<QByteArray> boundary(const QByteArray& contentType);
    /// The parts of body, or nullopt when it is malformed.
    static std::optional<QList<Part>> parse(const QByteArray& body, const QByteArray& boundary);
};

} // namespace brivo::server
