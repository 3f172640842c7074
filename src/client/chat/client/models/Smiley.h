#pragma once

#include <QString>
#include <QVariant>

namespace brivo {

/// One smiley the server defines: the code a user types and its picture's file name.
class Smiley {
public:
    Smiley() = default;
    /// From a smiley record ("text", "image"); fields of the wrong type read as empty.
    explicit Smiley(const QVariant& record);

    QString text() const { return m_text; }
    QString image() const { return m_image; }
    /// The picture's address on the web server; empty when the smiley has no picture.
    QString imageUrl() const;

private:
    QString m_text;
    QString m_image;
};

} // namespace brivo
