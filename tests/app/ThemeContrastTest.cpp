#include "chat/client/SkinPreferences.h"

#include "ScreensFixture.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <cmath>
#include <memory>

using namespace brivo;
using namespace brivo::test;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The texts the screens draw and what they are drawn on. A gradient counts with each of its colours.
const struct {
    const char* text;
    std::initializer_list<const char*> on;
    double minimum; // AA: 4.5 for body text, 3 for large text (the banner's name)
} kPairs[] = {
    {"text",
     {"surface", "surfaceAlt", "chatPanel", "chatTitle", "privateOutput", "chatInput", "privateInput",
      "chatInputPanel", "privateInputPanel", "button", "listHover", "tabPanelFill", "windowFill",
      "userListFill", "roomListFill", "privateChatFill", "userInfoFill"},
     4.5},
    {"textMuted", {"surface", "chatPanel", "chatTitle", "webcamFill"}, 4.5},
    {"textFaint", {"surface", "chatPanel"}, 4.5},
    {"placeholder", {"chatInput", "privateInput", "surface"}, 4.5},
    {"notice", {"chatPanel"}, 4.5},
    {"history", {"chatPanel"}, 4.5},
    {"link", {"chatPanel", "privateOutput"}, 4.5},
    {"error", {"surface", "errorSurface", "chatPanel", "privateChatFill"}, 4.5},
    {"success", {"surface", "privateChatFill"}, 4.5},
    {"warning", {"warningSurface"}, 4.5},
    {"accentText", {"accent", "accentDark"}, 4.5},
    {"tabSelectedText", {"tabSelected"}, 4.5},
    {"tabIdleText", {"tabPanelFill"}, 4.5},
    {"selectedRowText", {"selectedRow", "userListSelection", "roomListSelection"}, 4.5},
    {"noticeText", {"noticeSurface"}, 4.5},
    {"brand", {"surface"}, 3},
};

} // namespace

class ThemeContrast : public Screens {
protected:
    // The screens' Theme singleton, reached as a QML object of the same engine reaches it.
    QObject* theme() {
        if (!m_theme) {
            QQmlComponent probe(&m_engine);
            probe.setData("import QtQml\nimport Brivo\nQtObject { property QtObject theme: Theme }", QUrl());
            m_probe.reset(probe.create());
            m_theme = m_probe ? m_probe->property("theme").value<QObject*>() : nullptr;
        }
        return m_theme;
    }
    std::unique_ptr<QObject> m_probe;
    QObject* m_theme = nullptr;
    // The colours of a property: one colour, or the three of a gradient.
    QList<QColor> colours(const char* name) {
        const QVariant v = theme()->property(name);
        if (v.metaType() == QMetaType::fromType<QColor>())
            return {v.value<QColor>()};
        const QVariantMap fill = v.toMap();
        return {QColor(fill.value("color1").toString()), QColor(fill.value("color2").toString()),
                QColor(fill.value("color3").toString())};
    }
};

// Every text meets WCAG AA against every background it is drawn on, in each built-in template.
TEST_F(ThemeContrast, EveryPairMeetsAAInEveryBuiltInTemplate) {
    auto* skin = SkinPreferences::getInstance();
    const struct {
        const char* name;
        QString json; // empty: the built-in values
    } templates[] = {{"built-in", {}}, {"dark", SkinPreferences::darkTemplate()}};
    for (const auto& t : templates) {
        skin->reset();
        if (!t.json.isEmpty()) {
            ASSERT_TRUE(skin->setSkinInstance(t.json)) << t.name;
        }
        QCoreApplication::processEvents();
        ASSERT_NE(theme(), nullptr);
        for (const auto& pair : kPairs) {
            const QColor fg = colours(pair.text).value(0);
            ASSERT_TRUE(fg.isValid()) << pair.text;
            for (const char* on : pair.on) {
                for (const QColor& bg : colours(on)) {
                    ASSERT_TRUE(bg.isValid()) << on;
                    const QColor solid = bg.alpha() < 255 ? colours("surface").value(0) : bg;
                    EXPECT_GE(contrast(fg, solid), pair.minimum)
                        << t.name << ": " << pair.text << " " << fg.name().toStdString() << " on " << on
                        << " " << solid.name().toStdString() << " is " << contrast(fg, solid);
                }
            }
        }
    }
}
