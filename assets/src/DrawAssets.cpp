// Draws the demo pictures of the reference server into an assets folder.
// Built and run by ../make_assets.sh; the results are committed, so builds never need it.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// Paints the pictures in code with QPainter and writes them as image files. The drawing functions
// return a finished QImage of fixed size; main() picks colours and shapes and passes the result to
// save(), directly or through saveWithVariants(). Those two build their paths from g_out, so
// main() fills it from the first argument before it saves anything. The smileys go straight to a
// second folder instead. Several functions choose the shape by a plain number, so the numbers in
// main() and the branches that test them must change together.
QString g_out;

// The file name's extension decides the format, so the same call writes .png and .jpg. The folder
// is made first because QImage::save() does not create missing directories. A failed write shows
// up as a FAILED line and the run goes on.
bool save(const QImage& image, const QString& relative) {
    const QString path = g_out + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(relative));
    return ok;
}

// The small and medium variants, made the way the web server makes them for uploads.
void saveWithVariants(const QImage& image, const QString& folder, const QString& base) {
    save(image, folder + QLatin1Char('/') + base + QStringLiteral(".png"));
    for (const auto& [suffix, side] : {std::pair{"-small", 48}, std::pair{"-med", 150}}) {
        // Pictures are only ever shrunk to fit the square, with their proportions kept. The 480x80
        // banner becomes 48x8 and 150x25; a 64x64 room icon becomes 48x48 but keeps its size as
        // -med; a 32x32 badge is stored unchanged under both names.
        const QImage v = image.width() > side || image.height() > side
                             ? image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : image;
        save(v, folder + QLatin1Char('/') + base + QLatin1String(suffix) + QStringLiteral(".png"));
    }
}

QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the areas the shapes leave
    // open would show random data.
    image.fill(Qt::transparent);
    return image;
}

QImage face(QColor skin, QColor ears, int kind) {
    QImage image = canvas(100, 100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xE8, 0xF0, 0xF8));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(0, 0, 100, 100, 14, 14);
    // The ears come before the head so that the head's ellipse, drawn later, covers their lower
    // ends. Kinds other than 0, 1 and 2 get the tufts, which includes kind 4; its ears have the
    // skin's colour and merge with the head.
    p.setBrush(ears);
    if (kind == 0 || kind == 2) { // pointed ears: cat, fox
        p.drawPolygon(QPolygon({QPoint(18, 40), QPoint(26, 8), QPoint(44, 28)}));
        p.drawPolygon(QPolygon({QPoint(82, 40), QPoint(74, 8), QPoint(56, 28)}));
    } else if (kind == 1) { // floppy ears: dog
        p.drawEllipse(8, 26, 22, 44);
        p.drawEllipse(70, 26, 22, 44);
    } else { // tufts: owl
        p.drawPolygon(QPolygon({QPoint(22, 30), QPoint(20, 8), QPoint(40, 24)}));
        p.drawPolygon(QPolygon({QPoint(78, 30), QPoint(80, 8), QPoint(60, 24)}));
    }
    p.setBrush(skin);
    p.drawEllipse(18, 20, 64, 66);
    p.setBrush(Qt::white);
    // This overload takes a centre and two radii. With radius 12 the eyes reach from 38 to 50 and
    // from 62 back to 50, so they just touch.
    const int eye = kind == 3 ? 12 : 8;
    p.drawEllipse(QPoint(38, 48), eye, eye);
    p.drawEllipse(QPoint(62, 48), eye, eye);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawEllipse(QPoint(38, 49), 4, 4);
    p.drawEllipse(QPoint(62, 49), 4, 4);
    p.setBrush(kind == 3 ? QColor(0xF0, 0xA0, 0x20) : QColor(0x40, 0x30, 0x30));
    p.drawPolygon(QPolygon({QPoint(45, 60), QPoint(55, 60), QPoint(50, 68)}));
    p.setPen(QPen(QColor(0x40, 0x30, 0x30), 2));
    p.setBrush(Qt::NoBrush);
    if (kind != 3)
        p.drawArc(40, 62, 20, 12, 200 * 16, 140 * 16);
    return image;
}

QImage badge(QColor color, const QString& letter) {
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and left of the disc's centre at (16, 16), which puts the
    // highlight there and makes the badge look round.
    QRadialGradient g(12, 10, 22);
    g.setColorAt(0, color.lighter(160));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(QPen(color.darker(150), 1.5));
    // The disc stays 2 pixels inside the canvas, so the outer half of the 1.5 wide outline is not
    // cut off at the edge.
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, letter);
    return image;
}

QImage roomIcon(QColor color, int kind) {
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 60, 60, 10, 10);
    p.setBrush(Qt::white);
    // The white pen adds 2 pixels around each filled shape as well as drawing the lines, so shapes
    // come out larger than their coordinates say.
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    switch (kind) {
    case 0: // speech bubbles
        p.drawRoundedRect(10, 12, 30, 20, 6, 6);
        p.drawRoundedRect(24, 30, 30, 20, 6, 6);
        break;
    case 1: // a note
        p.drawEllipse(14, 38, 14, 12);
        p.drawEllipse(36, 34, 14, 12);
        p.drawLine(27, 44, 27, 14);
        p.drawLine(49, 40, 49, 10);
        p.drawLine(27, 14, 49, 10);
        break;
    case 2: // a padlock
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 0 to 180 * 16 is the upper half. Its ends stop at y = 23, and the thick pen closes the
        // gap to the body at y = 26.
        p.drawArc(20, 10, 24, 26, 0, 180 * 16);
        p.setBrush(Qt::white);
        p.drawRect(16, 26, 32, 24);
        break;
    default: // two chairs
        p.drawRect(12, 20, 14, 24);
        p.drawRect(38, 20, 14, 24);
        break;
    }
    return image;
}

QImage mic(QColor color, bool crossed, bool waves) {
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(5.5, 1, 5, 9), 2.5, 2.5);
    p.setPen(QPen(color, 1.3));
    p.setBrush(Qt::NoBrush);
    // Starting at 180 degrees and turning 180 more gives the lower half, whose lowest point is y =
    // 12, where the stem below begins.
    p.drawArc(QRectF(3.5, 4, 9, 8), 180 * 16, 180 * 16);
    p.drawLine(QPointF(8, 12), QPointF(8, 15));
    if (waves) {
        // The left arc runs from 110 to 250 degrees, centred on 180; the right one from -70 to 70,
        // centred on 0. They mirror each other and bulge away from the microphone.
        p.drawArc(QRectF(0.5, 2, 4, 8), 110 * 16, 140 * 16);
        p.drawArc(QRectF(11.5, 2, 4, 8), -70 * 16, 140 * 16);
    }
    if (crossed) {
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 1.8));
        p.drawLine(QPointF(2, 2), QPointF(14, 14));
    }
    return image;
}

QImage smiley(int kind) {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF, 0xD0, 0x30));
    p.setPen(QPen(QColor(0xC0, 0x80, 0x00), 1));
    p.drawEllipse(QRectF(1, 1, 22, 22));
    p.setBrush(QColor(0x30, 0x20, 0x00));
    p.setPen(Qt::NoPen);
    if (kind == 2) { // wink
        // The closed eye is a line and needs a pen, while the open eye is a filled shape without
        // outline, so the pen is switched off again before the right eye is drawn.
        p.setPen(QPen(QColor(0x30, 0x20, 0x00), 1.5));
        p.drawLine(QPointF(6.5, 9), QPointF(10, 9));
        p.setPen(Qt::NoPen);
    } else {
        p.drawEllipse(QPointF(8.5, 9), 1.6, 2);
    }
    p.drawEllipse(QPointF(15.5, 9), 1.6, 2);
    p.setPen(QPen(QColor(0x30, 0x20, 0x00), 1.5));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case 1: // sad
        // From 20 to 160 degrees is the top of the ellipse, so the corners of the mouth point
        // down; the smile uses 200 to 340, the bottom.
        p.drawArc(QRectF(7, 14, 10, 7), 20 * 16, 140 * 16);
        break;
    case 3: // grin
        p.setBrush(Qt::white);
        p.drawChord(QRectF(6, 10, 12, 9), 180 * 16, 180 * 16);
        break;
    case 4: // tongue
        p.drawArc(QRectF(7, 11, 10, 7), 200 * 16, 140 * 16);
        p.setBrush(QColor(0xE0, 0x40, 0x50));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(11, 16, 5, 5));
        break;
    case 5: // surprised
        p.drawEllipse(QRectF(9.5, 14, 5, 6));
        break;
    default: // smile, wink
        p.drawArc(QRectF(7, 10, 10, 8), 200 * 16, 140 * 16);
        break;
    }
    return image;
}

QImage banner() {
    QImage image(480, 80, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 480, 80);
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    g.setColorAt(1, QColor(0x93, 0xB5, 0xDB));
    // The fill covers the whole picture, which matters because the image was created without
    // clearing it and has no transparency.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(24, 0, 440, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Brivo"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    // This text starts at a fixed x = 170 and does not measure the name to its left, so a longer
    // or larger name would run into it.
    p.drawText(QRect(170, 0, 290, 80), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("video chat, room by room"));
    return image;
}

QImage noImage() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(0xDD, 0xDD, 0xDD));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xAA, 0xAA, 0xAA));
    p.drawEllipse(32, 16, 36, 38);
    // Only the upper half of this ellipse is drawn, from y = 58 to its middle at 93, so the box
    // may reach below the picture's edge at 100.
    p.drawChord(14, 58, 72, 70, 0, 180 * 16);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing text needs a QGuiApplication. It also takes Qt's own options, such as -platform, out
    // of argv, so the count below sees only what is left.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: draw_assets OUT_DIR SMILEY_PNG_DIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    const QString smileyDir = QString::fromLocal8Bit(argv[2]);

    save(noImage(), QStringLiteral("images-common/noimage.jpg"));
    const struct {
        const char* name;
        QColor skin, ears;
        int kind;
    } avatars[] = {
        {"avatar-cat", QColor(0xF2, 0xB2, 0x6B), QColor(0xC8, 0x7E, 0x3A), 0},
        {"avatar-dog", QColor(0xC9, 0xA0, 0x78), QColor(0x7A, 0x52, 0x30), 1},
        {"avatar-fox", QColor(0xF0, 0x84, 0x3C), QColor(0xA8, 0x4A, 0x14), 2},
        {"avatar-owl", QColor(0xA8, 0x8C, 0x70), QColor(0x6E, 0x56, 0x40), 3},
        {"avatar-frog", QColor(0x8C, 0xC8, 0x5A), QColor(0x8C, 0xC8, 0x5A), 4},
    };
    for (const auto& a : avatars)
        save(face(a.skin, a.ears, a.kind), QStringLiteral("images-avatar/%1.png").arg(QLatin1String(a.name)));

    saveWithVariants(badge(QColor(0xCC, 0x00, 0x00), QStringLiteral("A")), QStringLiteral("images"),
                     QStringLiteral("group-admin"));
    saveWithVariants(badge(QColor(0x00, 0x66, 0xCC), QStringLiteral("M")), QStringLiteral("images"),
                     QStringLiteral("group-mod"));
    saveWithVariants(badge(QColor(0x33, 0x99, 0x33), QStringLiteral("U")), QStringLiteral("images"),
                     QStringLiteral("group-member"));
    saveWithVariants(badge(QColor(0x88, 0x88, 0x88), QStringLiteral("G")), QStringLiteral("images"),
                     QStringLiteral("group-guest"));
    saveWithVariants(roomIcon(QColor(0x1F, 0x4E, 0x79), 0), QStringLiteral("images"),
                     QStringLiteral("room-lobby"));
    saveWithVariants(roomIcon(QColor(0x70, 0x30, 0xA0), 1), QStringLiteral("images"),
                     QStringLiteral("room-music"));
    saveWithVariants(roomIcon(QColor(0x83, 0x3C, 0x0B), 2), QStringLiteral("images"),
                     QStringLiteral("room-lounge"));
    saveWithVariants(roomIcon(QColor(0x37, 0x56, 0x23), 3), QStringLiteral("images"),
                     QStringLiteral("room-tiny"));
    saveWithVariants(banner(), QStringLiteral("images"), QStringLiteral("banner"));
    save(mic(QColor(0x20, 0x90, 0x30), false, false), QStringLiteral("images/mic-open.png"));
    save(mic(QColor(0x80, 0x80, 0x80), true, false), QStringLiteral("images/mic-close.png"));
    save(mic(QColor(0x20, 0x90, 0x30), false, true), QStringLiteral("images/mic-speak.png"));

    const char* smilies[] = {"smile", "sad", "wink", "grin", "tongue", "surprised"};
    // The position in the list is also the kind given to smiley(), so a new name needs its place
    // in the list, a matching case there and a higher bound here.
    for (int i = 0; i < 6; ++i) {
        const QString path = smileyDir + QStringLiteral("/%1.png").arg(QLatin1String(smilies[i]));
        QDir().mkpath(smileyDir);
        std::printf("%s smiley %s\n", smiley(i).save(path) ? "drew" : "FAILED", smilies[i]);
    }
    return 0;
}
