// The wizard library and a wizard of the tests' own on its core, called as the
// program calls them.
#include "wizard_harness.h"

#include "platform/ini_file.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTextDocument>
#include <QUrl>

using namespace orv;
using namespace orv::testing;

namespace {

// Catches what the wizards open in the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Takes over file URLs for the whole process, so no browser starts. Qt finds the receiver by
    // the name "open", which is why it must be a slot of a class with Q_OBJECT, and why the moc
    // file is included at the end.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Must go before the object does, or Qt would be left with a handler that no longer exists.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    // Keeps the order of arrival, by which the help test tells its three wizards apart.
    void open(const QUrl &url) { opened << url; }
};

// Reads back what THarnessWizard::Show stored on the dialog. A property that was never set reads
// as an empty text, just like an empty one.
QString property(QWidget &w, const char *name) { return w.property(name).toString(); }

} // namespace

TEST_F(WizardHarness, EveryEntryPointShowsItsDialogAndCancelKeepsTheFile)
{
    struct Row {
        const char *entry, *dialog, *caption;
    } rows[] = {
        {"FONT", "TForm1", "Font"},          {"BASEFONT", "TForm1", "Basefont"},
        {"ANCHOR", "TForm1", "Anchor"},      {"COLOR", "TForm1", "Color"},
        {"EMAIL", "TForm1", "Email link"},   {"LINK", "TForm1", "Link"},
        {"BODY", "TForm2", "Body"},          {"IMAGE", "TForm2", "Image"},
        {"TABLE", "TForm13", "Table Editor"}, {"QTABLE", "TForm7", "Quick Table"},
        {"QLIST", "TForm25", "Quick List"},  {"CHECKBOX", "TForm17", "Checkbox"},
        {"RADIOBUTTON", "TForm18", "Radio button"}, {"FORM", "TForm14", "Form"},
        {"TEXTINPUT", "TForm15", "Text input"}, {"TEXTAREA", "TForm16", "Textarea"},
        {"DROPDOWN", "TForm19", "DropDown List"}, {"FRAME", "TForm4", "Frame wizard"},
    };
    // Ties the table to the library's own list: an entry point added there fails here until it has
    // a row.
    ASSERT_EQ(std::size(rows), std::size(kWizardEntryNames));
    for (const Row &row : rows)
        for (const std::optional<QString> &tag : {std::optional<QString>(), std::optional<QString>("<font size=2>")}) {
            // Each entry runs twice, once with the exchange file deleted and once with a tag in it
            // that suits hardly any of the wizards; the dialog must open the same way in both
            // cases.
            TWizardCallSpec spec = pelkor(row.entry);
            spec.Tag = tag;
            const TWizardOutcome outcome =
                runExpert(spec, Named(QString::fromLatin1(row.dialog)), [&](QWidget &dialog) {
                    EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(row.caption)) << row.entry;
                    EXPECT_TRUE(dialog.isModal());
                    EXPECT_EQ(dialog.windowType(), Qt::Tool);
                    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
                    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                    // Context 19 is the one the help map of the harness leads to wizards.htm; the
                    // Frame wizard has 0. The string_view compares the characters, where two char
                    // pointers would compare addresses.
                    EXPECT_EQ(dialog.property("helpContext").toInt(), std::string_view(row.entry) == "FRAME" ? 0 : 19);
                    ClickCancel(dialog);
                });
            EXPECT_EQ(outcome.Result, -1) << row.entry;
            // Cancel neither creates the file nor touches it: it stays absent, or holds the tag
            // with the line end added before the call.
            EXPECT_EQ(ReadFile(exchange), tag ? QByteArray("<font size=2>\r\n") : QByteArray("<missing>")) << row.entry;
        }
}

// Centred on the screen that holds the program's window and wholly on it; a
// dialog larger than the screen's area starts at its top-left corner.
TEST_F(WizardHarness, OnTheScreenCentredAndTheQuickTableAtTheMouse)
{
    QWidget window;
    window.setGeometry(200, 150, 800, 600);
    window.show();
    // The window's place and screen count only once it is really shown, and the dialog is placed
    // by them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    TWizardCallSpec spec = pelkor("FONT");
    spec.Owner = &window;
    runExpert(spec, Named("TForm1"), [&](QWidget &dialog) {
        EXPECT_EQ(dialog.parentWidget(), &window);
        EXPECT_TRUE(area.contains(dialog.frameGeometry()));
        // Within a few pixels: the dialog settles its size as it shows.
        EXPECT_LE((dialog.frameGeometry().center() - area.center()).manhattanLength(), 6);
        // Stops here when no cursor is set, since the next line reads through the pointer.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        // runExpert has put the hourglass on the cursor stack before the call, so the dialog has
        // to lay an arrow over it. runExpert checks afterwards that the stack is empty again.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor) << "the arrow over the hourglass";
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });

    spec = pelkor("QTABLE");
    spec.Owner = &window;
    spec.Mouse = QPoint(100, 50);
    QSize size;
    runExpert(spec, Named("TForm7"), [&](QWidget &dialog) {
        // The Quick table opens 9 pixels left of the mouse and 24 above it: 100 - 9 = 91 and 50 -
        // 24 = 26. The second position below has the same offsets, 400 - 9 = 391 and 300 - 24 =
        // 276.
        EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(91, 26));
        // Kept for the next call, where the other mouse position must not change the size.
        size = dialog.size();
        dialog.close(); // the close box
    });
    spec.Mouse = QPoint(400, 300);
    runExpert(spec, Named("TForm7"), [&](QWidget &dialog) {
        EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(391, 276));
        EXPECT_EQ(dialog.size(), size) << "placed, not resized";
    });

    // A small window at the screen's left edge: every dialog still opens on the screen.
    window.setGeometry(area.left(), area.top(), 560, 400);
    // These dialogs are centred on the screen's area, not on the window, so a window in the corner
    // must not pull them over the edge.
    for (const char *entry : {"BODY", "IMAGE", "TABLE", "FRAME", "QLIST"}) {
        spec = pelkor(entry);
        spec.Owner = &window;
        // Takes whatever modal window comes first, as the five dialogs have different names.
        runExpert(spec, [](QWidget &) { return true; }, [&](QWidget &dialog) {
            const QRect frame = dialog.frameGeometry();
            // Each way: centred and inside, or from the area's edge where longer than the area.
            const struct {
                // One set of numbers for each direction, so that a dialog too tall but not too
                // wide is judged by the right rule in each.
                int at, length, start, areaLength, centre, areaCentre;
            } axes[] = {{frame.x(), frame.width(), area.x(), area.width(), frame.center().x(), area.center().x()},
                        {frame.y(), frame.height(), area.y(), area.height(), frame.center().y(), area.center().y()}};
            for (const auto &a : axes) {
                // With an area from 0 to 600, a dialog 700 high must start at 0, while one 400
                // high must start near 100, within the 3 pixels allowed below.
                if (a.length > a.areaLength) {
                    EXPECT_EQ(a.at, a.start) << entry;
                } else {
                    EXPECT_GE(a.at, a.start) << entry;
                    // Position plus length is the first pixel behind the frame, so equality still
                    // means it fits.
                    EXPECT_LE(a.at + a.length, a.start + a.areaLength) << entry;
                    EXPECT_LE(std::abs(a.centre - a.areaCentre), 3) << entry;
                }
            }
            ClickCancel(dialog);
        });
    }
}

// Captions and notes read as plain text: "IE <TABLE> attributes:" is not
// taken for markup and cut down to "IE".
TEST_F(WizardHarness, NoLabelReadsItsTextAsMarkup)
{
    for (const char *entry : kWizardEntryNames) {
        runExpert(pelkor(entry), [](QWidget &) { return true; }, [entry](QWidget &dialog) {
            for (QLabel *label : dialog.findChildren<QLabel *>()) {
                // A label set to AutoText, Qt's default, lets Qt guess from the text, so it fails
                // only when its present text would be taken for markup. Rich text fails whatever
                // it says, plain text never does.
                const bool markup = label->textFormat() == Qt::RichText ||
                                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
                EXPECT_FALSE(markup) << entry << ": " << label->text().toStdString();
            }
            ClickCancel(dialog);
        });
    }
}

TEST_F(WizardHarness, NewAndEditedTagsAsTheDialogReadsThem)
{
    // The rows fix how the text is read back: CR LF becomes a single CR, while a lone CR or LF
    // stays. The CR between font and size still parts the attributes, and the element's text keeps
    // its own CR.
    struct Row {
        std::optional<QString> tag;
        const char *entry;
        bool isNew;
        QString text, size, element;
    } rows[] = {
        {std::nullopt, "HARNESS", true, "", "", ""},
        {QStringLiteral("<font size=2>"), "HARNESS", false, "<font size=2>", "2", ""},
        // A tag over two lines: joined by CR, as the program reads the file back.
        {QStringLiteral("<font\r\nsize=2>"), "HARNESS", false, "<font\rsize=2>", "2", ""},
        {QStringLiteral("<font\rsize=\"2\">"), "HARNESS", false, "<font\rsize=\"2\">", "2", ""},
        {QStringLiteral("<p title=\"a\nb\">"), "HARNESS", false, "<p title=\"a\nb\">", "", ""},
        {QStringLiteral("<a href=x><b>Go</b>\r\n</a>"), "HARNESS", false, "<a href=x><b>Go</b>\r</a>", "",
         "<b>Go</b>\r"},
        {QStringLiteral("<a title=\"ü😀\">ü😀</a>"), "HARNESS", false, "<a title=\"ü😀\">ü😀</a>", "", "ü😀"},
        // A wizard that does not read the exchange file never sees it.
        {QStringLiteral("<font size=2>"), "HARNESSPLAIN", true, "", "", ""},
    };
    for (const Row &row : rows) {
        TWizardCallSpec spec = harness(row.entry);
        spec.Tag = row.tag;
        // The letter outside ASCII shows that the selected text survives the way through a UTF-8
        // char pointer.
        spec.SelectedText = QStringLiteral("Hello ü");
        runExpert(spec, Named("THarnessWizard"), [&](QWidget &dialog) {
            // The tag counts as new when no exchange text was handed over: with no file, and for
            // HARNESSPLAIN even though a file is there.
            EXPECT_EQ(dialog.property("isNewTag").toBool(), row.isNew) << row.text.toStdString();
            EXPECT_EQ(property(dialog, "exchangeText"), row.text);
            EXPECT_EQ(property(dialog, "sizeAttribute"), row.size) << row.text.toStdString();
            EXPECT_EQ(property(dialog, "elementText"), row.element) << row.text.toStdString();
            EXPECT_EQ(property(dialog, "selectedText"), "Hello ü");
            Click(dialog, "CancelBtn");
        });
        // Compared with the tag as given, not as read: the joining of line breaks happens in
        // memory and Cancel must not carry it into the file.
        EXPECT_EQ(ReadFile(exchange), row.tag ? row.tag->toUtf8() + "\r\n" : QByteArray("<missing>"));
    }
}

TEST_F(WizardHarness, OutputsReadBackAndSplitAsTheProgramDoes)
{
    struct Row {
        QString value;
        // An index into the list that THarnessWizard fills in this order; a change there has to be
        // made here as well.
        int lineBreak; // BreakCombo: none, CR, CR LF, LF
        QString opening, closing;
        // The file keeps the line break as the wizard wrote it, and a CR LF follows the text. Read
        // back, CR LF inside has become CR and the last one is gone, hence the difference from
        // opening and closing.
        QByteArray bytes;
    } rows[] = {
        {"x", 0, "<B TITLE=\"x\">", "</B>", "<B TITLE=\"x\"></B>\r\n"},
        {"x", 1, "<B TITLE=\"x\">", "\r</B>", "<B TITLE=\"x\">\r</B>\r\n"},
        {"x", 2, "<B TITLE=\"x\">", "\r</B>", "<B TITLE=\"x\">\r\n</B>\r\n"},
        {"x", 3, "<B TITLE=\"x\">", "\n</B>", "<B TITLE=\"x\">\n</B>\r\n"},
        {"a\"b", 0, "<B TITLE='a\"b'>", "</B>", "<B TITLE='a\"b'></B>\r\n"},
        {"a'b", 0, "<B TITLE=\"a'b\">", "</B>", "<B TITLE=\"a'b\"></B>\r\n"},
        {"a\"b'c", 0, "<B TITLE=\"a&quot;b'c\">", "</B>", "<B TITLE=\"a&quot;b'c\"></B>\r\n"},
        {"ü😀", 2, "<B TITLE=\"ü😀\">", "\r</B>", "<B TITLE=\"\xC3\xBC\xF0\x9F\x98\x80\">\r\n</B>\r\n"},
    };
    for (const Row &row : rows)
        for (bool edit : {false, true}) {
            // Both ways must give the same output: in edit mode the old tag is replaced, with
            // nothing of it left over.
            TWizardCallSpec spec = harness();
            if (edit)
                spec.Tag = QStringLiteral("<b title=old>");
            const TWizardOutcome outcome = runExpert(spec, Named("THarnessWizard"), [&](QWidget &dialog) {
                // The value decides the quotes: a double quote inside calls for single ones around
                // it, a single quote for double ones, and with both the inner double quote turns
                // into &quot;.
                dialog.findChild<QLineEdit *>("ValueEdit")->setText(row.value);
                dialog.findChild<QComboBox *>("BreakCombo")->setCurrentIndex(row.lineBreak);
                Click(dialog, "OkBtn");
                EXPECT_FALSE(dialog.isVisible());
            });
            // Counted as QString counts. For "ü😀" that is 9 + 1 + 3 + 1 + 1 = 15, the emoji taking
            // two units; in UTF-8 bytes it would be 18 and the split would fall inside the closing
            // part.
            EXPECT_EQ(outcome.Result, row.opening.size()) << "UTF-16 units: " << row.value.toStdString();
            EXPECT_EQ(outcome.Opening, row.opening);
            EXPECT_EQ(outcome.Closing, row.closing);
            EXPECT_EQ(ReadFile(exchange), row.bytes);
        }
}

TEST_F(WizardHarness, ExchangeFileThatCannotBeUsed)
{
    // A folder in its place: it can be neither read nor replaced, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(exchange));
    // The messages name the file in the platform's own notation, so the expected text is brought
    // into it first.
    const QString named = QDir::toNativeSeparators(exchange);

    // The wizards that read it say so and open no dialog.
    for (const char *entry : {"FONT", "BODY", "FORM"}) {
        QString message;
        const TWizardOutcome outcome = runExpert(pelkor(entry), IsMessageBox, [&](QWidget &box) {
            message = static_cast<QMessageBox &>(box).text();
            static_cast<QMessageBox &>(box).accept();
        });
        // No dialog came up: the hook accepts a message box only, and the call ended with the
        // result of a Cancel.
        EXPECT_EQ(outcome.Result, -1);
        EXPECT_TRUE(message.contains(named)) << message.toStdString();
    }
    // The others never open it.
    runExpert(pelkor("TABLE"), Named("TForm13"), [](QWidget &dialog) { ClickCancel(dialog); });

    // OK cannot write it: the message names it, the dialog stays, Cancel gives -1.
    QString message;
    // Noted inside the hook, because the dialog is gone by the time the call returns.
    bool stayed = false;
    // HARNESSPLAIN skips the reading, which would end the call before there was an OK to press.
    const TWizardOutcome outcome = runExpert(harness("HARNESSPLAIN"), Named("THarnessWizard"), [&](QWidget &dialog) {
        // Waits for the box that OK brings up; set up any later it would come too late, as Click
        // returns only after the box is closed.
        WhenModal(IsMessageBox, [&](QWidget &box) {
            message = static_cast<QMessageBox &>(box).text();
            static_cast<QMessageBox &>(box).accept();
        });
        Click(dialog, "OkBtn");
        stayed = dialog.isVisible();
        Click(dialog, "CancelBtn");
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(outcome.Result, -1);
    EXPECT_TRUE(message.contains(named) && message.contains("could not be written")) << message.toStdString();
    // The failed write has not removed the folder to make room for its file.
    EXPECT_TRUE(QFileInfo(exchange).isDir());
}

TEST_F(WizardHarness, RefusedSettingsWriteIsReportedAndTheOutputStillWritten)
{
    // A folder under the settings file's name lets the write fail whatever rights the tester has.
    ASSERT_TRUE(QDir().mkpath(ini));
    QString message;
    const TWizardOutcome outcome = runExpert(harness(), Named("THarnessWizard"), [&](QWidget &dialog) {
        dialog.findChild<QComboBox *>("LinkCombo")->setEditText(QStringLiteral("a.htm"));
        // OkBtnClick writes the settings first, so this box comes before the output is written.
        // Accepting it lets the method go on, and the dialog then closes by itself.
        WhenModal(IsMessageBox, [&](QWidget &box) {
            message = static_cast<QMessageBox &>(box).text();
            static_cast<QMessageBox &>(box).accept();
        });
        Click(dialog, "OkBtn");
    });
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(ini)) || message.contains(ini)) << message.toStdString();
    // With an empty value the opening tag is 9 characters up to the equals sign, 2 quotes and the
    // bracket.
    EXPECT_EQ(outcome.Result, 12);
    EXPECT_EQ(outcome.Opening + outcome.Closing, "<B TITLE=\"\"></B>");
}

TEST_F(WizardHarness, AnEmptyListStaysEmptyAndRecentEntriesComeFirst)
{
    const TWizardOutcome first = runExpert(harness(), Named("THarnessWizard"), [&](QWidget &dialog) {
        auto *links = dialog.findChild<QComboBox *>("LinkCombo");
        // Enter stays in the list rather than pressing OK.
        for (auto *button : dialog.findChildren<QPushButton *>()) {
            // Otherwise Enter in the list's line edit would press a default button and end the
            // dialog before the list could be looked at.
            button->setAutoDefault(false);
            button->setDefault(false);
        }
        EXPECT_EQ(links->count(), 0);
        EXPECT_EQ(links->currentText(), "");
        QTest::keyClicks(links->lineEdit(), QStringLiteral("new.htm"));
        QTest::keyClick(links->lineEdit(), Qt::Key_Return);
        // By itself an editable QComboBox inserts the typed text on Enter; here the text stays in
        // the edit field only, and it is OK that puts it in the list.
        EXPECT_EQ(links->count(), 0) << "Enter adds no entry";
        EXPECT_EQ(links->currentText(), "new.htm");
        ASSERT_TRUE(dialog.isVisible());
        Click(dialog, "OkBtn");
    });
    EXPECT_GE(first.Result, 0);
    const TIniFile settings(ini);
    // The section holds the number of entries under num and the entries themselves under 1, 2 and
    // so on, latest first.
    EXPECT_EQ(settings.ReadString("LastLinks", "num", ""), "1");
    EXPECT_EQ(settings.ReadString("LastLinks", "1", ""), "new.htm");

    runExpert(harness(), Named("THarnessWizard"), [&](QWidget &dialog) {
        auto *links = dialog.findChild<QComboBox *>("LinkCombo");
        EXPECT_EQ(links->count(), 1);
        // With the first entry made current, a user who chose nothing would hand over an old link
        // on OK.
        EXPECT_EQ(links->currentIndex(), -1) << "filling makes none current";
        links->setEditText(QStringLiteral("other.htm"));
        Click(dialog, "OkBtn");
    });
    // Asked through the object made before the second call, so ReadString has to give what the
    // file holds now. The new link takes place 1 and moves the older one to 2.
    EXPECT_EQ(settings.ReadString("LastLinks", "1", ""), "other.htm");
    EXPECT_EQ(settings.ReadString("LastLinks", "2", ""), "new.htm");
}

TEST_F(WizardHarness, EachCallSpeaksTheLanguageOfTheSettings)
{
    // The font wizard names its tag by its caption, so the output shows the language too.
    struct Row {
        // The language is written to the settings as text, so a row can also hold one that is no
        // number.
        const char *language, *caption, *opening, *cancel;
    } rows[] = {
        {"2", "Schrift", "<Schrift>", "Abbrechen"},
        {"1", "Font", "<Font>", "Cancel"},
        {"3", "Font", "<Font>", "Cancel"}, // a language the dictionary lacks
        {"two", "Font", "<Font>", "Cancel"}, // a damaged setting
        {"2", "Schrift", "<Schrift>", "Abbrechen"},
    };
    for (const Row &row : rows) {
        // Written anew before each call. The last row returns to 2 after calls in English, so a
        // language kept from an earlier call would show.
        WriteFile(ini, QByteArray("[Options]\r\nLanguage=") + row.language + "\r\n");
        const TWizardOutcome outcome = runExpert(pelkor("FONT"), Named("TForm1"), [&](QWidget &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(row.caption)) << row.language;
            EXPECT_EQ(dialog.findChild<QPushButton *>("CancelBtn")->text(), QString::fromUtf8(row.cancel));
            Click(dialog, "OkBtn");
        });
        // The tag follows the caption: with language 2 the dictionary turns Font into Schrift.
        // Languages 3 and two find no section there and leave the English words.
        EXPECT_EQ(outcome.Opening, QString::fromUtf8(row.opening)) << row.language;
    }
    WriteFile(ini, "[Options]\r\nLanguage=2\r\n");
    // The test wizard's own caption follows the same switch.
    runExpert(harness(), Named("THarnessWizard"), [](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Geschirr");
        Click(dialog, "CancelBtn");
    });
}

TEST_F(WizardHarness, F1OpensTheMappedHelpPage)
{
    // Has to outlive the calls, since F1 hands over the URL while a dialog is open.
    UrlCatcher catcher;
    for (const char *entry : {"FONT", "QLIST", "FRAME"})
        runExpert(pelkor(entry), [](QWidget &w) { return w.objectName().startsWith("TForm"); },
                  [](QWidget &dialog) { QTest::keyClick(&dialog, Qt::Key_F1); });
    // An assertion, not an expectation, because the lines below index the list.
    ASSERT_EQ(catcher.opened.size(), 3);
    // Context 19 goes through the map file written by SetUp to wizards.htm.
    EXPECT_TRUE(catcher.opened[0].toLocalFile().endsWith("/data/help/wizards.htm"))
        << catcher.opened[0].toString().toStdString();
    EXPECT_TRUE(catcher.opened[1].toLocalFile().endsWith("/data/help/wizards.htm"));
    // Context 0 has no line in the map, so the help opens at its index page.
    EXPECT_TRUE(catcher.opened[2].toLocalFile().endsWith("/data/help/index.htm")) << "the Frame wizard has no context";
}

TEST_F(WizardHarness, NullArgumentsReadEmpty)
{
    // Called by hand, as runExpert passes real strings for these arguments. The library object
    // must stay alive until the entry point has returned.
    TSharedLibrary library;
    ASSERT_TRUE(library.Open(QStringLiteral(ORV_HARNESS_WIZARD))) << library.ErrorText().toStdString();
    const auto entry = reinterpret_cast<TWizardEntry>(library.Symbol(QStringLiteral("HARNESS")));
    ASSERT_NE(entry, nullptr);
    bool newTag = false, stayed = false;
    // Starts with a mark of its own, so that the empty text expected below can only have come from
    // the dialog.
    QString selected = QStringLiteral("?"), message;
    // Three hooks inside one another, one for the dialog and one for each message. Each must be
    // queued before the step that opens its window, since that step waits until the window is
    // closed.
    WhenModal(Named("THarnessWizard"), [&](QWidget &dialog) {
        newTag = dialog.property("isNewTag").toBool();
        selected = property(dialog, "selectedText");
        // No settings file and no exchange file to write: each said so, and the dialog stays.
        WhenModal(IsMessageBox, [&](QWidget &box) {
            message = static_cast<QMessageBox &>(box).text();
            // Queued while the first box is still open, but its timer cannot fire before this
            // function returns, and by then that box has been accepted.
            WhenModal(IsMessageBox, [&](QWidget &second) {
                message += u'\n' + static_cast<QMessageBox &>(second).text();
                static_cast<QMessageBox &>(second).accept();
            });
            static_cast<QMessageBox &>(box).accept();
        });
        Click(dialog, "OkBtn");
        stayed = dialog.isVisible();
        Click(dialog, "CancelBtn");
    });
    // Runs the dialog and all the hooks above; it returns only after CancelBtn was clicked.
    EXPECT_EQ(entry(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0), -1);
    EXPECT_TRUE(newTag);
    EXPECT_EQ(selected, "");
    EXPECT_TRUE(stayed);
    // The first text is from the settings write, the second from the output, in the order
    // OkBtnClick tries them.
    EXPECT_TRUE(message.contains("Unable to write") && message.contains("could not be written"))
        << message.toStdString();
}

TEST(WizardLibrary, ExportsTheEntryPointsAndNothingElse)
{
    QProcess nm;
    // Lists the dynamic symbols the library itself defines, which are the names a program can look
    // up in it.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(ORV_PELKOR)});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QSet<QString> functions, expected;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        // A line reads address, type, name. The empty piece behind the last line break has fewer
        // fields and is passed over below.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Functions and data; the linker's own section marks (_edata, _end, __bss_start) aside.
        if (fields.size() != 3)
            continue;
        // C++ names exported by accident begin with _Z under this compiler's naming, so they end
        // up here and fail, as none but the three section marks is let through.
        if (fields[2].startsWith('_')) {
            EXPECT_TRUE(fields[2] == "_edata" || fields[2] == "_end" || fields[2] == "__bss_start") << line.data();
        } else {
            functions.insert(QString::fromLatin1(fields[2]));
        }
    }
    for (const char *name : kWizardEntryNames)
        expected.insert(QString::fromLatin1(name));
    // Comparing sets works both ways: a name that is missing fails as well as one too many.
    EXPECT_EQ(functions, expected);
}

#include "wizard_harness_test.moc"
