/*
 * Drives live spell checking through a real editor widget and compares the marked words and the
 * text with what is expected. A fixture ties a checker, the HTML scheme and the editor together; a
 * test loads a text, switches live spelling on, then edits by key events, clipboard, checker calls
 * or popup clicks. Marks are read back from the rows of the store. The tests that expect marks
 * need a loaded dictionary and stop early without one.
 */
#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "editor/text/undo_log.h"
#include "platform/spell_checker.h"
#include "platform/spell_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// gtest finds this by argument-dependent lookup, so it has to stay in the global namespace with
// QString; in the anonymous namespace below it would not be picked up for failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A control with the HTML scheme and a checker on the system's en_US dictionary.
struct TSpelled {
    // Members are destroyed in reverse order: the editor goes first, while the scheme and the
    // checker it points to still exist, and the directory last. Keep this order when adding
    // members.
    QTemporaryDir Dir;
    orv::TSpellChecker Checker;
    std::unique_ptr<TSyntaxEditorParser> Scheme = std::make_unique<TSyntaxEditorParser>();
    TSyntaxEditor Editor;

    TSpelled()
    {
        LoadShippedScheme(QStringLiteral("HTMLParser"), Scheme->Tables(), Scheme->Settings());
        Checker.SetConfigurationFile(Dir.filePath(QStringLiteral("addict.cfg")));
        Editor.resize(600, 400);
        Editor.SetParser(1, Scheme.get());
        Editor.SetActiveParser(1);
        Editor.SetSpellChecker(&Checker);
    }
    // Runs before any member is destroyed, so the scheme leaves slot 1 while both it and the
    // editor are alive.
    ~TSpelled() { Editor.SetParser(1, nullptr); }

    void Load(const QString &text)
    {
        Editor.SetTextMessage(&text);
        Editor.SetSelection(0, 0);
    }
    // The marked words, in text order.
    QStringList Marked()
    {
        // Marks hold a start and a length within their row, not offsets in the text. A row may
        // have no marks at all and return null, and a word misspelt twice is listed twice.
        QStringList words;
        TTextStore &store = Editor.Store();
        for (int r = 0; r < store.RowCount(); ++r) {
            const TLineMarks *marks = store.RowMarks(r);
            if (!marks)
                continue;
            for (const TLineMark &m : marks->Marks())
                words << store.RowText(r).mid(m.Start, m.Length).toString();
        }
        return words;
    }
    void Type(const QString &text)
    {
        for (QChar c : text) {
            if (c == u'\r')
                QTest::keyClick(&Editor, Qt::Key_Return);
            else
                QTest::keyClicks(&Editor, QString(c));
        }
    }
    void CaretAt(qint64 offset) { Editor.SetSelection(offset, offset); }
};

} // namespace

TEST(SyntaxEditorSpelling, SwitchingOnMarksMisspeltWordsOutsideTags)
{
    TSpelled s;
    ASSERT_TRUE(s.Checker.Loaded()) << "needs hunspell-en-us";
    s.Load(QStringLiteral("<p clas=\"x\">A hous</p>\rM&uuml;llerx and 3rdd \u00fcberx\rdon't wrk"));
    EXPECT_TRUE(s.Marked().isEmpty());
    s.Editor.SetLiveSpelling(true);
    // "clas" stays unmarked because it stands inside a tag, and so does "3rdd", which has a digit.
    // An entity counts as a letter of its word, and the mark covers its source form.
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("hous"), QStringLiteral("M&uuml;llerx"),
                                       QStringLiteral("\u00fcberx"), QStringLiteral("wrk")}));
    // No row is left waiting for the check.
    for (int r = 0; r < s.Editor.Store().RowCount(); ++r)
        EXPECT_FALSE(s.Editor.Store().RowFlags(r) & rfSpellPending) << r;
    s.Editor.SetLiveSpelling(false);
    EXPECT_TRUE(s.Marked().isEmpty());
}

// Typing a misspelt word and a blank marks it after the scan; correcting it
// removes the mark, on any row and on the rows of a wrapped line.
TEST(SyntaxEditorSpelling, MarksFollowEditsAcrossRowsAndWrappedLines)
{
    TSpelled s;
    ASSERT_TRUE(s.Checker.Loaded());
    s.Load(QStringLiteral("first line\rsecond line\r"));
    s.Editor.SetLiveSpelling(true);
    s.CaretAt(s.Editor.Store().CharCount());
    s.Type(QStringLiteral("a wrod "));
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("wrod")}));
    // Deleting the "r" and typing it after the "o" corrects the word.
    const qint64 w = s.Editor.Store().CharCount() - 5;
    // The text now has 23 + 7 = 30 characters, so w is 25, the "w" of "wrod", and the range 26 to
    // 27 is its "r".
    s.Editor.SetSelection(w + 1, w + 2);
    s.Editor.SetSelText(u"");
    s.CaretAt(w + 2);
    s.Type(QStringLiteral("r"));
    EXPECT_TRUE(s.Marked().isEmpty());
    // A new line between the words of a marked line keeps the marks with their words.
    s.CaretAt(0);
    s.Type(QStringLiteral("badd "));
    s.CaretAt(5);
    s.Type(QStringLiteral("\r"));
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("badd")}));

    s.Editor.SetWrapAtColumn(20);
    s.Editor.SetWordWrap(true);
    s.Load(QStringLiteral("<p>one two three four fiev six seven eight nine ten eleven twelv</p>\r"));
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("fiev"), QStringLiteral("twelv")}));
    // The line has 68 characters, which at 20 columns take at least four rows. Without this check
    // the part below could pass on an unwrapped line.
    ASSERT_GT(s.Editor.Store().RowCount(), 3);
    const qint64 at = s.Editor.Store().Text(0, s.Editor.Store().CharCount()).indexOf(u"twelv") + 5;
    s.CaretAt(at);
    s.Type(QStringLiteral("e"));
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("fiev")}));
}

// An automatic correction replaces a word just typed, the caret after it; not
// after a paste.
TEST(SyntaxEditorSpelling, AutoCorrectionAfterTypingButNotAfterAPaste)
{
    TSpelled s;
    ASSERT_TRUE(s.Checker.Loaded());
    s.Checker.AddAutoCorrection(QStringLiteral("recieve"), QStringLiteral("receive"));
    s.Load(QStringLiteral("<p></p>"));
    s.Editor.SetLiveSpelling(true);
    s.CaretAt(3);
    s.Type(QStringLiteral("we recieve "));
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("<p>we receive </p>"));
    // Offset 3 plus the 11 typed characters gives 14; the correction is as long as the word it
    // replaces, so it does not shift the caret.
    EXPECT_EQ(s.Editor.SelStart(), 14);
    EXPECT_TRUE(s.Marked().isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral(" recieve "));
    s.Editor.PasteFromClipboard();
    // The typed blank and the pasted one stand side by side, and the pasted word keeps its
    // spelling although a correction for it is registered.
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("<p>we receive  recieve </p>"));
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("recieve")}));
}

// Adding or ignoring a word unmarks its whole-word occurrences only; change all
// replaces whole words in their case.
TEST(SyntaxEditorSpelling, NotificationsOfTheChecker)
{
    TSpelled s;
    ASSERT_TRUE(s.Checker.Loaded());
    s.Load(QStringLiteral("zat concatzat zat. Teh teh tehran"));
    s.Editor.SetLiveSpelling(true);
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("zat"), QStringLiteral("concatzat"), QStringLiteral("zat"),
                                       QStringLiteral("Teh"), QStringLiteral("teh"), QStringLiteral("tehran")}));
    s.Checker.AddWord(QStringLiteral("zat"));
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("concatzat"), QStringLiteral("Teh"), QStringLiteral("teh"),
                                       QStringLiteral("tehran")}));
    s.Checker.ChangeAll(QStringLiteral("teh"), QStringLiteral("the"));
    // "Teh" stays because the replacement is case-sensitive, "tehran" because it merely begins
    // with the word.
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("zat concatzat zat. Teh the tehran"));
    s.Checker.UndoChangeAll(QStringLiteral("teh"), QStringLiteral("the"));
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("zat concatzat zat. Teh teh tehran"));
    // Not at once: the text stays.
    s.Checker.ImmediateChangeAll = false;
    s.Checker.ChangeAll(QStringLiteral("teh"), QStringLiteral("the"));
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("zat concatzat zat. Teh teh tehran"));
    // Switched back on so that the last part proves something: there live spelling being off must
    // be the one reason why the text stays.
    s.Checker.ImmediateChangeAll = true;
    // Options changed: a full re-check, which honours a word ignored since.
    s.Checker.IgnoreWord(QStringLiteral("tehran"));
    s.Checker.SaveOptions();
    EXPECT_EQ(s.Marked(), QStringList({QStringLiteral("concatzat"), QStringLiteral("Teh"), QStringLiteral("teh")}));
    // With live spelling off the notifications are ignored.
    s.Editor.SetLiveSpelling(false);
    s.Checker.ChangeAll(QStringLiteral("teh"), QStringLiteral("the"));
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("zat concatzat zat. Teh teh tehran"));
}

TEST(SyntaxEditorSpelling, NothingIsMarkedWithoutAUsableChecker)
{
    TSpelled s;
    s.Editor.SetSpellChecker(nullptr);
    s.Load(QStringLiteral("a wrod"));
    s.Editor.SetLiveSpelling(true);
    EXPECT_TRUE(s.Marked().isEmpty());
    s.Editor.SetLiveSpelling(false);
    orv::TSpellChecker none;
    // The temporary directory holds no dictionary, so here a checker is present but has nothing to
    // check with, unlike the null checker above.
    none.SetDictionaryFolder(s.Dir.path());
    none.SetConfigurationFile(s.Dir.filePath(QStringLiteral("none.cfg")));
    s.Editor.SetSpellChecker(&none);
    s.Editor.SetLiveSpelling(true);
    EXPECT_TRUE(s.Marked().isEmpty());
}

// The popup's codes, answered by a script.
TEST(SyntaxEditorSpelling, PopupCodes)
{
    TSpelled s;
    ASSERT_TRUE(s.Checker.Loaded());
    s.Load(QStringLiteral("teh cat and teh dog in tehran, wrod"));
    s.Editor.SetLiveSpelling(true);
    s.Editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.Editor));
    int code = 3;
    QString answer = QStringLiteral("the");
    QString asked;
    // The script takes code and answer by reference, so assigning to them later changes what the
    // next popup returns.
    orv::SetSpellPopupScript([&](const QString &word, const QStringList &, QString &replacement) {
        asked = word;
        replacement = answer;
        return code;
    });
    const auto rightClickAt = [&](qint64 offset) {
        const QPoint p = s.Editor.OffsetToPoint(offset) + QPoint(2, s.Editor.LineHeight() / 2);
        QTest::mouseClick(s.Editor.viewport(), Qt::RightButton, Qt::NoModifier, p);
    };
    s.CaretAt(8);
    rightClickAt(1);
    EXPECT_EQ(asked, QStringLiteral("teh"));
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("the cat and the dog in tehran, wrod"));
    // Both replacements keep the length of the text, so offset 8 still stands before "and".
    EXPECT_EQ(s.Editor.SelStart(), 8);
    // 2: a suggestion for this word only.
    code = 2;
    answer = QStringLiteral("word");
    rightClickAt(32);
    EXPECT_EQ(s.Editor.Core().Text(), QStringLiteral("the cat and the dog in tehran, word"));
    // 4: ignore all.
    code = 4;
    rightClickAt(24);
    EXPECT_EQ(asked, QStringLiteral("tehran"));
    EXPECT_TRUE(s.Marked().isEmpty());
    // The script refers to locals of this test, so it has to be removed before they go out of
    // scope.
    orv::SetSpellPopupScript(nullptr);
}
