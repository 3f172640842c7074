#pragma once

// The 72 appearance values of a site, in template order. Each entry: key, kind, value after
// reset (or the initial value for keys that reset leaves alone), and how the key is read:
//   Defaulted  an absent key in a template gives the reset value
//   Bare       an absent key gives 0, not-a-number or no text
//   Kept       as Bare, and reset leaves the key alone
// Kinds: Text (a file name), Opacity (0-255), Colour (0xRRGGBB), Real (angle, ratio, opacity 0-1).

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <limits>

#define BRIVO_SKIN_KEYS(X)                                                                                   \
    X(backgroundImage, Text, QString(), Bare)                                                                \
    X(backgroundImageTransparency, Opacity, 255u, Bare)                                                      \
    X(webcamPanelTransparency, Opacity, 255u, Defaulted)                                                     \
    X(roomListTransparency, Opacity, 255u, Defaulted)                                                        \
    X(commonChatPanelColor, Colour, 0xFFFFFFu, Defaulted)                                                    \
    X(commonChatPanelTransparency, Opacity, 255u, Defaulted)                                                 \
    X(commonChatInputPanelTransparency, Opacity, 255u, Defaulted)                                            \
    X(commonChatInputBGColor, Colour, 0xFFFFFFu, Defaulted)                                                  \
    X(commonChatInputTransparency, Opacity, 255u, Defaulted)                                                 \
    X(privateChatPanelTransparency, Opacity, 255u, Defaulted)                                                \
    X(privateChatOutputBGColor, Colour, 0xFFFFFFu, Defaulted)                                                \
    X(privateChatInputBGColor, Colour, 0xFFFFFFu, Defaulted)                                                 \
    X(privateChatInputPanelBGColor, Colour, 0xFFFFFFu, Defaulted)                                            \
    X(privateChatOutputTransparency, Opacity, 255u, Defaulted)                                               \
    X(privateChatInputTransparency, Opacity, 255u, Defaulted)                                                \
    X(privateChatInputPanelTransparency, Opacity, 255u, Defaulted)                                           \
    X(userListTransparency, Opacity, 255u, Defaulted)                                                        \
    X(backgroundRotation, Real, 90.0, Kept)                                                                  \
    X(backgroundColor1, Colour, 0xFFFFFFu, Kept)                                                             \
    X(backgroundColor2, Colour, 0xFFFFFFu, Kept)                                                             \
    X(webcamRotation, Real, 90.0, Bare)                                                                      \
    X(webcamRatio, Real, 0.7, Bare)                                                                          \
    X(webcamColor1, Colour, 0x93B5DBu, Bare)                                                                 \
    X(webcamColor2, Colour, 0xBBD0E8u, Bare)                                                                 \
    X(webcamColor3, Colour, 0x93B5DBu, Bare)                                                                 \
    X(tabPanelTransparency, Opacity, 255u, Defaulted)                                                        \
    X(tabPanelRotation, Real, 90.0, Defaulted)                                                               \
    X(tabPanelRatio, Real, 0.7, Defaulted)                                                                   \
    X(tabPanelColor1, Colour, 0x93B5DBu, Defaulted)                                                          \
    X(tabPanelColor2, Colour, 0xBBD0E8u, Defaulted)                                                          \
    X(tabPanelColor3, Colour, 0x93B5DBu, Defaulted)                                                          \
    X(tabPanelBodyColor, Colour, 0xFFFFFFu, Defaulted)                                                       \
    X(tabPanelBorderColor, Colour, 0xE0E0E0u, Defaulted)                                                     \
    X(listHoverColor, Colour, 0xCEDBEFu, Defaulted)                                                          \
    X(listSelectionColor, Colour, 0xA8C6EEu, Defaulted)                                                      \
    X(windowTransparency, Opacity, 255u, Defaulted)                                                          \
    X(windowRotation, Real, 90.0, Defaulted)                                                                 \
    X(windowRatio, Real, 0.7, Defaulted)                                                                     \
    X(windowColor1, Colour, 0x93B5DBu, Defaulted)                                                            \
    X(windowColor2, Colour, 0xBBD0E8u, Defaulted)                                                            \
    X(windowColor3, Colour, 0x93B5DBu, Defaulted)                                                            \
    X(userlistRotation, Real, 90.0, Bare)                                                                    \
    X(userlistRatio, Real, 0.7, Bare)                                                                        \
    X(userlistColor1, Colour, 0x93B5DBu, Bare)                                                               \
    X(userlistColor2, Colour, 0xBBD0E8u, Bare)                                                               \
    X(userlistColor3, Colour, 0x93B5DBu, Bare)                                                               \
    X(userlistColor4, Colour, 0x93B5DBu, Bare)                                                               \
    X(userlistSelectionColor, Colour, 0x6594D5u, Bare)                                                       \
    X(userlistRolloverColor, Colour, 0xCEDBEFu, Bare)                                                        \
    X(roomslistRotation, Real, 90.0, Bare)                                                                   \
    X(roomslistRatio, Real, 0.7, Bare)                                                                       \
    X(roomslistColor1, Colour, 0x94B6DBu, Bare)                                                              \
    X(roomslistColor2, Colour, 0xB9CCE1u, Bare)                                                              \
    X(roomslistColor3, Colour, 0xA1B8D0u, Bare)                                                              \
    X(roomslistColor4, Colour, 0x93B5DBu, Bare)                                                              \
    X(roomslistSelectionColor, Colour, 0x6594D5u, Bare)                                                      \
    X(roomslistRolloverColor, Colour, 0xCEDBEFu, Bare)                                                       \
    X(chatPanelColor1, Colour, 0x93B5DBu, Bare)                                                              \
    X(privateChatRotation, Real, 90.0, Bare)                                                                 \
    X(privateChatColor1, Colour, 0x98B8DCu, Bare)                                                            \
    X(privateChatColor2, Colour, 0xE3ECF6u, Bare)                                                            \
    X(privateChatColorMinimizedButton, Colour, 0xCCCCCCu, Bare)                                              \
    X(userInfoRotation, Real, 90.0, Bare)                                                                    \
    X(userInfoRatio, Real, 0.7, Bare)                                                                        \
    X(userInfoColor1, Colour, 0x93B5DBu, Bare)                                                               \
    X(userInfoColor2, Colour, 0xBBD0E8u, Bare)                                                               \
    X(userInfoColor3, Colour, 0x93B5DBu, Bare)                                                               \
    X(userInfoTransparancy, Real, 0.7, Bare)                                                                 \
    X(banner, Text, QString(), Kept)                                                                         \
    X(preloader, Text, QString(), Kept)                                                                      \
    X(loaderImage, Text, QString(), Bare)                                                                    \
    X(moodTextInputColor, Colour, 0u, Kept)

namespace brivo {

enum class SkinKind { Text, Opacity, Colour, Real };
enum class SkinRule { Defaulted, Bare, Kept };

/// One key of the appearance: its name, kind, reset (or initial) value and template rule.
struct SkinKey {
    const char* name;
    SkinKind kind;
    SkinRule rule;
    QVariant resetValue;
};

namespace skin_detail {
template <SkinKind K>
struct ValueType;
template <>
struct ValueType<SkinKind::Text> {
    using type = QString;
};
template <>
struct ValueType<SkinKind::Opacity> {
    using type = quint32;
};
template <>
struct ValueType<SkinKind::Colour> {
    using type = quint32;
};
template <>
struct ValueType<SkinKind::Real> {
    using type = double;
};
} // namespace skin_detail

/// The 72 appearance values as one plain record; a new one holds the initial values.
struct SkinInstance {
#define BRIVO_SKIN_FIELD(name, kind, initial, rule)                                                          \
    typename skin_detail::ValueType<SkinKind::kind>::type name = initial;
    BRIVO_SKIN_KEYS(BRIVO_SKIN_FIELD)
#undef BRIVO_SKIN_FIELD

    /// Every key in record order.
    static const QList<SkinKey>& keys();
    /// Index of a key in keys(), -1 when there is none of that name.
    static int indexOf(QStringView name);

    /// The value of key i (QString, quint32 or double).
    QVariant value(int i) const;
    /// Converts v to the key's kind and stores it: a number given as text is read as that number,
    /// other text gives 0 or not-a-number, a number given for a file name becomes its decimal text.
    void setValue(int i, const QVariant& v);
    /// The template form: every key with its value (not-a-number reals are written as null).
    QJsonObject toJson() const;
};

/// What a value of this kind reads as when a template lacks a key without default.
QVariant skinAbsentValue(SkinKind kind);

} // namespace brivo
