#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "../../hostile_files.h"
#include "../../kept_file.h"
#include "../../test_files.h"
#include "shell/common/backups.h"
#include "tools/projects/backup_log.h"
#include "tools/projects/restore_form.h"
#include "shell/common/file_types.h"
#include "editor/control/syntax_editor.h"
#include "tools/site_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

class Restore : public MainWindowFixture {
protected:
    QString backups, log;
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(nullptr, std::make_unique<TSiteTools>(*form));
        backups = configDir() + QStringLiteral("backups/");
        QDir(backups).removeRecursively();
        QDir().mkpath(backups);
        log = backups + QStringLiteral("access.log");
    }
    void copy(int number, const QByteArray &bytes) { WriteFile(BackupFileName(configDir(), number), bytes); }
    QString record(const QString &date, const QString &source, int number, const QString &folder = QString())
    {
        return date + QStringLiteral(": OK ") + source + QStringLiteral(" -> ") +
               (folder.isEmpty() ? backups : folder) + QStringLiteral("%1.bak").arg(number, 8, 10, QLatin1Char('0'));
    }
    static QStringList rows(const QTreeWidget &view)
    {
        QStringList texts;
        for (int i = 0; i < view.topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = view.topLevelItem(i);
            texts << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2) + u'|' + row->text(3);
        }
        return texts;
    }
};

// What the log keeps and what the window lists, each copy found beside the log
// by its number.
TEST_F(Restore, TheLogKeepsOnlyRecordsOfCopiesThatAreThere)
{
    const QString site = docs.path() + QStringLiteral("/");
    put(QStringLiteral("a.htm"), "now");
    copy(1, "old a");
    copy(2, "old b");
    copy(4, "odd");
    copy(5, "moved");
    const QString comment = QStringLiteral("# This file keeps track of backup operations. DO NOT EDIT!");
    const QStringList written{
        comment,
        record("12/01/26 10:00:00", site + "a.htm", 1),
        QStringLiteral("12/01/26 10:01:00: FAILED ") + site + "b.htm -> " + backups + "00000003.bak",
        record("12/01/26 10:02:00", site + "b.htm", 2),
        record("12/01/26 10:03:00", site + "gone.htm", 6),
        QStringLiteral("abc"),
        record("12/01/26 10:04:00", site + "x -> y.htm", 4),
        record("12/01/26 10:05:00", site + "c.htm", 5, QStringLiteral("/elsewhere/backups/")),
        record("12/02/26 09:00:00", site + "a2.htm", 1),
        record("12/01/26 10:06:00", site + "bad.htm", 0),
    };
    WriteFile(log, (written.join(QStringLiteral("\n")) + u'\n').toUtf8());

    TRestoreForm window(*form, form.get());
    EXPECT_EQ(rows(*window.BackupFileList),
              (QStringList{"a2.htm|" + site + "|12/02/26 09:00:00|", "b.htm|" + site + "|12/01/26 10:02:00|",
                           "c.htm|" + site + "|12/01/26 10:05:00|", "x -> y.htm|" + site + "|12/01/26 10:04:00|"}));
    // The arrow in a source name: the copy's path follows the last one.
    const QStringList kept{comment, written[3], written[6], written[7], written[8]};
    EXPECT_EQ(ReadFile(log), (kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(prompts.isEmpty());

    window.BackupFileList->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(window.Preview->Text(), QStringLiteral("old b"));
    window.BackupFileList->clearSelection();
    EXPECT_TRUE(window.Preview->Text().isEmpty());
}

// The overwrite warning, and the orders of the columns: dates as dates, those
// that do not parse last; a second click turns the order.
TEST_F(Restore, RowsSortByEachColumnAndDatesAsDates)
{
    const QString site = docs.path() + QStringLiteral("/");
    put(QStringLiteral("b.htm"), "now");
    for (int n = 1; n <= 4; ++n)
        copy(n, "x");
    WriteFile(log, (QStringList{record("01/02/69 00:00:00", site + "a.htm", 1),
                                record("12/31/99 23:59:59", site + "b.htm", 2),
                                record("yesterday", site + "c.htm", 3),
                                record("06/01/70 12:00:00", site + "d.htm", 4)}
                        .join(QStringLiteral("\r\n")))
                       .toUtf8());
    TRestoreForm window(*form, form.get());
    auto names = [&] {
        QStringList texts;
        for (int i = 0; i < window.BackupFileList->topLevelItemCount(); ++i)
            texts << window.BackupFileList->topLevelItem(i)->text(0);
        return texts;
    };
    EXPECT_EQ(names(), (QStringList{"a.htm", "b.htm", "c.htm", "d.htm"}));
    EXPECT_EQ(window.BackupFileList->topLevelItem(1)->text(3), QStringLiteral("Restoring will overwrite current version"));
    window.BackupFileListColumnClick(2);
    EXPECT_EQ(names(), (QStringList{"d.htm", "b.htm", "a.htm", "c.htm"}));
    window.BackupFileListColumnClick(2);
    EXPECT_EQ(names(), (QStringList{"c.htm", "a.htm", "b.htm", "d.htm"}));
    window.BackupFileListColumnClick(3);
    EXPECT_EQ(names(), (QStringList{"a.htm", "c.htm", "d.htm", "b.htm"}));

    EXPECT_EQ(ParseBackupDate(QStringLiteral("02/30/26 10:00:00")), std::nullopt);
    EXPECT_EQ(ParseBackupDate(QStringLiteral("01/02/69 03:04:05")), QDateTime(QDate(2069, 1, 2), QTime(3, 4, 5)));
}

// Ticked rows go back to their paths, a deleted folder made again and the file's
// permissions kept; a row that cannot be restored is named and the others go on.
TEST_F(Restore, TickedRowsAreWrittenBackOverTheirFiles)
{
    const QString site = docs.path() + QStringLiteral("/");
    const QString kept = put(QStringLiteral("kept.htm"), "new text");
    QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WriteFile(site + QStringLiteral("blocker"), "a file where a folder should be");
    copy(1, "old kept");
    copy(2, "old lost");
    copy(3, "old blocked");
    WriteFile(log, (QStringList{record("12/01/26 10:00:00", kept, 1),
                                record("12/01/26 10:01:00", site + "gone/deeper/lost.htm", 2),
                                record("12/01/26 10:02:00", site + "blocker/x.htm", 3)}
                        .join(QStringLiteral("\r\n")))
                       .toUtf8());
    TRestoreForm window(*form, form.get());
    ASSERT_EQ(window.BackupFileList->topLevelItemCount(), 3);

    window.Button2Click();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("You need to check at least one file to restore."));
    EXPECT_EQ(ReadFile(kept), QByteArray("new text"));

    prompts.clear();
    for (int i = 0; i < 3; ++i)
        window.BackupFileList->topLevelItem(i)->setCheckState(0, Qt::Checked);
    window.Button2Click();
    EXPECT_EQ(ReadFile(kept), QByteArray("old kept"));
    EXPECT_EQ(QFile::permissions(kept) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(ReadFile(site + QStringLiteral("gone/deeper/lost.htm")), QByteArray("old lost"));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0].Text, "Could not create directory \"" + site + "blocker/\".");
    EXPECT_EQ(prompts[1].Text, QStringLiteral("2 file(s) restored."));
    // Read again: nothing ticked, the warnings as the files are now.
    ASSERT_EQ(window.BackupFileList->topLevelItemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.BackupFileList->topLevelItem(i)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(window.BackupFileList->topLevelItem(1)->text(3), QStringLiteral("Restoring will overwrite current version"));
}

// A copy that became a pipe, a link to /dev/zero, a 3 GB file or a folder after
// it was listed is refused at once with the reason; the page stays as it was.
// A sound copy goes back over the page keeping its mode and its other name.
TEST_F(Restore, AHostileCopyIsRefusedAndARestoreKeepsModeAndLinks)
{
    const QString page = put(QStringLiteral("page.htm"), "the page now");
    const QString copyName = BackupFileName(configDir(), 1);
    for (const THostileFile &hostile : MakeHostileFiles(docs.path(), QStringLiteral("copy"), QString())) {
        SCOPED_TRACE(hostile.Kind);
        copy(1, "the old page");
        WriteFile(log, record("12/01/26 10:00:00", page, 1).toUtf8());
        TRestoreForm window(*form, form.get());
        ASSERT_EQ(window.BackupFileList->topLevelItemCount(), 1);
        ASSERT_TRUE(QFile::remove(copyName));
        ASSERT_TRUE(QFile::rename(hostile.Name, copyName));
        prompts.clear();
        window.BackupFileList->topLevelItem(0)->setCheckState(0, Qt::Checked);
        window.Button2Click();
        ASSERT_EQ(prompts.size(), 2);
        EXPECT_TRUE(prompts[0].Text.startsWith("Could not restore \"" + page + "\".")) << prompts[0].Text.toStdString();
        EXPECT_TRUE(prompts[0].Text.contains(QLatin1String(hostile.Says))) << prompts[0].Text.toStdString();
        EXPECT_EQ(ReadFile(page), QByteArray("the page now"));
        if (!QFile::remove(copyName)) {
            ASSERT_TRUE(QDir().rmdir(copyName));
        }
    }
    copy(1, "the old page");
    WriteFile(log, record("12/01/26 10:00:00", page, 1).toUtf8());
    TRestoreForm window(*form, form.get());
    ASSERT_EQ(window.BackupFileList->topLevelItemCount(), 1);
    ExpectModeAndLinksKept(page, "the page now", [&] {
        window.BackupFileList->topLevelItem(0)->setCheckState(0, Qt::Checked);
        window.Button2Click();
    });
    EXPECT_EQ(ReadFile(page), QByteArray("the old page"));
}

// A log that an older installation wrote one 8-bit line into: every record
// keeps its name, the log is written back in UTF-8, and the copy goes back
// under its own name.
TEST_F(Restore, ALogWithOneEightBitLineKeepsEveryName)
{
    const QString site = docs.path() + QStringLiteral("/");
    copy(1, "old caf\xc3\xa9");
    copy(2, "old na\xc3\xafve");
    const QByteArray utf8Record = record("12/01/26 10:00:00", site + QStringLiteral("caf\u00e9.htm"), 1).toUtf8();
    QByteArray latin1Record = record("12/01/26 10:01:00", site + QStringLiteral("na\u00efve.htm"), 2).toUtf8();
    latin1Record.replace("na\xc3\xafve", "na\xefve");
    WriteFile(log, utf8Record + "\r\n" + latin1Record + "\r\n");
    TRestoreForm window(*form, form.get());
    EXPECT_EQ(rows(*window.BackupFileList),
              (QStringList{QStringLiteral("caf\u00e9.htm|") + site + QStringLiteral("|12/01/26 10:00:00|"),
                           QStringLiteral("na\u00efve.htm|") + site + QStringLiteral("|12/01/26 10:01:00|")}));
    EXPECT_EQ(ReadFile(log), utf8Record + "\r\n" +
                                 record("12/01/26 10:01:00", site + QStringLiteral("na\u00efve.htm"), 2).toUtf8() +
                                 "\r\n");
    window.BackupFileList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    window.Button2Click();
    EXPECT_EQ(ReadFile(site + QStringLiteral("caf\u00e9.htm")), QByteArray("old caf\xc3\xa9"));
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("caf\u00c3\u00a9.htm")));
}

// The preview is a read-only editor coloured as the copy's document would be;
// Escape in it closes the window.
TEST_F(Restore, ThePreviewIsAReadOnlyEditorThatEscapeCloses)
{
    const QString site = docs.path() + QStringLiteral("/");
    copy(1, "<p>old</p>");
    copy(2, "var a;");
    WriteFile(log, (record("12/01/26 10:00:00", site + QStringLiteral("a.htm"), 1) + QStringLiteral("\r\n") +
                    record("12/01/26 10:01:00", site + QStringLiteral("b.js"), 2) + QStringLiteral("\r\n"))
                       .toUtf8());
    TRestoreForm window(*form, form.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.BackupFileList->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(window.Preview->ActiveParser(), FileTypeJavascript);
    EXPECT_EQ(window.Preview->Parser(FileTypeJavascript), &form->JavascriptParser.Scheme());
    window.BackupFileList->clearSelection();
    window.BackupFileList->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(window.Preview->ActiveParser(), FileTypeHtml);
    EXPECT_EQ(window.Preview->Parser(FileTypeHtml), &form->HTMLParser.Scheme());
    window.Preview->setFocus();
    QTest::keyClicks(window.Preview, QStringLiteral("typed"));
    EXPECT_EQ(window.Preview->Text(), QStringLiteral("<p>old</p>"));
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(window.Preview, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

// Command 16 opens the window while only untitled documents are open.
TEST_F(Restore, TheCommandOpensTheWindow)
{
    TModalAnswer<TRestoreForm> shown([](TRestoreForm &window) { window.reject(); });
    form->ExecuteCommand(16);
    EXPECT_EQ(shown.Count, 1);
}

} // namespace
