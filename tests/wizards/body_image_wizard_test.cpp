// The body and image wizards, called as the program calls them, and the
// thumbnails of their recent-picture lists on a dialog made here.
#include "dialog_fields.h"
#include "wizard_harness.h"

#include "platform/ini_file.h"
#include "tests/picture_files.h"
#include "wizards/body_image_output.h"
#include "wizards/body_image_wizard.h"
#include "wizards/wizard_routines.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace orv;
using namespace orv::testing;
using namespace orv::test_pictures;

namespace {

QCheckBox *box(QWidget &dialog, const char *name) { return child<QCheckBox>(dialog, name); }

// Joins the two halves with a bar, so that one comparison checks both the text and the place where
// it is split. An element of one tag has an empty Closing and so ends in a bar: "<IMG ...>|".
QString joined(const TWizardOutcome &o) { return o.Opening + u'|' + o.Closing; }

// The size check marks a field by its background, which is the Base role of the palette; the text
// colour plays no part here.
bool isRed(QWidget &dialog, const char *spin) { return child(dialog, spin)->palette().color(QPalette::Base) == Qt::red; }

// Drops the alpha byte, so that a grabbed pixel compares with a plain 0xRRGGBB number: opaque
// blue, 0xFF0000FF, becomes 0x0000FF.
QRgb at(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Writes a list of recent colours as the dialog reads it from the ini file: a count, then a pair
// of keys for each colour, c1=10 with cn1=k1 up to c20=200 with cn20=k20. The names k1 to k20 let
// a test tell the entries apart by their place.
QByteArray twentyColours()
{
    QByteArray s = "[LastColors]\r\nnum=20\r\n";
    for (int i = 1; i <= 20; ++i)
        s += "c" + QByteArray::number(i) + "=" + QByteArray::number(i * 10) + "\r\ncn" + QByteArray::number(i) +
             "=k" + QByteArray::number(i) + "\r\n";
    return s;
}

// Writes the recent pictures in the ini form the wizard stores: the count under num, then the
// names under keys that start at 1. names[0] therefore lands under "1", the place of the newest
// picture.
QByteArray lastImages(const QStringList &names)
{
    QByteArray s = "[Lastimages]\r\nnum=" + QByteArray::number(names.size()) + "\r\n";
    for (int i = 0; i < names.size(); ++i)
        s += QByteArray::number(i + 1) + "=" + names[i].toUtf8() + "\r\n";
    return s;
}

bool isColourDialog(QWidget &w) { return qobject_cast<QColorDialog *>(&w) != nullptr; }

// Call this before the click that opens the colour dialog, because the click does not come back
// until the dialog is closed. The colour is captured by value: the handler runs after this
// function has returned. The cast relies on isColourDialog having accepted the widget.
void pickColour(QColor colour)
{
    WhenModal(isColourDialog, [colour](QWidget &w) {
        auto &picker = static_cast<QColorDialog &>(w);
        picker.setCurrentColor(colour);
        picker.accept();
    });
}

// Runs a wizard by its entry name against a document in a temporary folder that holds two known
// pictures. The paths below are built from dir, a member of the base class, which exists before
// these initialisers run. Tests go through ok when OK should end the dialog, and through call when
// they close it themselves.
class BodyImageWizard : public WizardHarness {
protected:
    // SetUp below writes the two pictures but not this file; the tests need its path for the
    // folder in which relative sources are looked up and against which links are made.
    QString document = dir.filePath(QStringLiteral("index.htm"));
    QString logo = dir.filePath(QStringLiteral("logo.gif"));
    QString tile = dir.filePath(QStringLiteral("tile.png"));

    void SetUp() override
    {
        // The harness is set up first, then the pictures are written. The assertion below is
        // fatal, so when the PNG cannot be written, Google Test does not run the test body at all.
        WizardHarness::SetUp();
        // The size 88 x 31 comes back throughout the tests as the expected WIDTH, HEIGHT and
        // "logo.gif 88x31"; the two colours make it an animation, which the preview test needs.
        WriteFile(logo, AnimatedGif(88, 31, {qRgb(255, 0, 0), qRgb(0, 0, 255)}));
        // 10 x 10, red with a blue top-left pixel.
        ASSERT_TRUE(WritePng(tile, 10, 10, TPngLayout::Rgba8,
                             [](int x, int y) { return x == 0 && y == 0 ? qRgb(0, 0, 255) : qRgb(255, 0, 0); }));
    }

    // Opens the wizard for an entry and hands its dialog to work, which has to close it. A tag of
    // nullopt stands for a new element; a value is the tag being edited. The results differ
    // accordingly: a new BODY gives "<BODY>" and "</BODY>", an edited one gives the opening tag
    // alone.
    TWizardOutcome call(const char *entry, std::optional<QString> tag, const std::function<void(QWidget &)> &work)
    {
        TWizardCallSpec spec = pelkor(entry);
        spec.Tag = tag;
        spec.DocumentFileName = document;
        return runExpert(spec, Named("TForm2"), work);
    }
    // Wraps work so that OK is clicked after it and the dialog must then be gone; work itself must
    // leave the dialog open. A table row may pass nullptr for work, which is tested first because
    // calling an empty std::function throws.
    TWizardOutcome ok(const char *entry, std::optional<QString> tag, const std::function<void(QWidget &)> &work)
    {
        return call(entry, tag, [&](QWidget &dialog) {
            if (work)
                work(dialog);
            Click(dialog, "OkBtn");
            EXPECT_FALSE(dialog.isVisible()) << entry;
        });
    }
    QString setting(const char *section, const char *key) const
    {
        return TIniFile(ini).ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
};

} // namespace

// Each row opens the dialog with a tag or without one, lets work change fields, presses OK and
// compares the written text. Rows without work show what the dialog makes of its input untouched,
// including the order of the attributes and their quoting.
TEST_F(BodyImageWizard, WhatOkWrites)
{
    using Work = std::function<void(QWidget &)>;
    const QString https = QStringLiteral("https://example.org/bg.gif");
    struct Row {
        const char *entry;
        std::optional<QString> tag;
        Work work;
        QString expected; // before and after the split, parted by "|"
    } rows[] = {
        {"BODY", std::nullopt, nullptr, "<BODY>|</BODY>"},
        {"BODY", std::nullopt,
         [](QWidget &d) {
             combo(d, "ComboBox2")->setCurrentIndex(0);
             type(d, "Edit8", "4");
             type(d, "Edit9", "5");
             type(d, "Edit4", "go()");
             // A value that holds a double quote is written between single quotes, so x"y becomes
             // ONUNLOAD='x"y'; the other values keep double quotes.
             type(d, "Edit5", "x\"y");
         },
         "<BODY BGPROPERTIES=\"Fixed\" LEFTMARGIN=\"4\" TOPMARGIN=\"5\" ONLOAD=\"go()\" ONUNLOAD='x\"y'>|</BODY>"},
        // Over several lines, blanks around "=", attributes of its own kept in list order.
        {"BODY",
         "<body\r\n bgcolor = \"red\" text=#000000 link=blue vlink=#541484 alink=red background=\"tile.png\"\r\n"
         " bgproperties=fixed leftmargin=1 topmargin=2 onload=\"a()\" onunload='b()' data-x=1 class=k>",
         nullptr,
         "<BODY BGCOLOR=\"red\" TEXT=\"#000000\" LINK=\"blue\" VLINK=\"#541484\" ALINK=\"red\" BACKGROUND=\"tile.png\""
         " BGPROPERTIES=\"fixed\" LEFTMARGIN=\"1\" TOPMARGIN=\"2\" ONLOAD=\"a()\" ONUNLOAD=\"b()\" class=k data-x=1>|"},
        {"BODY", "<body background=\"" + https + "\">", nullptr, "<BODY BACKGROUND=\"" + https + "\">|"},
        {"IMAGE", std::nullopt, nullptr, "<IMG SRC=\"\" WIDTH=\"0\" HEIGHT=\"0\" BORDER=\"0\">|"},
        {"IMAGE", std::nullopt,
         [](QWidget &d) {
             // A new image has this box ticked and writes WIDTH="0" HEIGHT="0", as the row above
             // shows. Unticked, both attributes go, and emptying Edit3 on the next line drops
             // BORDER, which is "0" by default.
             box(d, "CheckBox1")->setChecked(false);
             type(d, "Edit3", "");
             type(d, "Edit12", "low.gif");
             box(d, "CheckBox7")->setChecked(true);
             type(d, "ComboBox3", "Left");
             type(d, "Edit7", "1");
             type(d, "Edit10", "2");
             type(d, "Edit6", "#map");
             type(d, "Edit2", "a\"b");
         },
         "<IMG SRC=\"\" LOWSRC=\"low.gif\" ISMAP ALT='a\"b' ALIGN=\"Left\" VSPACE=\"1\" HSPACE=\"2\" USEMAP=\"#map\">|"},
        // A ticked box with nothing in its field writes nothing.
        {"IMAGE", std::nullopt,
         [](QWidget &d) {
             box(d, "CheckBox1")->setChecked(false);
             box(d, "Edit7CB")->setChecked(true);
             box(d, "Edit12CB")->setChecked(true);
         },
         "<IMG SRC=\"\" BORDER=\"0\">|"},
        {"IMAGE", "<img\r\nsrc = \"https://example.org/a.gif\" alt=x ismap data-y=\"2\">", nullptr,
         "<IMG SRC=\"https://example.org/a.gif\" ISMAP ALT=\"x\" BORDER=\"0\" data-y=\"2\">|"},
        {"IMAGE", "<img src=x.gif width=\"50%\" height=\"20%\" border=2>", nullptr,
         "<IMG SRC=\"x.gif\" WIDTH=\"50%\" HEIGHT=\"20%\" BORDER=\"2\">|"},
        {"IMAGE", "<img src=x.gif width=0 height=0 vspace=3>", nullptr,
         "<IMG SRC=\"x.gif\" BORDER=\"0\" VSPACE=\"3\">|"},
    };
    for (const Row &row : rows) {
        const TWizardOutcome outcome = ok(row.entry, row.tag, row.work);
        EXPECT_EQ(joined(outcome), row.expected) << row.entry << " " << row.tag.value_or("(new)").toStdString();
        // The result is the length of the opening text, which is where the bar stands in the
        // expected string: for "<BODY>|</BODY>" it is 6. No expected text has an earlier bar, so
        // the first one found is the split.
        EXPECT_EQ(outcome.Result, row.expected.indexOf(u'|'));
    }
}

TEST_F(BodyImageWizard, APickedColourByNameOrNumber)
{
    // Runs the same picks with usecolorname on and off. Red has a name and is written as "red" or
    // "#FF0000" accordingly; 0x123456 has none and stays "#123456" in both rounds.
    for (const char *names : {"1", "0"}) {
        WriteFile(ini, QByteArray("[General]\r\nusecolorname=") + names + "\r\n");
        const TWizardOutcome outcome = ok("BODY", std::nullopt, [&](QWidget &d) {
            pickColour(QColor(255, 0, 0));
            Click(d, "BtnCCB1");
            // The text colour by its button inside the group.
            pickColour(QColor(0x12, 0x34, 0x56));
            Click(d, "BtnCCB2");
            // A rejected colour dialog leaves its list at the default, so the expected tag has no
            // LINK.
            WhenModal(isColourDialog, [](QWidget &w) { static_cast<QColorDialog &>(w).reject(); });
            Click(d, "BtnCCB3");
        });
        // names is a plain char pointer; the string_view makes this a comparison of the text and
        // not of two addresses.
        const QString red = names == std::string_view("1") ? "red" : "#FF0000";
        EXPECT_EQ(joined(outcome), "<BODY BGCOLOR=\"" + red + "\" TEXT=\"#123456\">|</BODY>") << names;
    }
    // The picked colours join the recent ones.
    const QList<TColorListItem> stored = LoadColorHistory(ini);
    // The ini file is written anew at the start of each round, so this is the list of the last
    // round, with usecolorname=0: the two accepted picks in the order they were made, without the
    // rejected third.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name, "#FF0000");
    EXPECT_EQ(stored[1].name, "#123456");
}

TEST_F(BodyImageWizard, EditedColoursJoinEveryListBelowTheRecentOnes)
{
    WriteFile(ini, twentyColours());
    const TWizardOutcome outcome = ok("BODY", QStringLiteral("<body bgcolor=#ffeedd>"), [](QWidget &d) {
        for (const char *name : {"CCB1", "CCB2", "CCB3", "CCB4", "CCB5"}) {
            QComboBox *list = combo(d, name);
            // 22 entries are "default", the 20 stored colours and the "#ffeedd" of the edited tag.
            // A failed assertion here leaves just the lambda; ok still clicks OK, so the dialog
            // does not stay open.
            ASSERT_EQ(list->count(), 22) << name;
            EXPECT_EQ(list->itemText(0), "default");
            EXPECT_EQ(list->itemText(1), "k1");
            EXPECT_EQ(list->itemText(17), "#ffeedd") << name;
            // The edited colour is offered in all five lists but selected in CCB1, the one for
            // BGCOLOR; the other four stay at "default" and write no attribute.
            EXPECT_EQ(list->currentIndex(), std::string_view(name) == "CCB1" ? 17 : 0) << name;
        }
    });
    EXPECT_EQ(joined(outcome), "<BODY BGCOLOR=\"#ffeedd\">|");
}

TEST_F(BodyImageWizard, ThePreviewShowsTheColoursAndTilesThePicture)
{
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    const TWizardOutcome outcome = ok("BODY", std::nullopt, [&](QWidget &d) {
        // The whole panel is grabbed and single pixels are read. The point (100, 170) shows the
        // background colour when there is no picture, and it also falls on the first pixel of a
        // ten by ten tile, so one point tells both states apart.
        auto *panel = child(d, "Panel3");
        auto colourOf = [&](const char *label) {
            return child(*panel, label)->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
        };
        // The "default" colours.
        EXPECT_EQ(at(panel->grab().toImage(), 100, 170), 0xFFFFFFu);
        EXPECT_EQ(colourOf("text"), 0x000000u);
        EXPECT_EQ(colourOf("link"), 0x0000FFu);
        EXPECT_EQ(colourOf("vlink"), 0x541484u);
        EXPECT_EQ(colourOf("alink"), 0xFF0000u);

        pickColour(QColor(0, 0x80, 0));
        Click(d, "BtnCCB1");
        EXPECT_EQ(at(panel->grab().toImage(), 100, 170), 0x008000u);
        pickColour(QColor(0x12, 0x34, 0x56));
        Click(d, "BtnCCB4");
        EXPECT_EQ(colourOf("vlink"), 0x123456u);
        // Entry 0 is "default": the sample returns to 0x541484, and the tag written at the end has
        // no VLINK, although a colour had been picked before.
        combo(d, "CCB4")->setCurrentIndex(0);
        EXPECT_EQ(colourOf("vlink"), 0x541484u) << "back to default";

        type(d, "ComboBox1", tile);
        const QImage tiled = panel->grab().toImage();
        EXPECT_EQ(at(tiled, 10, 10), 0x0000FFu) << "a copy starts every ten pixels";
        // Both 100 and 170 are multiples of ten, so this is the blue corner pixel of a copy. The
        // point (105, 171) on the next line is pixel (5, 1) of the same copy, which is red.
        EXPECT_EQ(at(tiled, 100, 170), 0x0000FFu);
        EXPECT_EQ(at(tiled, 105, 171), 0xFF0000u);

        // Not a picture: the colour, not the last picture.
        type(d, "ComboBox1", missing);
        EXPECT_EQ(at(panel->grab().toImage(), 100, 170), 0x008000u);
        type(d, "ComboBox1", tile);
        EXPECT_EQ(at(panel->grab().toImage(), 100, 170), 0x0000FFu);
        // This box governs the preview alone: the written tag still has its BACKGROUND, and the
        // choice is stored as showbackimg=0.
        box(d, "AMCheckBox1")->setChecked(false);
        EXPECT_EQ(at(panel->grab().toImage(), 100, 170), 0x008000u) << "the preview of the picture off";
    });
    // 0x008000 has a name and is written as "green", since the ini file here does not turn names
    // off. The picture was typed with its full path but is linked relative to the document, while
    // the recent list checked below keeps the full path.
    EXPECT_EQ(joined(outcome), "<BODY BGCOLOR=\"green\" BACKGROUND=\"tile.png\">|</BODY>");
    EXPECT_EQ(setting("Lastimages", "num"), "1");
    EXPECT_EQ(setting("Lastimages", "1"), tile);
    EXPECT_EQ(setting("Bodyexpert", "showbackimg"), "0");
    EXPECT_NE(setting("LastColors", "CustCols"), "<none>");

    // The next call opens with the preview off, as it was left.
    call("BODY", std::nullopt, [](QWidget &d) {
        EXPECT_FALSE(box(d, "AMCheckBox1")->isChecked());
        ClickCancel(d);
    });
}

TEST_F(BodyImageWizard, CancelKeepsTheDocumentAndStoresThePreviewChoice)
{
    // Eight rounds: both wizards, a new and an edited element, and both ways out. shown does
    // double duty: it sets the preview box on the body page and chooses between the Cancel button
    // and closing the window.
    for (const char *entry : {"BODY", "IMAGE"})
        for (const std::optional<QString> &tag : {std::optional<QString>(), std::optional<QString>("<body bgcolor=red>")})
            for (bool shown : {false, true}) {
                // One known entry to start from. The logo typed below would raise num to 2 if
                // leaving without OK stored it.
                WriteFile(ini, "[Lastimages]\r\nnum=1\r\n1=/x/a.gif\r\n");
                const TWizardOutcome outcome = call(entry, tag, [&](QWidget &d) {
                    if (std::string_view(entry) == "BODY")
                        box(d, "AMCheckBox1")->setChecked(shown);
                    type(d, std::string_view(entry) == "BODY" ? "ComboBox1" : "ComboBox4", logo);
                    // close() returns a bool while ClickCancel returns nothing; the cast to void
                    // gives both arms of the conditional the same type.
                    shown ? ClickCancel(d) : (void)d.close();
                });
                EXPECT_EQ(outcome.Result, -1);
                // With a tag, the exchange file must still hold that tag and its line end; for a
                // new element there must be no file, which ReadFile reports as "<missing>".
                EXPECT_EQ(ReadFile(exchange), tag ? tag->toUtf8() + "\r\n" : QByteArray("<missing>")) << entry;
                // The image page keeps what it read: the default.
                const bool stored = std::string_view(entry) == "IMAGE" || shown;
                EXPECT_EQ(setting("Bodyexpert", "showbackimg"), stored ? "1" : "0") << entry;
                EXPECT_EQ(setting("Lastimages", "num"), "1") << "the recent pictures as they were";
            }
}

TEST_F(BodyImageWizard, APictureFillsTheSizesAndTheAlternativeText)
{
    const TWizardOutcome outcome = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", logo);
        EXPECT_EQ(textOf(d, "SpinEdit1"), "88");
        EXPECT_EQ(textOf(d, "SpinEdit2"), "31");
        EXPECT_TRUE(box(d, "Edit2CB")->isChecked());
        EXPECT_EQ(textOf(d, "Edit2"), "logo.gif 88x31");
        // The GIF moves.
        QMovie *movie = child<QLabel>(d, "Image2")->movie();
        // A fatal check, because the spy and the state below use the pointer. It leaves the
        // lambda, and ok then closes the dialog.
        ASSERT_NE(movie, nullptr);
        QSignalSpy frames(movie, &QMovie::frameChanged);
        // Waiting for three changes, not one, tells a running animation from a picture that merely
        // moved on a single frame.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 3; }, 10000)) << "the animation runs";
        EXPECT_EQ(movie->state(), QMovie::Running);
    });
    const QString expected = "<IMG SRC=\"logo.gif\" WIDTH=\"88\" HEIGHT=\"31\" ALT=\"logo.gif 88x31\" BORDER=\"0\">";
    EXPECT_EQ(joined(outcome), expected + u'|');
    EXPECT_EQ(outcome.Result, expected.size());
    EXPECT_EQ(setting("Lastimages", "1"), logo);

    // "Width:" off: neither size; the alternative text from the name off.
    WriteFile(ini, "[General]\r\nnamesizeasalttext=0\r\n");
    // The ini file has just been replaced as a whole, so this call starts without the recent
    // picture stored above and with the automatic alternative text turned off.
    const TWizardOutcome unsized = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", logo);
        EXPECT_EQ(textOf(d, "Edit2"), "");
        box(d, "CheckBox1")->setChecked(false);
    });
    EXPECT_EQ(joined(unsized), "<IMG SRC=\"logo.gif\" BORDER=\"0\">|");
}

// A relative source names the file beside the document, wherever the program
// runs; where no size can be read, none is written.
TEST_F(BodyImageWizard, ARelativeSourceIsLookedUpBesideTheDocument)
{
    // If the test ran in the document's folder, "logo.gif" would be found through the current
    // directory as well, and the checks below would prove nothing about the lookup.
    ASSERT_NE(QDir::currentPath(), dir.path());
    const TWizardOutcome outcome = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", "logo.gif");
        EXPECT_EQ(textOf(d, "SpinEdit1"), "88");
        EXPECT_EQ(textOf(d, "SpinEdit2"), "31");
        EXPECT_TRUE(box(d, "CheckBox1")->isChecked());
        EXPECT_NE(child<QLabel>(d, "Image2")->movie(), nullptr);
    });
    EXPECT_EQ(joined(outcome), "<IMG SRC=\"logo.gif\" WIDTH=\"88\" HEIGHT=\"31\" ALT=\"logo.gif 88x31\" BORDER=\"0\">|");

    const TWizardOutcome missing = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", "missing.gif");
        // Nobody touched the box: it unticks itself when the source gives no size and none was
        // typed, and so the tag gets no WIDTH="0" HEIGHT="0".
        EXPECT_FALSE(box(d, "CheckBox1")->isChecked());
    });
    EXPECT_EQ(joined(missing), "<IMG SRC=\"missing.gif\" BORDER=\"0\">|");

    // A picture found after all gets its sizes again; a choice the user made stays.
    const TWizardOutcome found = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", "missing.gif");
        type(d, "ComboBox4", "logo.gif");
        EXPECT_TRUE(box(d, "CheckBox1")->isChecked());
        // click() emits clicked(), which setChecked() does not, so the dialog can take this for
        // the user's own choice. That choice then survives the next source: tile.png is found and
        // measured, as its text "tile.png 10x10" shows, yet the box stays off and no sizes are
        // written.
        box(d, "CheckBox1")->click(); // as a click does
        EXPECT_FALSE(box(d, "CheckBox1")->isChecked());
        type(d, "ComboBox4", "tile.png");
        EXPECT_FALSE(box(d, "CheckBox1")->isChecked());
    });
    EXPECT_EQ(joined(found), "<IMG SRC=\"tile.png\" ALT=\"tile.png 10x10\" BORDER=\"0\">|");
}

// A source that names no picture here (an address, a file not uploaded yet,
// a name half typed) keeps the sizes the user typed or the tag had, before
// or after the source: both are written.
TEST_F(BodyImageWizard, ASourceWithNoPictureHereKeepsTheSizesGiven)
{
    const QString web = QStringLiteral("http://example.com/pic.gif");
    // Typing the sizes before the source or after it must give this same tag, which is why both
    // cases share one expected text.
    const QString sized = "<IMG SRC=\"" + web + "\" WIDTH=\"120\" HEIGHT=\"60\" BORDER=\"0\">|";
    const TWizardOutcome sizesFirst = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "SpinEdit1", "120");
        type(d, "SpinEdit2", "60");
        type(d, "ComboBox4", web);
        EXPECT_TRUE(box(d, "CheckBox1")->isChecked());
    });
    EXPECT_EQ(joined(sizesFirst), sized);
    const TWizardOutcome sourceFirst = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", web);
        EXPECT_FALSE(box(d, "CheckBox1")->isChecked()) << "no size yet: none to write";
        type(d, "SpinEdit1", "120");
        type(d, "SpinEdit2", "60");
        // Typing sizes ticks the box again, which had unticked itself when the address gave none;
        // unlike a click on the box, that earlier change was not the user's choice.
        EXPECT_TRUE(box(d, "CheckBox1")->isChecked());
    });
    EXPECT_EQ(joined(sourceFirst), sized);
    const TWizardOutcome later = ok("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "SpinEdit1", "120");
        type(d, "SpinEdit2", "60");
        type(d, "ComboBox4", "pic.gif");
    });
    EXPECT_EQ(joined(later), "<IMG SRC=\"pic.gif\" WIDTH=\"120\" HEIGHT=\"60\" BORDER=\"0\">|");

    const TWizardOutcome edited =
        ok("IMAGE", QStringLiteral("<img src=\"http://x.org/a.gif\" width=\"100\" height=\"50\">"), [&](QWidget &d) {
            // Another address replaces the one in the tag. Its picture cannot be measured here, so
            // the 100 and 50 read from the tag stay and are written back.
            type(d, "ComboBox4", "http://x.org/b.gif");
            EXPECT_EQ(textOf(d, "SpinEdit1"), "100");
            EXPECT_EQ(textOf(d, "SpinEdit2"), "50");
        });
    EXPECT_EQ(joined(edited), "<IMG SRC=\"http://x.org/b.gif\" WIDTH=\"100\" HEIGHT=\"50\" BORDER=\"0\">|");
}

TEST_F(BodyImageWizard, AnEditedImageKeepsItsOwnAltAndSizes)
{
    // The fields from src to redHeight are what the dialog shows on opening; expected is what OK
    // writes when nothing was changed. Comparing both catches a value that is shown properly but
    // lost on the way out, or the reverse.
    struct Row {
        QString tag, src, alt, width, height;
        bool sized, redWidth, redHeight;
        QString expected;
    } rows[] = {
        {"<img src=logo.gif alt=\"Logo\" data-x=1>", "logo.gif", "Logo", "88", "31", true, false, false,
         "<IMG SRC=\"logo.gif\" WIDTH=\"88\" HEIGHT=\"31\" ALT=\"Logo\" BORDER=\"0\" data-x=1>|"},
        // No ALT of its own: the edited tag has none.
        {"<img src=logo.gif>", "logo.gif", "", "88", "31", true, false, false,
         "<IMG SRC=\"logo.gif\" WIDTH=\"88\" HEIGHT=\"31\" BORDER=\"0\">|"},
        {"<img src=logo.gif WIDTH=\"50%\" HEIGHT=\"20%\">", "logo.gif", "", "50%", "20%", true, false, false,
         "<IMG SRC=\"logo.gif\" WIDTH=\"50%\" HEIGHT=\"20%\" BORDER=\"0\">|"},
        {"<img src=logo.gif width=40 height=0>", "logo.gif", "", "40", "0", true, true, true,
         "<IMG SRC=\"logo.gif\" WIDTH=\"40\" HEIGHT=\"0\" BORDER=\"0\">|"},
        // No picture and no sizes: none written.
        {"<img src=gone.gif>", "gone.gif", "", "0", "0", false, false, false, "<IMG SRC=\"gone.gif\" BORDER=\"0\">|"},
    };
    for (const Row &row : rows) {
        const TWizardOutcome outcome = ok("IMAGE", row.tag, [&](QWidget &d) {
            // The field shows the full path although the tag holds a relative name, and the
            // expected tag has the relative name again: the path is resolved on the way in and
            // made a link on the way out.
            EXPECT_EQ(textOf(d, "Edit11"), dir.filePath(row.src));
            EXPECT_EQ(textOf(d, "Edit2"), row.alt) << row.tag.toStdString();
            EXPECT_EQ(box(d, "Edit2CB")->isChecked(), !row.alt.isEmpty());
            EXPECT_EQ(textOf(d, "SpinEdit1"), row.width);
            EXPECT_EQ(textOf(d, "SpinEdit2"), row.height);
            EXPECT_EQ(box(d, "CheckBox1")->isChecked(), row.sized);
            // Only a whole number that differs is red.
            EXPECT_EQ(isRed(d, "SpinEdit1"), row.redWidth) << row.tag.toStdString();
            EXPECT_EQ(isRed(d, "SpinEdit2"), row.redHeight) << row.tag.toStdString();
        });
        EXPECT_EQ(joined(outcome), row.expected) << row.tag.toStdString();
    }
}

TEST_F(BodyImageWizard, TheSizeCheckAndItsDoubleClicks)
{
    call("IMAGE", std::nullopt, [&](QWidget &d) {
        type(d, "ComboBox4", logo);
        EXPECT_FALSE(isRed(d, "SpinEdit1"));
        // 90 against the real 88 marks this field; the height, still 31, must stay as it is, so
        // the two fields are judged separately.
        type(d, "SpinEdit1", "90");
        EXPECT_TRUE(isRed(d, "SpinEdit1"));
        EXPECT_FALSE(isRed(d, "SpinEdit2"));
        type(d, "SpinEdit2", "abc");
        EXPECT_FALSE(isRed(d, "SpinEdit2")) << "a text that is no number is never red";
        type(d, "SpinEdit2", "30");
        EXPECT_TRUE(isRed(d, "SpinEdit2"));
        // A double click on the picture puts its real sizes back into both fields, which also
        // clears the red.
        QTest::mouseDClick(child(d, "Image2"), Qt::LeftButton);
        EXPECT_EQ(textOf(d, "SpinEdit1"), "88");
        EXPECT_EQ(textOf(d, "SpinEdit2"), "31");
        EXPECT_FALSE(isRed(d, "SpinEdit1"));
        EXPECT_FALSE(isRed(d, "SpinEdit2"));

        auto *alt = child<QLineEdit>(d, "Edit2");
        // Clicks five pixels in at half height, on the text itself, where a line edit would by
        // default select one word.
        QTest::mouseDClick(alt, Qt::LeftButton, Qt::NoModifier, QPoint(5, alt->height() / 2));
        EXPECT_EQ(alt->selectedText(), "logo.gif 88x31") << "all of it, not a word";

        // No picture: the preview goes, the sizes stay, nothing is red.
        type(d, "SpinEdit1", "10");
        type(d, "ComboBox4", dir.filePath("gone.gif"));
        EXPECT_TRUE(child<QLabel>(d, "Image2")->movie() == nullptr);
        EXPECT_EQ(textOf(d, "SpinEdit1"), "10");
        EXPECT_FALSE(isRed(d, "SpinEdit1"));
        ClickCancel(d);
    });
}

TEST_F(BodyImageWizard, FilesThatAreNoPictureShowNothingAndSayNothing)
{
    const QString data = QStringLiteral(ORV_TEST_DATA "/pictures");
    const QString huge = dir.filePath(QStringLiteral("huge.gif"));
    // The size can be read from the header while the picture is too large for the preview, so the
    // sizes change to 10000 and 6000 and the preview stays empty.
    WriteFile(huge, MinimalGif(10000, 6000, qRgb(1, 2, 3)));
    WriteFile(dir.filePath(QStringLiteral("text.png")), "not a picture");
    // The content is a proper GIF; the name without an extension is the reason it is not taken,
    // and its 5 x 5 must not reach the size fields.
    WriteFile(dir.filePath(QStringLiteral("noextension")), AnimatedGif(5, 5, {qRgb(0, 0, 0)}));
    QByteArray cut = ReadFile(tile);
    // Half of a good PNG still begins like one, so this case fails on the absent rest and not on
    // the first bytes, as text.png does.
    cut.truncate(cut.size() / 2);
    WriteFile(dir.filePath(QStringLiteral("cut.png")), cut);
    struct Row {
        QString name;
        QString width, height; // the sizes after
    } rows[] = {
        {dir.filePath("gone.png"), "7", "8"},
        {dir.filePath("text.png"), "7", "8"},
        {dir.filePath("noextension"), "7", "8"},
        {dir.filePath("cut.png"), "7", "8"},
        {data + "/cut-frame.jpg", "7", "8"},
        {data + "/not-png.png", "7", "8"},
        {"https://example.org/a.gif", "7", "8"},
        // Too big to show; its size is known.
        {huge, "10000", "6000"},
    };
    for (const Row &row : rows)
        call("IMAGE", std::nullopt, [&](QWidget &d) {
            // 7 and 8 match no picture used here, so finding them afterwards shows that the source
            // left the fields untouched.
            type(d, "SpinEdit1", "7");
            type(d, "SpinEdit2", "8");
            // Any message would be the active modal window and stop the call.
            type(d, "ComboBox4", row.name);
            auto *preview = child<QLabel>(d, "Image2");
            EXPECT_TRUE(preview->pixmap().isNull()) << row.name.toStdString();
            EXPECT_EQ(preview->movie(), nullptr);
            EXPECT_EQ(textOf(d, "SpinEdit1"), row.width) << row.name.toStdString();
            EXPECT_EQ(textOf(d, "SpinEdit2"), row.height);
            EXPECT_EQ(QApplication::activeModalWidget(), &d);
            ClickCancel(d);
        });
}

TEST_F(BodyImageWizard, RecentPicturesTakeFullNamesOnly)
{
    QStringList fifty;
    // Fifty names fill the list to its limit, so that a further one has to push the last out.
    for (int i = 1; i <= 50; ++i)
        fifty << QStringLiteral("/pictures/%1.png").arg(i);
    WriteFile(ini, lastImages(fifty));
    // A relative source: linked, not kept; no picture there, so no size either.
    const TWizardOutcome relative = ok("IMAGE", std::nullopt, [](QWidget &d) {
        QComboBox *sources = combo(d, "ComboBox4");
        EXPECT_EQ(sources->count(), 50);
        EXPECT_EQ(sources->currentIndex(), -1);
        EXPECT_EQ(textOf(d, "Edit11"), "") << "a new image opens empty";
        EXPECT_EQ(combo(d, "ComboBox5")->count(), 50);
        type(d, "Edit11", "img/a.gif");
        QTest::keyClick(child(d, "Edit11"), Qt::Key_Return);
    });
    // The expected link comes from the program's own MakeLinkPath, so this checks that the wizard
    // uses it and adds no sizes, not how the link is formed.
    EXPECT_EQ(relative.Opening, "<IMG SRC=\"" + MakeLinkPath(ini, document, "img/a.gif") + "\" BORDER=\"0\">");
    EXPECT_EQ(setting("Lastimages", "1"), "/pictures/1.png");
    EXPECT_EQ(setting("Lastimages", "num"), "50");

    // A full name comes first; the list keeps 50.
    ok("IMAGE", std::nullopt, [&](QWidget &d) { type(d, "Edit11", logo); });
    EXPECT_EQ(setting("Lastimages", "num"), "50");
    EXPECT_EQ(setting("Lastimages", "1"), logo);
    EXPECT_EQ(setting("Lastimages", "2"), "/pictures/1.png");
    // With the logo in front the names move down by one: /pictures/49.png takes place 50 and
    // /pictures/50.png drops out.
    EXPECT_EQ(setting("Lastimages", "50"), "/pictures/49.png");

    // A listed one moves to the front.
    ok("BODY", std::nullopt, [&](QWidget &d) {
        QComboBox *images = combo(d, "ComboBox1");
        // The list now starts with the logo from the call before, followed by 1.png, 2.png and so
        // on, so index 4 is /pictures/4.png.
        images->setCurrentIndex(4);
        EXPECT_EQ(textOf(d, "Edit1"), "/pictures/4.png") << "the choice goes into the edit";
    });
    EXPECT_EQ(setting("Lastimages", "1"), "/pictures/4.png");
    EXPECT_EQ(setting("Lastimages", "2"), logo);
    // Still 50: a listed name is moved, not added, so nothing falls off the end.
    EXPECT_EQ(setting("Lastimages", "num"), "50");
}

TEST_F(BodyImageWizard, TheTypedTextAndTheListSelectionKeepInStep)
{
    WriteFile(ini, lastImages({"/p/a.png", "/p/b.png"}));
    call("IMAGE", std::nullopt, [](QWidget &d) {
        QComboBox *sources = combo(d, "ComboBox4");
        type(d, "Edit11", "/p/b.png");
        EXPECT_EQ(sources->currentIndex(), 1) << "the equal entry selected";
        QTest::keyClick(child(d, "Edit11"), Qt::Key_Backspace);
        EXPECT_EQ(sources->currentIndex(), -1);
        EXPECT_EQ(textOf(d, "Edit11"), "/p/b.pn") << "the selection cleared, the text kept";
        // The other direction: choosing an entry overwrites the typed "/p/b.pn", while clearing
        // the selection a moment ago did not touch the text.
        sources->setCurrentIndex(0);
        EXPECT_EQ(textOf(d, "Edit11"), "/p/a.png");
        // The low-resolution source's box follows its text.
        type(d, "Edit12", "x.gif");
        EXPECT_TRUE(box(d, "Edit12CB")->isChecked());
        type(d, "Edit12", "");
        EXPECT_FALSE(box(d, "Edit12CB")->isChecked());
        ClickCancel(d);
    });
}

TEST_F(BodyImageWizard, ThePictureDialogOpensBesideTheFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("img"));
    const QString inImg = dir.filePath("img/b.gif");
    WriteFile(inImg, AnimatedGif(4, 3, {qRgb(9, 9, 9)}));
    // Three starting points: a relative name of an existing picture opens its folder with the file
    // selected, an empty field opens the document's folder, and so does a name whose folder does
    // not exist.
    struct Row {
        const char *list, *button;
        QString typed, folder, preselected;
    } rows[] = {
        {"ComboBox4", "Button1", "img/b.gif", dir.filePath("img"), inImg},
        {"ComboBox5", "Button3", "", dir.path(), ""},
        {"ComboBox1", "Button4", "/no/such/folder/x.gif", dir.path(), ""},
    };
    for (const Row &row : rows) {
        const bool body = std::string_view(row.list) == "ComboBox1";
        call(body ? "BODY" : "IMAGE", std::nullopt, [&](QWidget &d) {
            type(d, row.list, row.typed);
            bool seen = false;
            // The handler is set before the click on the button, which waits in the dialog until
            // the handler accepts it. Without seen, a dialog that did not open would pass over the
            // checks inside unnoticed.
            WhenModal(Named("OpenPictureDialog"), [&](QWidget &w) {
                auto &files = static_cast<QFileDialog &>(w);
                seen = true;
                EXPECT_EQ(files.directory().absolutePath(), QDir(row.folder).absolutePath()) << row.list;
                if (!row.preselected.isEmpty()) {
                    EXPECT_EQ(files.selectedFiles().value(0), row.preselected);
                }
                EXPECT_EQ(files.nameFilters(), QStringList({"Image files (*.gif *.jpg *.jpeg *.png)"}));
                files.selectFile(inImg);
                // accept() is protected in QFileDialog, so it is called by name as a slot.
                QMetaObject::invokeMethod(&files, "accept");
            });
            Click(d, row.button);
            EXPECT_TRUE(seen);
            EXPECT_EQ(textOf(d, row.list), inImg);
            if (!body) {
                // Choosing a picture for the main source, ComboBox4, fills in its width of 4; one
                // chosen for the low-resolution source leaves the size at 0.
                EXPECT_EQ(textOf(d, "SpinEdit1"), std::string_view(row.list) == "ComboBox4" ? "4" : "0");
            }
            ClickCancel(d);
        });
    }
}

TEST(BodyImageOutput, SizeTextsAndRecentPictures)
{
    struct Row {
        const char *typed, *written;
        bool set;
    } rows[] = {{"88", "88", true},     {" 88 ", "88", true}, {"0", "0", false},  {"", "0", false},
                {"50%", "50%", true},   {"00", "0", true},    {"-3", "-3", true}, {"x", "x", true}};
    for (const Row &row : rows) {
        EXPECT_EQ(SizeAttributeText(QString::fromUtf8(row.typed)), QString::fromUtf8(row.written)) << row.typed;
        EXPECT_EQ(SizeFieldSet(QString::fromUtf8(row.typed)), row.set) << row.typed;
    }
    EXPECT_TRUE(SizeDiffers("90", 88));
    EXPECT_FALSE(SizeDiffers("88", 88));
    // A percentage or an empty field cannot be compared with a number of pixels and so does not
    // count as different.
    EXPECT_FALSE(SizeDiffers("50%", 88));
    EXPECT_FALSE(SizeDiffers("", 88));
    EXPECT_EQ(NameSizeAltText("/a/b/logo.gif", QSize(88, 31)), "logo.gif 88x31");

    // A relative name, an address and an empty text leave the list as it is; a listed full name
    // moves to the front without a second entry.
    EXPECT_EQ(RecentImages({"/a.gif"}, "b.gif"), QStringList({"/a.gif"}));
    EXPECT_EQ(RecentImages({"/a.gif"}, "https://x/b.gif"), QStringList({"/a.gif"}));
    EXPECT_EQ(RecentImages({"/a.gif"}, ""), QStringList({"/a.gif"}));
    EXPECT_EQ(RecentImages({"/a.gif", "/b.gif"}, "/b.gif"), QStringList({"/b.gif", "/a.gif"}));
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("/%1").arg(i);
    // 60 names and a new one are cut to 50, with the new one first.
    const QStringList kept = RecentImages(many, "/new");
    EXPECT_EQ(kept.size(), 50);
    EXPECT_EQ(kept.first(), "/new");
}

// The dialog made here, so its picture loader can be watched.
class ImageThumbnails : public WizardHarness {
protected:
    // Counts the calls of the loader by path. open does not clear it, so the counts run on when a
    // test opens a second form.
    QMap<QString, int> loads;
    // Declared after loads and so destroyed before it: the form holds a loader that writes into
    // loads.
    std::unique_ptr<TForm2> form;

    void open(const QByteArray &settings, const char *page = "ImageSheet")
    {
        // The settings must be on disk and the loader and the Call fields in place before the page
        // is selected and shown. On a second open the new form is built before the old one is
        // deleted.
        WriteFile(ini, settings);
        form = std::make_unique<TForm2>(nullptr);
        // Counts the request and passes it on to LoadPicture, so the thumbnails are real while the
        // tests see how often each file was asked for.
        form->PictureLoader = [this](const QString &path, QSize wanted) {
            ++loads[path];
            return LoadPicture(path, wanted);
        };
        form->Call.IniFileName = ini;
        form->Call.DocumentFileName = dir.filePath("index.htm");
        form->SelectPage(QString::fromLatin1(page));
        form->pcChange();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The list's entries drawn as its open list shows them.
    QImage drawn(const char *name)
    {
        QComboBox *list = form->findChild<QComboBox *>(QString::fromLatin1(name));
        // Entries are painted when the open list is drawn, and painting is what asks for the
        // thumbnails. The popup is therefore shown, grabbed and hidden again, and the counts are
        // read afterwards.
        list->showPopup();
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }, 10000));
        const QImage image = list->view()->grab().toImage();
        list->hidePopup();
        return image;
    }
    // Summing over all paths also catches a load under a path the test did not expect, which a
    // look at single names would miss.
    int totalLoads() const
    {
        int n = 0;
        for (int count : loads)
            n += count;
        return n;
    }
};

TEST_F(ImageThumbnails, EachEntryIsLoadedOnceForBothLists)
{
    // Six entries: two pictures, a name with no file, a file that is no picture, a relative name
    // and an address. The first two and the text file are tried, which makes the 3 loads expected
    // below.
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.gif"), gone = dir.filePath("gone.png"),
                  text = dir.filePath("text.jpg");
    ASSERT_TRUE(WritePng(a, 40, 40, TPngLayout::Rgba8, [](int, int) { return qRgb(0, 0, 255); }));
    WriteFile(b, AnimatedGif(30, 10, {qRgb(255, 0, 0), qRgb(0, 255, 0)}));
    WriteFile(text, "no picture");
    open(lastImages({a, b, gone, text, "relative.png", "https://example.org/x.png"}));
    EXPECT_EQ(totalLoads(), 0) << "nothing before the list is drawn";
    const QImage first = drawn("ComboBox4");
    EXPECT_EQ(loads.value(a), 1);
    EXPECT_EQ(loads.value(b), 1);
    EXPECT_EQ(loads.value(text), 1) << "tried once, and none made";
    EXPECT_EQ(totalLoads(), 3) << "a missing file, a relative name and an address are not loaded";
    // The thumbnail at the left, the text from 28 on.
    const QAbstractItemView *view = form->findChild<QComboBox *>("ComboBox4")->view();
    const QRect row0 = view->visualRect(view->model()->index(0, 0));
    EXPECT_EQ(at(first, row0.left() + 10, row0.center().y()), 0x0000FFu);
    const QRect row2 = view->visualRect(view->model()->index(2, 0));
    // Row 2 is the name with no file. The 28 pixels kept for a thumbnail must match the corner of
    // the row, so the text does not move left when there is no picture to draw.
    for (int x = row2.left(); x < row2.left() + 28; ++x)
        ASSERT_EQ(at(first, x, row2.center().y()), at(first, row2.left(), row2.top())) << "no thumbnail, no text at " << x;

    drawn("ComboBox4");
    drawn("ComboBox5");
    EXPECT_EQ(totalLoads(), 3) << "drawn again and in the other list: made once";
}

TEST_F(ImageThumbnails, WithoutThumbnailsNothingIsLoaded)
{
    const QString a = dir.filePath("a.png");
    ASSERT_TRUE(WritePng(a, 4, 4, TPngLayout::Rgba8, [](int, int) { return qRgb(0, 0, 255); }));
    for (const char *page : {"ImageSheet", "bodysheet"}) {
        open(lastImages({a, a}) + "[General]\r\ndrawimages=0\r\n", page);
        // The three lists are spread over two pages; a list on the page not shown is not visible
        // and its popup is left closed.
        for (const char *name : {"ComboBox4", "ComboBox5", "ComboBox1"})
            if (form->findChild<QComboBox *>(name)->isVisible())
                drawn(name);
        // The counts are not reset between the pages, so 0 here in the second round covers both.
        EXPECT_EQ(totalLoads(), 0) << page;
        EXPECT_EQ(form->findChild<QLineEdit *>("Edit11")->text(), "");
        EXPECT_EQ(form->findChild<QLineEdit *>("Edit1")->text(), "");
    }
    // The body list draws them too, once each.
    open(lastImages({a}), "bodysheet");
    drawn("ComboBox1");
    drawn("ComboBox1");
    // The file was not loaded in the rounds above, so the 1 comes from this form alone: the first
    // drawing loads the picture and the second uses it again.
    EXPECT_EQ(loads.value(a), 1);
}
