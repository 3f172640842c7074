/*
 * Checks how the skin record is filled from a JSON template, reset, written back and turned into
 * colours. A template goes in through setSkinInstance(), which converts values by the kind of
 * their key and fills in missing keys; value(), colors() and getJSONSkin() then read the result.
 * SkinPreferences is one shared instance, so the fixture replaces it around each test. Signal
 * spies show that only real changes are announced. The last test covers FormSize, which needs no
 * fixture.
 */
#include "chat/client/SkinPreferences.h"
#include "chat/client/component/FormSize.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace brivo;

namespace {

class SkinPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new instance is needed because reset() alone keeps six values of the last template,
        // which would leak from one test into the next.
        SkinPreferences::resetInstance();
        skin = SkinPreferences::getInstance();
        skin->reset();
    }
    void TearDown() override { SkinPreferences::resetInstance(); }
    SkinPreferences* skin = nullptr;
};

TEST_F(SkinPreferencesTest, TheRecordHasTheSeventyTwoKeysEachOnce) {
    const auto& keys = SkinInstance::keys();
    ASSERT_EQ(keys.size(), 72);
    QSet<QString> names;
    int defaulted = 0, kept = 0;
    for (const SkinKey& k : keys) {
        names.insert(QLatin1String(k.name));
        // A comparison counts as 1 or 0, so the sums are the numbers of keys with each rule; 72 -
        // 31 - 6 leaves 35 keys with neither.
        defaulted += k.rule == SkinRule::Defaulted;
        kept += k.rule == SkinRule::Kept;
    }
    EXPECT_EQ(names.size(), 72);
    EXPECT_EQ(defaulted, 31);
    EXPECT_EQ(kept, 6);
    // A JSON object holds a name once, so 72 members mean that every key is written.
    EXPECT_EQ(QJsonDocument::fromJson(skin->getJSONSkin().toUtf8()).object().size(), 72);
}

TEST_F(SkinPreferencesTest, MissingKeysOfEachKind) {
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral("{\"banner\":\"top.png\"}")));
    struct Case {
        const char* key;
        QVariant expected; // invalid: not a number
    };
    const Case cases[] = {
        {"webcamColor1", 0u},                  // colour without default
        {"tabPanelColor1", 0x93B5DBu},         // colour with default
        {"backgroundImageTransparency", 0u},   // reset gives 255, the template reader 0
        {"commonChatPanelTransparency", 255u}, // opacity with default
        {"tabPanelRotation", 90.0},            // angle with default
        {"webcamRotation", {}},                // angle without default
        {"userlistRatio", {}},                 // ratio without default
        {"userInfoTransparancy", {}},          // the real opacity
        {"loaderImage", QString()},            // file name
        {"backgroundColor1", 0u},              // a kept key is still read from a template
        {"banner", QStringLiteral("top.png")},
    };
    for (const Case& c : cases) {
        const QVariant v = skin->value(QLatin1String(c.key));
        // NaN is not equal to itself, so an absent number can be recognised by isnan() but not by
        // EXPECT_EQ.
        if (!c.expected.isValid())
            EXPECT_TRUE(std::isnan(v.toDouble())) << c.key;
        else
            EXPECT_EQ(v, c.expected) << c.key;
    }
}

TEST_F(SkinPreferencesTest, ConversionsOnTheWayIn) {
    // One template holds a case for each conversion. Numeric text is read as a number, while text
    // that is none gives 0 for a colour and NaN for a ratio. Values out of range are clamped, 999
    // to 255 and -4 to 0, and numbers given for text keys become text. 16777215 is 0xFFFFFF, the
    // largest 24-bit colour, and passes unchanged.
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral(
        R"({"webcamColor1":"255","webcamColor2":"red","tabPanelTransparency":999,"windowRotation":"45.5",)"
        R"("userlistRatio":"wide","banner":12,"preloader":1.5,"roomslistColor1":-4,"listHoverColor":16777215})")));
    EXPECT_EQ(skin->value("webcamColor1"), 255u);
    EXPECT_EQ(skin->value("webcamColor2"), 0u);
    EXPECT_EQ(skin->value("tabPanelTransparency"), 255u);
    EXPECT_EQ(skin->value("windowRotation"), 45.5);
    EXPECT_TRUE(std::isnan(skin->value("userlistRatio").toDouble()));
    EXPECT_EQ(skin->value("banner"), "12");
    EXPECT_EQ(skin->value("preloader"), "1.5");
    EXPECT_EQ(skin->value("roomslistColor1"), 0u);
    EXPECT_EQ(skin->value("listHoverColor"), 0xFFFFFFu);
}

TEST_F(SkinPreferencesTest, ResetKeepsTheSixValuesOfTheTemplate) {
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral(
        R"({"banner":"b.png","preloader":"p.png","backgroundRotation":30,"backgroundColor1":1,)"
        R"("backgroundColor2":2,"moodTextInputColor":3,"webcamColor1":4,"loaderImage":"l.png"})")));
    // Eight values were loaded and six survive: webcamColor1 goes back to its default and
    // loaderImage to empty text.
    skin->reset();
    EXPECT_EQ(skin->banner(), "b.png");
    EXPECT_EQ(skin->value("preloader"), "p.png");
    EXPECT_EQ(skin->value("backgroundRotation"), 30.0);
    EXPECT_EQ(skin->value("backgroundColor1"), 1u);
    EXPECT_EQ(skin->value("backgroundColor2"), 2u);
    EXPECT_EQ(skin->value("moodTextInputColor"), 3u);
    EXPECT_EQ(skin->value("webcamColor1"), 0x93B5DBu);
    EXPECT_EQ(skin->value("loaderImage"), "");
    EXPECT_EQ(skin->value("backgroundImageTransparency"), 255u);
}

TEST_F(SkinPreferencesTest, ApplyingItsOwnTemplateChangesNothing) {
    ASSERT_TRUE(skin->setSkinInstance(SkinPreferences::darkTemplate()));
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral("{\"webcamColor2\":77,\"userInfoRatio\":0.25}")));
    const QVariantMap before = skin->values();
    // The spy starts after both templates are in place, so it counts only what applying the skin's
    // own JSON announces.
    QSignalSpy changed(skin, &SkinPreferences::valueChanged);
    ASSERT_TRUE(skin->setSkinInstance(skin->getJSONSkin()));
    EXPECT_EQ(changed.count(), 0);
    for (auto [key, value] : before.asKeyValueRange()) {
        const QVariant now = skin->value(key);
        // An absent number has to come back as absent. It needs its own check, since comparing NaN
        // with NaN would report a difference where there is none.
        if (value.typeId() == QMetaType::Double && std::isnan(value.toDouble()))
            EXPECT_TRUE(std::isnan(now.toDouble())) << key.toStdString();
        else
            EXPECT_EQ(now, value) << key.toStdString();
    }
}

TEST_F(SkinPreferencesTest, TextThatIsNoJsonObjectChangesNothing) {
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral("{\"webcamColor1\":5}")));
    const QString before = skin->getJSONSkin();
    QSignalSpy changed(skin, &SkinPreferences::skinChanged);
    // The texts are an object cut short, nothing at all, an array, a string and an object with
    // text after it. The array and the string are valid JSON, yet a skin has to be an object.
    for (const char* text : {"{\"webcamColor1\":", "", "[1,2]", "\"text\"", "{} trailing"})
        EXPECT_FALSE(skin->setSkinInstance(QLatin1String(text))) << text;
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(skin->getJSONSkin(), before);
}

TEST_F(SkinPreferencesTest, EmptyObjectGivesDefaultsAndAbsentValues) {
    QSignalSpy changed(skin, &SkinPreferences::valueChanged);
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral("{}")));
    int zeros = 0, nans = 0, texts = 0, defaults = 0;
    const auto& keys = SkinInstance::keys();
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant v = skin->getSkinInstance().value(i);
        // The rule is looked at before the kind, so a number or text with a default counts as
        // defaulted only. Each key thus lands in exactly one of the four branches.
        if (keys[i].rule == SkinRule::Defaulted) {
            defaults += v == keys[i].resetValue;
        } else if (keys[i].kind == SkinKind::Real) {
            nans += std::isnan(v.toDouble());
        } else if (keys[i].kind == SkinKind::Text) {
            texts += v.toString().isEmpty();
        } else {
            zeros += v.toUInt() == 0;
        }
    }
    EXPECT_EQ(defaults, 31);
    // 72 keys less the 31 defaulted ones leave 41, which must all read as 0, NaN or empty text.
    EXPECT_EQ(zeros + nans + texts, 41);
    // Announced key by key, and only what moved (the reset values of the defaulted keys stay).
    // Four file names and moodTextInputColor were empty or 0 already.
    EXPECT_EQ(changed.count(), 41 - 5);
}

TEST_F(SkinPreferencesTest, ColoursCarryTheirElementsOpacity) {
    ASSERT_TRUE(skin->setSkinInstance(QStringLiteral(
        R"({"commonChatPanelColor":16711680,"commonChatPanelTransparency":128,"userInfoColor1":255,)"
        R"("userInfoTransparancy":0.5,"tabPanelColor1":65280})")));
    const QVariantMap colors = skin->colors();
    // The opacity comes first in the text: 128 is 80 in hex and 16711680 is ff0000.
    // userInfoTransparancy is a fraction instead, and 0.5 of 255 rounds to the same 80.
    // tabPanelColor1 has no opacity in this template and comes out opaque, ff.
    EXPECT_EQ(colors.value("commonChatPanelColor"), "#80ff0000");
    EXPECT_EQ(colors.value("userInfoColor1"), "#800000ff");
    EXPECT_EQ(colors.value("tabPanelColor1"), "#ff00ff00");
    skin->reset();
    EXPECT_EQ(skin->textColor(), "#1a1a1a");
    ASSERT_TRUE(skin->setSkinInstance(SkinPreferences::darkTemplate()));
    EXPECT_EQ(skin->textColor(), "#e6eaf2");
}

TEST(FormSizeTest, ScaleAndJson) {
    FormSize f;
    EXPECT_EQ(f.encodeJSON(), (QVariantMap{{"x", 0.0}, {"y", 0.0}, {"w", 0.0}, {"h", 0.0}}));
    f.decodeJSON(QStringLiteral("{\"x\":10,\"y\":20,\"w\":300,\"h\":50,\"z\":1}"));
    // The first factor applies to x and w, the second to y and h: 10 and 300 double to 20 and 600,
    // 20 and 50 halve to 10 and 25. The unknown key z is dropped.
    f.scale(2, 0.5);
    EXPECT_EQ(f.encodeJSON(), (QVariantMap{{"x", 20.0}, {"y", 10.0}, {"w", 600.0}, {"h", 25.0}}));
    // Text that cannot be parsed leaves the scaled values as they were.
    f.decodeJSON(QStringLiteral("not json"));
    EXPECT_EQ(f.w, 600.0);
}

} // namespace
