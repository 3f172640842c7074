/*
 * Edits the site's template directly in the shared SkinPreferences, so a change takes effect
 * before it is saved. load() keeps the starting template as JSON text; isModified() compares
 * against it and revert() puts it back. save() sends the current text and makes it the new
 * starting point once the call succeeds.
 */
#include "views/settings/TemplateView.h"

#include "chat/client/SkinPreferences.h"
#include "chat/client/service/red5/DataRed5Service.h"

namespace brivo {

namespace {
const char* kindName(SkinKind kind) {
    switch (kind) {
    case SkinKind::Text:
        return "text";
    case SkinKind::Opacity:
        return "opacity";
    case SkinKind::Colour:
        return "colour";
    case SkinKind::Real:
        return "real";
    }
    // A kind not handled above is shown as plain text.
    return "text";
}
} // namespace

TemplateView::TemplateView(QObject* parent)
    : SettingsScreen(parent) {
    connect(SkinPreferences::getInstance(), &SkinPreferences::skinChanged, this,
            &TemplateView::entriesChanged);
}

QVariantList TemplateView::entries() const {
    const SkinInstance skin = SkinPreferences::getInstance()->getSkinInstance();
    const auto& keys = SkinInstance::keys();
    QVariantList list;
    for (int i = 0; i < keys.size(); ++i) {
        const QVariant v = skin.value(i);
        QVariantMap e{{"key", QLatin1String(keys[i].name)},
                      {"kind", QLatin1String(kindName(keys[i].kind))},
                      {"value", v}};
        // The mask keeps the low 24 bits and the padding gives six digits: 0xFF0000FF becomes
        // "#0000ff".
        if (keys[i].kind == SkinKind::Colour)
            e.insert("hex", QStringLiteral("#%1").arg(v.toUInt() & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
        list.append(e);
    }
    return list;
}

bool TemplateView::isModified() const {
    // Before load() there is nothing to compare with, so the template counts as unmodified.
    return !m_original.isEmpty() && m_original != SkinPreferences::getInstance()->getJSONSkin();
}

void TemplateView::load() {
    m_original = SkinPreferences::getInstance()->getJSONSkin();
    setStatus(QString());
    emit entriesChanged();
}

bool TemplateView::setEntry(const QString& key, const QVariant& value) {
    const int i = SkinInstance::indexOf(key);
    if (i < 0)
        return false;
    QVariant v = value;
    const QString text = value.toString().trimmed();
    if (SkinInstance::keys()[i].kind == SkinKind::Colour && text.startsWith(u'#')) {
        bool ok = false;
        const uint rgb = text.mid(1).toUInt(&ok, 16);
        // Exactly "#" and six digits: "#1a2b3c" becomes 0x1A2B3C, while "#fff" is refused because
        // it has four characters.
        if (!ok || text.size() != 7)
            return false;
        v = rgb;
    }
    const bool changed = SkinPreferences::getInstance()->setValue(key, v);
    if (changed)
        edited();
    return changed;
}

void TemplateView::useDarkTemplate() {
    SkinPreferences::getInstance()->setSkinInstance(SkinPreferences::darkTemplate());
    edited();
}

void TemplateView::revert() {
    // Without a loaded template the values stay as they are and only the status is cleared.
    if (!m_original.isEmpty())
        SkinPreferences::getInstance()->setSkinInstance(m_original);
    setStatus(QString());
}

void TemplateView::save() {
    // Taken once, so that edits made during the call still count as modified against the text that
    // was sent.
    const QString text = SkinPreferences::getInstance()->getJSONSkin();
    setStatus(tr("Saving…"));
    DataRed5Service(
        this,
        [this, text](const QVariant&) {
            m_original = text;
            // The entries are the same, but modified shares this signal and has just changed.
            emit entriesChanged();
            setConfirmation(tr("Saved: new visitors get this look."));
        },
        refused())
        .saveTemplate(text);
}

} // namespace brivo
