/*
 * Opens the file chooser from the profile settings on a folder with three files and checks the
 * laid-out geometry of its rows: no two texts may overlap and none may leave its row. It then
 * clicks one row and expects the button to report that file and the rows to disappear. All
 * rectangles are compared in scene coordinates, because the texts may sit under different parents.
 */
#include "BrivoApp.h"
#include "chat/client/managers/RoomsManager.h"
#include "chat/client/models/ChatRoom.h"
#include "views/Home.h"
#include "views/Login.h"
#include "views/main/SettingsTab.h"

#include "ScreensFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::test;

namespace {

// Starts from 0,0 because the mapping expects the item's own coordinates; x() and y() are relative
// to its parent.
QRectF sceneRect(QQuickItem* i) {
    return i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
}

// Every shown item under `root` whose text is `text`.
void collectTexts(QQuickItem* root, QList<QQuickItem*>& out) {
    // A hidden item ends the search for its whole subtree, so texts that nobody sees cannot count
    // as overlapping.
    if (!root->isVisible())
        return;
    // Asking for a font as well keeps out items that merely carry a text property. Children are
    // still searched after a match.
    if (!root->property("text").toString().isEmpty() && root->metaObject()->indexOfProperty("font") >= 0)
        out << root;
    for (QQuickItem* c : root->childItems())
        collectTexts(c, out);
}

} // namespace

// The file chooser on a phone: each file's name, size and date are all readable, none over
// another.
TEST_F(Screens, TheFileChooserAtPhoneWidthOverlapsNothing) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The long name is the one likely to run into the size and date beside it.
    for (const char* name :
         {"holiday-by-the-sea-with-the-whole-family.jpg", "me.png", "a-video-of-my-cat.flv"}) {
        QFile f(folder.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123456, 'x'));
    }
    SettingsTab* tab = openOwnSettings("ProfileView");
    ASSERT_NE(tab, nullptr);
    QQuickItem* button = item("selectFileButton");
    ASSERT_NE(button, nullptr);
    auto* dialog = button->property("dialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    // Set before the tap, so that the chooser opens on the temporary folder.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
    // Connected by signature, since the button is known here only as a QQuickItem.
    QSignalSpy chosen(button, SIGNAL(chosen(QUrl)));
    tap("selectFileButton");
    ASSERT_TRUE(test::waitFor([this] { return shownItems("fileRow").size() == 3; }, 5000));
    QCoreApplication::processEvents();
    save("file-chooser-400");

    const QList<QQuickItem*> rows = shownItems("fileRow");
    EXPECT_EQ(rows.size(), 3);
    for (QQuickItem* row : rows) {
        QList<QQuickItem*> texts;
        collectTexts(row, texts);
        // Starting j after i compares each pair once and no text with itself. Rectangles that only
        // touch at an edge do not intersect.
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(sceneRect(texts[i]).intersects(sceneRect(texts[j])))
                    << texts[i]->property("text").toString().toStdString() << " over "
                    << texts[j]->property("text").toString().toStdString();
        // Each text inside its row, not running out of it.
        for (QQuickItem* t : texts)
            EXPECT_TRUE(sceneRect(row).adjusted(-1, -1, 1, 1).contains(sceneRect(t)))
                << t->property("text").toString().toStdString();
    }

    // A tap on a file chooses it and closes the chooser.
    QQuickItem* me = nullptr;
    for (QQuickItem* row : rows)
        me = row->property("fileName").toString() == "me.png" ? row : me;
    ASSERT_NE(me, nullptr);
    const QPointF centre = me->mapToScene(QPointF(me->width() / 2, me->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    // Stops here when nothing was chosen, as first() needs an entry in the spy.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toUrl(), QUrl::fromLocalFile(folder.path() + "/me.png"));
    EXPECT_TRUE(test::waitFor([this] { return shownItems("fileRow").isEmpty(); }));
}
