// Draws the program's two image strips: "icons.png" (20x20 tag-bar buttons) and
// "sicons.png" (16x14 menu and tree images), on the olive mask colour the
// program makes transparent, and the tag bars' scroll arrows "left.png" and
// "right.png" (black on white, white transparent). Run it from the source tree after changing a picture:
//   cmake --build build/release --target orv_draw_icon_strips
//   QT_QPA_PLATFORM=offscreen build/release/orv_draw_icon_strips shell/icons
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstring>

namespace {

enum class Shape { None, Page, Folder, Disk, Box, Letters, Cross, Arrow, Clock, Gear, Globe, Tag, Dot, Play, Recording };

struct Picture {
    Shape shape;
    const char *letters;
    QRgb colour;
};

// Index = image number. 1 text file, 2 binary file, 3 group, 4 file, 5 missing
// file, 28 project, 30 style sheets; the rest serve the commands. A cell left
// empty is no image: a button given it shows its caption, unless the desktop's
// icon theme puts a picture there.
const Picture kPictures[] = {
    {Shape::Page, "", 0x2060c0},        // 0 new document
    {Shape::Letters, "A", 0x204080},    // 1 text transfer
    {Shape::Letters, "01", 0x804020},   // 2 binary transfer
    {Shape::Folder, "", 0xd0a020},      // 3 group
    {Shape::Page, "", 0x3070d0},        // 4 file present
    {Shape::Cross, "", 0xd02020},       // 5 file missing
    {Shape::Folder, "", 0xe0b040},      // 6 open
    {Shape::Disk, "", 0x2050a0},        // 7 save
    {Shape::Disk, "*", 0x2050a0},       // 8 save all
    {Shape::Letters, "B", 0x000000},    // 9 bold
    {Shape::Letters, "I", 0x000000},    // 10 italic
    {Shape::Letters, "U", 0x000000},    // 11 underlined
    {Shape::Letters, "P", 0x006000},    // 12 paragraph
    {Shape::Letters, "BR", 0x006000},   // 13 line break
    {Shape::Letters, "H1", 0x800080},   // 14 heading
    {Shape::Letters, "TB", 0x805000},   // 15 table
    {Shape::Letters, "LI", 0x805000},   // 16 list
    {Shape::Tag, "", 0x2080a0},         // 17 tag
    {Shape::Arrow, "<", 0x206020},      // 18 undo
    {Shape::Arrow, ">", 0x206020},      // 19 redo
    {Shape::Letters, "?", 0x2040c0},    // 20 find
    {Shape::Letters, "ab", 0x2040c0},   // 21 replace
    {Shape::Globe, "", 0x2080c0},       // 22 browser
    {Shape::Clock, "", 0x404040},       // 23 timer
    {Shape::Gear, "", 0x606060},        // 24 settings
    {Shape::Letters, "ESI", 0xa02060},  // 25 ESI
    {Shape::Letters, "pl", 0x204080},   // 26 Perl
    {Shape::Letters, "M", 0xc04000},    // 27 macro
    {Shape::Box, "", 0x806030},         // 28 project
    {Shape::Letters, "&", 0x004080},    // 29 special character
    {Shape::Letters, "{}", 0x006080},   // 30 style sheets
    {Shape::Letters, "!", 0xc02020},    // 31 check
    {Shape::Letters, "x", 0xc02020},    // 32 close
    {Shape::Letters, "xx", 0xc02020},   // 33 close all
    {Shape::Letters, "?>", 0x2040c0},   // 34 find again
    {Shape::Letters, "Cut", 0x404040},  // 35 cut
    {Shape::Letters, "Cp", 0x404040},   // 36 copy
    {Shape::Letters, "Ps", 0x404040},   // 37 paste
    {Shape::Cross, "", 0xd02020},       // 38 delete
    {Shape::Letters, ">|", 0x206020},   // 39 indent
    {Shape::Letters, "|<", 0x206020},   // 40 unindent
    {Shape::Letters, "RO", 0x804020},   // 41 read only
    {Shape::Letters, "Pr", 0x404040},   // 42 print
    {Shape::Letters, "?", 0x208020},    // 43 help
    {Shape::Disk, "+", 0x2050a0},       // 44 save as
    {Shape::Dot, "", 0xd02020},         // 45 record a macro
    {Shape::Play, "", 0x208020},        // 46 play a macro
    {Shape::Arrow, ">", 0x2060a0},      // 47 reload
    // 48 to 61: pictures of the icon theme only (centre, right, justify, image,
    // link, back, forward, stop, select all, go to line, spelling, exit, page
    // setup, find in files).
    {Shape::None, "", 0}, {Shape::None, "", 0}, {Shape::None, "", 0}, {Shape::None, "", 0},
    {Shape::None, "", 0}, {Shape::None, "", 0}, {Shape::None, "", 0}, {Shape::None, "", 0},
    {Shape::None, "", 0}, {Shape::None, "", 0}, {Shape::None, "", 0}, {Shape::None, "", 0},
    {Shape::None, "", 0}, {Shape::None, "", 0},
};

// The picture a record button shows while a macro records, at the number the
// command definitions have always given it.
constexpr int kRecordingIndex = 163;
const Picture kRecording = {Shape::Recording, "", 0xd02020};

void drawPicture(QPainter &p, const Picture &pic, const QRectF &r)
{
    const QColor c = QColor::fromRgb(pic.colour);
    p.setPen(QPen(c.darker(140), 1));
    const qreal w = r.width(), h = r.height();
    switch (pic.shape) {
    case Shape::Page: {
        QPainterPath path;
        path.moveTo(r.left() + w * 0.2, r.top() + 0.5);
        path.lineTo(r.left() + w * 0.65, r.top() + 0.5);
        path.lineTo(r.left() + w * 0.85, r.top() + h * 0.25);
        path.lineTo(r.left() + w * 0.85, r.bottom() - 0.5);
        path.lineTo(r.left() + w * 0.2, r.bottom() - 0.5);
        path.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.setPen(QPen(c, 1));
        for (qreal y = r.top() + h * 0.4; y < r.bottom() - 2; y += h * 0.18)
            p.drawLine(QPointF(r.left() + w * 0.32, y), QPointF(r.left() + w * 0.72, y));
        break;
    }
    case Shape::Folder:
        p.setBrush(c);
        p.drawRect(QRectF(r.left() + 1, r.top() + h * 0.3, w - 2, h * 0.6));
        p.setBrush(c.lighter(130));
        p.drawRect(QRectF(r.left() + 1, r.top() + h * 0.18, w * 0.4, h * 0.15));
        break;
    case Shape::Disk:
        p.setBrush(c);
        p.drawRect(QRectF(r.left() + 1.5, r.top() + 1.5, w - 3, h - 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(r.left() + w * 0.28, r.top() + 1.5, w * 0.44, h * 0.35));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(r.left() + w * 0.25, r.top() + h * 0.6, w * 0.5, h * 0.3));
        break;
    case Shape::Box:
        p.setBrush(c);
        p.drawRect(QRectF(r.left() + 1.5, r.top() + h * 0.3, w - 3, h * 0.62));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r.left() + w * 0.35, r.top() + h * 0.12, w * 0.3, h * 0.18));
        break;
    case Shape::Cross:
        drawPicture(p, {Shape::Page, "", 0x808080}, r);
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(r.left() + w * 0.25, r.top() + h * 0.3), QPointF(r.right() - w * 0.2, r.bottom() - 1));
        p.drawLine(QPointF(r.right() - w * 0.2, r.top() + h * 0.3), QPointF(r.left() + w * 0.25, r.bottom() - 1));
        break;
    case Shape::Arrow: {
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        const bool back = pic.letters[0] == '<';
        const QRectF arc(r.left() + w * 0.2, r.top() + h * 0.25, w * 0.6, h * 0.6);
        p.drawArc(arc, back ? 0 : 180 * 16, back ? 180 * 16 : -180 * 16);
        const QPointF tip = back ? QPointF(arc.left(), arc.center().y()) : QPointF(arc.right(), arc.center().y());
        p.drawLine(tip, tip + QPointF(back ? -2 : 2, -3));
        p.drawLine(tip, tip + QPointF(back ? 3 : -3, -2));
        break;
    }
    case Shape::Clock:
        p.setBrush(Qt::white);
        p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.drawLine(r.center(), r.center() + QPointF(0, -h * 0.3));
        p.drawLine(r.center(), r.center() + QPointF(w * 0.25, 0));
        break;
    case Shape::Gear:
        p.setBrush(c);
        p.drawEllipse(r.adjusted(2.5, 2.5, -2.5, -2.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(r.center() - QPointF(w * 0.12, h * 0.12), QSizeF(w * 0.24, h * 0.24)));
        break;
    case Shape::Globe:
        p.setBrush(c.lighter(150));
        p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.drawLine(QPointF(r.left() + 2, r.center().y()), QPointF(r.right() - 2, r.center().y()));
        p.drawEllipse(QRectF(r.center().x() - w * 0.18, r.top() + 1.5, w * 0.36, h - 3));
        break;
    case Shape::Tag: {
        p.setBrush(c);
        QPainterPath path;
        path.moveTo(r.left() + 1, r.center().y());
        path.lineTo(r.left() + w * 0.35, r.top() + h * 0.2);
        path.lineTo(r.right() - 1, r.top() + h * 0.2);
        path.lineTo(r.right() - 1, r.bottom() - h * 0.2);
        path.lineTo(r.left() + w * 0.35, r.bottom() - h * 0.2);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Shape::Dot:
        p.setBrush(c);
        p.drawEllipse(r.adjusted(w * 0.2, h * 0.2, -w * 0.2, -h * 0.2));
        break;
    case Shape::Play: {
        p.setBrush(c);
        QPainterPath path;
        path.moveTo(r.left() + w * 0.3, r.top() + h * 0.2);
        path.lineTo(r.right() - w * 0.2, r.center().y());
        path.lineTo(r.left() + w * 0.3, r.bottom() - h * 0.2);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Shape::Recording:
        // Recording now: the dot with the stop square that ends it.
        p.setBrush(c);
        p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(r.center() - QPointF(w * 0.17, h * 0.17), QSizeF(w * 0.34, h * 0.34)));
        break;
    case Shape::None:
    case Shape::Letters:
        break;
    }
    if (pic.letters[0] && pic.shape != Shape::Arrow) {
        QFont font(QStringLiteral("DejaVu Sans"));
        const int n = int(strlen(pic.letters));
        font.setPixelSize(n >= 3 ? int(h * 0.5) : n == 2 ? int(h * 0.6) : int(h * 0.85));
        font.setBold(true);
        p.setFont(font);
        p.setPen(pic.shape == Shape::Letters ? QColor::fromRgb(pic.colour) : QColor(Qt::white));
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(pic.letters));
    }
}

bool drawStrip(const QString &file, int w, int h)
{
    const int count = int(sizeof kPictures / sizeof kPictures[0]);
    static_assert(sizeof kPictures / sizeof kPictures[0] < kRecordingIndex);
    QImage strip(w * (kRecordingIndex + 1), h, QImage::Format_RGB32);
    strip.fill(QColor(0x80, 0x80, 0x00));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    for (int i = 0; i < count; ++i)
        drawPicture(p, kPictures[i], QRectF(i * w, 0, w, h));
    drawPicture(p, kRecording, QRectF(kRecordingIndex * w, 0, w, h));
    p.end();
    return strip.save(file, "PNG");
}

// A 4 by 7 triangle pointing left or right.
bool drawArrow(const QString &file, bool left)
{
    QImage glyph(4, 7, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    for (int x = 0; x < 4; ++x) {
        const int reach = left ? x : 3 - x; // rows above and below the middle
        for (int y = 3 - reach; y <= 3 + reach; ++y)
            glyph.setPixel(x, y, qRgb(0, 0, 0));
    }
    return glyph.save(file, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (!drawStrip(dir + QStringLiteral("/icons.png"), 20, 20) || !drawStrip(dir + QStringLiteral("/sicons.png"), 16, 14) ||
        !drawArrow(dir + QStringLiteral("/left.png"), true) || !drawArrow(dir + QStringLiteral("/right.png"), false)) {
        std::fprintf(stderr, "cannot write the strips to %s\n", qPrintable(dir));
        return 1;
    }
    return 0;
}
