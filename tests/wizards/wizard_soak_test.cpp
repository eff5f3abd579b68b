// Many calls in a row, as a long session makes them: each one leaves nothing
// behind (windows, cursors, files), and the sanitizers watch every call.
#include "wizard_harness.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/ini_file.h"

using namespace orv;
using namespace orv::testing;

namespace {

// The first test makes this many calls for each entry point. The other two make this many in
// total, so with six tag entries FONT and BASEFONT get 34 calls each and the other four get 33.
constexpr int kCallsPerEntry = 200;

// Hidden files and subfolders are listed too, so a leftover with a dot name also fails a
// comparison. Sorting by name keeps the result independent of the order in which the file system
// returns entries.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST_F(WizardHarness, TwoHundredCallsOfEveryEntryPointLeaveNothing)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    // The baseline is taken once the owner window exists, so that window is part of the count
    // every later call must come back to.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    // The settings file is in place before the first call, which is why the final folder check
    // expects exactly this one name.
    WriteFile(ini, "[Options]\r\nLanguage=2\r\n");
    for (const char *entry : kWizardEntryNames)
        for (int i = 0; i < kCallsPerEntry; ++i) {
            TWizardCallSpec spec = pelkor(entry);
            spec.Owner = &window;
            // Threes for the tag against twos for the way of leaving: six calls in a row cover
            // each pairing. Call 0 has the tag and is closed, call 3 has the tag and is cancelled.
            if (i % 3 == 0)
                spec.Tag = QStringLiteral("<font size=2>");
            // Half leave by Cancel, half by the close box.
            const TWizardOutcome outcome = runExpert(
                spec, [](QWidget &w) { return w.objectName().startsWith("TForm"); },
                [i](QWidget &dialog) { i % 2 ? ClickCancel(dialog) : (void)dialog.close(); });
            // Both ways of leaving must give the same -1. ASSERT ends the test at the first bad
            // call, so the message names the call that broke and not the ones after it.
            ASSERT_EQ(outcome.Result, -1) << entry << " call " << i;
            ASSERT_EQ(QApplication::topLevelWidgets().size(), windows) << entry << " call " << i;
        }
    EXPECT_EQ(filesIn(dir.path()), QStringList({"ORVHTML.ini"}));
}

TEST_F(WizardHarness, TwoHundredCallsHalfOkHalfCancel)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    const qsizetype windows = QApplication::topLevelWidgets().size();
    for (int i = 0; i < kCallsPerEntry; ++i) {
        TWizardCallSpec spec = harness();
        spec.Owner = &window;
        // Together with the parity test for OK, each four calls cover all pairings: 0 is tag and
        // OK, 1 tag and Cancel, 2 no tag and OK, 3 no tag and Cancel.
        if (i % 4 < 2)
            spec.Tag = QStringLiteral("<b title=%1>").arg(i);
        const bool ok = i % 2 == 0;
        // The emoji takes two UTF-16 units in a QString, and the expected result is a QString
        // size. For i = 0 the value has 6 units, the text around it 10 and 2, so the call must
        // return 18.
        const QString value = QStringLiteral("v%1 ü😀").arg(i);
        const TWizardOutcome outcome = runExpert(spec, Named("THarnessWizard"), [&](QWidget &dialog) {
            dialog.findChild<QLineEdit *>("ValueEdit")->setText(value);
            // OK falls on even i, so i / 2 runs from 0 to 99 over the accepted calls and gives 60
            // different links. That is more than the 50 the list may keep, so the bound checked at
            // the end is really reached.
            dialog.findChild<QComboBox *>("LinkCombo")->setEditText(QStringLiteral("%1.htm").arg((i / 2) % 60));
            Click(dialog, ok ? "OkBtn" : "CancelBtn");
        });
        const QString opening = QStringLiteral("<B TITLE=\"") + value + QStringLiteral("\">");
        if (ok) {
            ASSERT_EQ(outcome.Result, opening.size()) << i;
            ASSERT_EQ(outcome.Opening + outcome.Closing, opening + QStringLiteral("</B>")) << i;
        } else {
            ASSERT_EQ(outcome.Result, -1) << i;
            // Cancel must leave the exchange file as the call found it: the tag with its line end,
            // or no file when no tag was passed.
            ASSERT_EQ(ReadFile(exchange), spec.Tag ? spec.Tag->toUtf8() + "\r\n" : QByteArray("<missing>")) << i;
        }
        ASSERT_EQ(QApplication::topLevelWidgets().size(), windows) << i;
    }
    // The recent list stays within its bound.
    EXPECT_EQ(TIniFile(ini).ReadInteger("LastLinks", "num", 0), 50);
    // The last call, i = 199, carries no tag (199 % 4 = 3) and is cancelled, so no exchange file
    // is expected next to the settings.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"ORVHTML.ini"}));
}

TEST_F(WizardHarness, TwoHundredCallsOfTheTagWizardsHalfOk)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    const qsizetype windows = QApplication::topLevelWidgets().size();
    const char *entries[] = {"FONT", "BASEFONT", "COLOR", "ANCHOR", "EMAIL", "LINK"};
    for (int i = 0; i < kCallsPerEntry; ++i) {
        const char *entry = entries[i % std::size(entries)];
        TWizardCallSpec spec = pelkor(entry);
        spec.Owner = &window;
        spec.SelectedText = QStringLiteral("sel %1").arg(i);
        // Each entry in turn: new and edited tags, OK and Cancel.
        const int round = i / int(std::size(entries));
        // A round is one pass over the six entries. Rounds 0 and 1 of each four edit a tag, rounds
        // 0 and 2 press OK, so 24 calls take every entry through all four pairings. Call 7, for
        // instance, is BASEFONT in round 1: a tag, then Cancel.
        if (round % 4 < 2)
            spec.Tag = QStringLiteral("<a href=\"%1.htm\" name=n%1 size=%2 face=a,b class=c>x</a>").arg(i).arg(i % 7);
        const bool ok = round % 2 == 0;
        const TWizardOutcome outcome = runExpert(spec, Named("TForm1"), [&](QWidget &dialog) {
            // The entries share the form name but not all of its controls, so one that is absent
            // or hidden is passed over.
            for (const char *name : {"ComboBox1", "ColorComboBox1", "ComboBox5"})
                if (auto *combo = dialog.findChild<QComboBox *>(name); combo && combo->isVisible())
                    combo->setEditText(QStringLiteral("v%1").arg(i % 60));
            if (auto *edit = dialog.findChild<QComboBox *>("Edit1"); edit && edit->isVisible())
                edit->setEditText(QStringLiteral("a%1@x").arg(i % 60));
            Click(dialog, ok ? "OkBtn" : "CancelBtn");
        });
        if (ok)
            ASSERT_GE(outcome.Result, 0) << entry << " call " << i;
        else
            ASSERT_EQ(outcome.Result, -1) << entry << " call " << i;
        ASSERT_EQ(QApplication::topLevelWidgets().size(), windows) << entry << " call " << i;
    }
    const TIniFile settings(ini);
    // A count that was never written reads as the default 0. That fails the two lower bounds here
    // but passes the upper bound on the colours.
    EXPECT_GT(settings.ReadInteger("LastLinks", "num", 0), 0);
    EXPECT_GT(settings.ReadInteger("Lastemails", "num", 0), 0);
    EXPECT_LE(settings.ReadInteger("LastColors", "num", 0), 50);
    // No temporary file of a settings or exchange write stays behind.
    for (const QString &file : filesIn(dir.path()))
        EXPECT_TRUE(file == "ORVHTML.ini" || file == "inter.dat") << file.toStdString();
}
