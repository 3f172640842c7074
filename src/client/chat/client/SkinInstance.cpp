/*
 * Converts loosely typed values into the typed fields of the appearance record and back, by key
 * position. The key list macro is expanded into an enum, a key table and two switches, so one
 * index means the same key in all of them. Incoming values go through setValue, which converts by
 * field type and reports no failure; value and toJson read the fields out again.
 */
#include "chat/client/SkinInstance.h"

#include <QJsonValue>
#include <cmath>

namespace brivo {

namespace {

enum class Field {
#define BRIVO_SKIN_ENUM(name, kind, initial, rule) name,
    BRIVO_SKIN_KEYS(BRIVO_SKIN_ENUM)
#undef BRIVO_SKIN_ENUM
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A number from a JSON number, a text holding one, or a boolean; nothing otherwise.
std::optional<double> numberOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toDouble();
    case QMetaType::Bool:
        return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QString: {
        bool ok = false;
        // Surrounding blanks are dropped, so " 12 " reads as 12, while "0xFF" is no number here.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

quint32 unsignedOf(const QVariant& v, quint32 max) {
    const auto n = numberOf(v);
    // The range is settled before the cast, because converting an out-of-range double to an
    // integer is undefined. With max 255, 300 gives 255, 254.9 gives 254, and -3 or not-a-number
    // gives 0.
    if (!n || std::isnan(*n) || *n <= 0)
        return 0;
    return *n >= double(max) ? max : static_cast<quint32>(*n);
}

QString textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Seventeen significant digits keep a double exact: 12 becomes "12", but 0.1 becomes
    // "0.10000000000000001". Booleans end as empty text.
    if (const auto n = numberOf(v); n && v.typeId() != QMetaType::Bool)
        return QString::number(*n, 'g', 17);
    return {};
}

} // namespace

const QList<SkinKey>& SkinInstance::keys() {
    // Built once, on first use; each reset value is held in its field's own type.
    static const QList<SkinKey> list = {
#define BRIVO_SKIN_ENTRY(name, kind, initial, rule)                                                          \
    {#name, SkinKind::kind, SkinRule::rule,                                                                  \
     QVariant::fromValue(typename skin_detail::ValueType<SkinKind::kind>::type(initial))},
        BRIVO_SKIN_KEYS(BRIVO_SKIN_ENTRY)
#undef BRIVO_SKIN_ENTRY
    };
    return list;
}

int SkinInstance::indexOf(QStringView name) {
    const auto& k = keys();
    for (int i = 0; i < k.size(); ++i)
        if (name == QLatin1String(k.at(i).name))
            return i;
    return -1;
}

QVariant SkinInstance::value(int i) const {
    switch (static_cast<Field>(i)) {
#define BRIVO_SKIN_GET(name, kind, initial, rule)                                                            \
    case Field::name:                                                                                        \
        return QVariant::fromValue(name);
        BRIVO_SKIN_KEYS(BRIVO_SKIN_GET)
#undef BRIVO_SKIN_GET
    }
    return {};
}

void SkinInstance::setValue(int i, const QVariant& v) {
    const auto convert = [&v](auto& field, SkinKind kind) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, QString>) {
            field = textOf(v);
        } else if constexpr (std::is_same_v<T, double>) {
            field = numberOf(v).value_or(kNaN);
        } else {
            // Opacities and colours are both quint32, so the field type cannot tell them apart and
            // kind picks the upper bound.
            field = unsignedOf(v, kind == SkinKind::Opacity ? 255u : 0xFFFFFFFFu);
        }
    };
    switch (static_cast<Field>(i)) {
#define BRIVO_SKIN_SET(name, kind, initial, rule)                                                            \
    case Field::name:                                                                                        \
        convert(name, SkinKind::kind);                                                                       \
        return;
        BRIVO_SKIN_KEYS(BRIVO_SKIN_SET)
#undef BRIVO_SKIN_SET
    }
}

QJsonObject SkinInstance::toJson() const {
    QJsonObject o;
    const auto& k = keys();
    for (int i = 0; i < k.size(); ++i) {
        const QVariant v = value(i);
        // JSON has no not-a-number, so null stands for it; setValue turns that null back into
        // not-a-number.
        if (v.typeId() == QMetaType::Double && std::isnan(v.toDouble()))
            o.insert(QLatin1String(k.at(i).name), QJsonValue::Null);
        else
            o.insert(QLatin1String(k.at(i).name), QJsonValue::fromVariant(v));
    }
    return o;
}

// Not-a-number keeps a missing real apart from a genuine 0; opacities and colours have no such
// marker.
QVariant skinAbsentValue(SkinKind kind) {
    switch (kind) {
    case SkinKind::Text:
        return QString();
    case SkinKind::Opacity:
    case SkinKind::Colour:
        return QVariant::fromValue(quint32(0));
    case SkinKind::Real:
        return kNaN;
    }
    return {};
}

} // namespace brivo
