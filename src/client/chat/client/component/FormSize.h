#pragma once

#include <QString>
#include <QVariantMap>

namespace brivo {

/// A rectangle the application keeps for the banner: x, y, width and height, 0 at creation.
struct FormSize {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    /// Takes "x", "y", "w" and "h" from a JSON object text; keys that are missing or not numbers,
    /// and text that is no JSON object, leave their fields as they are.
    void decodeJSON(const QString& text);
    QVariantMap encodeJSON() const;
    /// x and w by the horizontal factor, y and h by the vertical one.
    void scale(double horizontal, double vertical);
};

} // namespace brivo
