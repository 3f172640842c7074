/*
 * Holds the current appearance and announces what changes in it. The setters work on a copy of the
 * record and hand it to commit, the one place that compares, stores and emits valueChanged. Two
 * flags go with the values: whether the built-in dark template is in place, and whether the look
 * follows the system. Applying a template clears both, so the dark path saves the follow flag
 * first and sets them again afterwards.
 */
#include "chat/client/SkinPreferences.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <cmath>
#include <memory>

namespace brivo {

namespace {

// Not-a-number is unequal to itself in a plain comparison, so without this case an absent real
// would count as changed on every commit.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

/// The element opacity that goes with a colour key, by the element the colour dresses.
QString opacityKeyOf(const QString& colourKey) {
    // The first matching prefix wins and case counts: the colours begin with "userlist" although
    // their opacity key is "userListTransparency". Colours that match no row, such as
    // listHoverColor, get an empty key and come out opaque.
    static const QList<std::pair<const char*, const char*>> prefixes = {
        {"commonChatPanel", "commonChatPanelTransparency"},
        {"commonChatInputBG", "commonChatInputTransparency"},
        {"privateChatOutputBG", "privateChatOutputTransparency"},
        {"privateChatInputBG", "privateChatInputTransparency"},
        {"privateChatInputPanelBG", "privateChatInputPanelTransparency"},
        {"privateChatColor", "privateChatPanelTransparency"},
        {"tabPanel", "tabPanelTransparency"},
        {"window", "windowTransparency"},
        {"webcam", "webcamPanelTransparency"},
        {"userlist", "userListTransparency"},
        {"roomslist", "roomListTransparency"},
        {"userInfo", "userInfoTransparancy"},
    };
    for (const auto& [prefix, opacity] : prefixes)
        if (colourKey.startsWith(QLatin1String(prefix)))
            return QLatin1String(opacity);
    return {};
}

} // namespace

void SkinPreferences::reset() {
    ++m_resetCount;
    // Starting from the current values is what preserves the Kept keys. The follow flag is not
    // touched, so followSystemLook can call this and go on following.
    SkinInstance next = m_values;
    const auto& keys = SkinInstance::keys();
    for (int i = 0; i < keys.size(); ++i)
        if (keys.at(i).rule != SkinRule::Kept)
            next.setValue(i, keys.at(i).resetValue);
    m_dark = false;
    commit(next);
}

bool SkinPreferences::setSkinInstance(const QString& templateText) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(templateText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    SkinInstance next = m_values;
    const auto& keys = SkinInstance::keys();
    for (int i = 0; i < keys.size(); ++i) {
        const SkinKey& k = keys.at(i);
        const QString name = QLatin1String(k.name);
        // A key that is present but unreadable does not fall back to its default: null for an
        // opacity gives 0. A Kept key the template lacks is cleared here, unlike in reset.
        if (object.contains(name))
            next.setValue(i, object.value(name).toVariant());
        else
            next.setValue(i, k.rule == SkinRule::Defaulted ? k.resetValue : skinAbsentValue(k.kind));
    }
    // Both flags change before commit, so slots run by its signals already read the new state.
    m_dark = false;
    m_followSystem = false;
    commit(next);
    return true;
}

void SkinPreferences::setDefaultIfNotExist(const QJsonObject& object, const QString& key,
                                           const QVariant& def) {
    const int i = SkinInstance::indexOf(key);
    if (i < 0)
        return;
    SkinInstance next = m_values;
    next.setValue(i, object.contains(key) ? object.value(key).toVariant() : def);
    commit(next);
}

QString SkinPreferences::getJSONSkin() const {
    return QString::fromUtf8(QJsonDocument(m_values.toJson()).toJson(QJsonDocument::Compact));
}

QVariant SkinPreferences::value(const QString& key) const {
    const int i = SkinInstance::indexOf(key);
    return i < 0 ? QVariant() : m_values.value(i);
}

bool SkinPreferences::setValue(const QString& key, const QVariant& v) {
    const int i = SkinInstance::indexOf(key);
    if (i < 0)
        return false;
    SkinInstance next = m_values;
    next.setValue(i, v);
    m_followSystem = false;
    commit(next);
    return true;
}

QVariantMap SkinPreferences::values() const {
    QVariantMap map;
    const auto& keys = SkinInstance::keys();
    for (int i = 0; i < keys.size(); ++i)
        map.insert(QLatin1String(keys.at(i).name), m_values.value(i));
    return map;
}

QVariantMap SkinPreferences::colors() const {
    QVariantMap map;
    for (const SkinKey& k : SkinInstance::keys()) {
        if (k.kind != SkinKind::Colour)
            continue;
        const QString name = QLatin1String(k.name);
        map.insert(name, colorOf(name, opacityKeyOf(name)));
    }
    return map;
}

QString SkinPreferences::colorOf(const QString& colourKey, const QString& opacityKey) const {
    // A stored colour may use all 32 bits; cutting off the top byte keeps the result at six
    // digits.
    const quint32 rgb = value(colourKey).toUInt() & 0xFFFFFFu;
    int alpha = 255;
    const QVariant opacity = opacityKey.isEmpty() ? QVariant() : value(opacityKey);
    // Real opacities run from 0 to 1: 0.5 becomes 127.5, rounds to 128, and with colour 0x93B5DB
    // gives "#8093b5db". Not-a-number counts as opaque.
    if (opacity.typeId() == QMetaType::Double) {
        const double a = opacity.toDouble();
        alpha = std::isnan(a) ? 255 : static_cast<int>(std::lround(qBound(0.0, a, 1.0) * 255));
    } else if (opacity.isValid()) {
        alpha = static_cast<int>(qMin(opacity.toUInt(), 255u));
    }
    return QStringLiteral("#%1%2").arg(alpha, 2, 16, QLatin1Char('0')).arg(rgb, 6, 16, QLatin1Char('0'));
}

QString SkinPreferences::textColor() const {
    const quint32 rgb = m_values.commonChatPanelColor;
    // Weighted brightness from 0 to 255: 0x93B5DB gives about 175, so the dark text is chosen.
    const double luma = 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
    return luma < 128 ? QStringLiteral("#e6eaf2") : QStringLiteral("#1a1a1a");
}

QString SkinPreferences::darkTemplate() {
    QFile f(QStringLiteral(":/brivo/skins/dark.json"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void SkinPreferences::applyDarkTemplate() {
    const QString text = darkTemplate();
    const bool following = m_followSystem;
    if (!text.isEmpty() && setSkinInstance(text)) {
        m_dark = true;
        m_followSystem = following;
        // Signals from commit went out while dark was still false, so bindings need another one to
        // read it again.
        emit skinChanged();
    }
}

void SkinPreferences::followSystemLook() {
    m_followSystem = true;
    if (m_systemDark) {
        applyDarkTemplate();
    } else if (m_dark) {
        // Runs only when the dark template is in place; otherwise a light system leaves the values
        // as they are.
        reset();
        emit skinChanged();
    }
}

void SkinPreferences::setSystemDark(bool dark) {
    if (dark == m_systemDark)
        return;
    // Stored even while not following, so that a later followSystemLook starts from the current
    // system state.
    m_systemDark = dark;
    if (m_followSystem)
        followSystemLook();
}

void SkinPreferences::commit(const SkinInstance& next) {
    QStringList changed;
    const auto& keys = SkinInstance::keys();
    for (int i = 0; i < keys.size(); ++i)
        if (!sameValue(m_values.value(i), next.value(i)))
            changed.append(QLatin1String(keys.at(i).name));
    // The names are collected before this line because the comparison needs the old values.
    // Signals come after it, so a slot sees the whole change at once.
    m_values = next;
    for (const QString& key : changed)
        emit valueChanged(key);
    if (!changed.isEmpty())
        emit skinChanged();
}

} // namespace brivo
