/*
 * Tests the find engine on real editor controls, with its status line, beep and question box
 * replaced by callbacks that record calls or give scripted answers. A test sets a text and a
 * cursor, fills a TFindOptions and calls FindNext, MarkAll or Replace, then looks at the outcome,
 * the text, the selection and the tracks left in the editor. The options carry state: FindNext
 * writes Origin back into them, so repeated calls must share one object. Two larger tests compare
 * an editor driven by the engine with a second one that shows the expected colours or view. The
 * last tests cover the search history and reading of stored settings.
 */
#include "../../shell/html_editor.h"
#include "../../shell/modal_answer.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/edit_core.h"
#include "tests/editor/row_styles.h"
#include "platform/ini_file.h"
#include "platform/ini_lists.h"
#include "platform/message_dlg.h"
#include "tools/find/find_engine.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

using namespace orv;

namespace {

// A real editor control and a scripted asker.
struct FindEngine : ::testing::Test {
    // Declared before the engine, which is built on it and therefore must be destroyed first.
    TSyntaxEditor editor;
    QStringList status, questions;
    int beeps = 0;
    std::deque<int> answers;
    TFindEngine engine{editor,
                       {[this](const QString &s) { status << s; }, [this] { ++beeps; },
                        [this](const QString &q) {
                            questions << q;
                            // Once the script has run out the answer is Cancel, so an unexpected
                            // extra question ends the replacing instead of hanging the test.
                            const int a = answers.empty() ? mrCancel : answers.front();
                            if (!answers.empty())
                                answers.pop_front();
                            return a;
                        }}};

    // Also puts the cursor at 0 with nothing selected, so no selection from an earlier case
    // reaches the next search.
    void setText(const QString &text)
    {
        editor.SetTextMessage(&text);
        editor.SetSelStart(0);
        editor.SetSelLength(0);
    }
    static TFindOptions find(const QString &text, const QString &replacement = {})
    {
        TFindOptions o;
        o.FindText = text;
        o.ReplaceText = replacement;
        // Off here so that replacing asks nothing; tests about the questions turn it on
        // themselves.
        o.Confirm = false;
        return o;
    }
    // Walks the editor's tracks and returns the start and end of those of one kind. A first track
    // of 0 means there are none, and NextTrack moves t on in place until it returns false. The
    // tests look for kind 1 after marking, and expect no kind 3 to remain after a replace.
    QList<QPair<qint64, qint64>> tracks(qint32 kind)
    {
        QList<QPair<qint64, qint64>> list;
        for (int t = editor.FirstTrack(); t; ) {
            if (editor.GetTrackData(t) == kind)
                list << qMakePair(editor.GetTrackStart(t), editor.GetTrackEnd(t));
            if (!editor.NextTrack(t))
                break;
        }
        return list;
    }
};

TEST_F(FindEngine, FindNextStartsOverAfterAFailureInEitherDirection)
{
    setText(QStringLiteral("ab cd ab"));
    for (const bool back : {false, true}) {
        TFindOptions o = find(QStringLiteral("ab"));
        o.Backward = back;
        // Matches lie at 0 and 6. Forward from 7 the second is already passed; backward from 1 the
        // first would end at 2, beyond the cursor. Both searches fail although the text has
        // matches.
        editor.SetSelStart(back ? 1 : 7);
        EXPECT_FALSE(engine.FindNext(o).Found) << back;
        // The failure itself rewrites Origin, which is what makes the next call with the same
        // options begin at the far end: it finds 0 going forward and 6 going backward. Success
        // sets it back to the cursor.
        EXPECT_EQ(o.Origin, foFromStart);
        EXPECT_EQ(status.last(), QStringLiteral("Not found"));
        const TFindOutcome again = engine.FindNext(o);
        ASSERT_TRUE(again.Found) << back;
        EXPECT_FALSE(again.Close);
        EXPECT_EQ(editor.SelStart(), back ? 6 : 0) << back;
        EXPECT_EQ(editor.SelLength(), 2);
        EXPECT_EQ(o.Origin, foFromCursor);
    }
    EXPECT_EQ(beeps, 2);
}

TEST_F(FindEngine, BackwardRegularExpressionAtTheStartFindsNothing)
{
    setText(QStringLiteral("abc"));
    TFindOptions o = find(QStringLiteral("b"));
    o.RegExp = o.Backward = true;
    EXPECT_FALSE(engine.FindNext(o).Found);
    EXPECT_EQ(editor.SelStart(), 0);
}

TEST_F(FindEngine, MarkAllCountsMarkedMatchesWithoutASecondTrack)
{
    setText(QStringLiteral("ab ab ab"));
    // Marks the middle match beforehand, start 3 and length 2, with the kind MarkAll uses. It
    // still counts, giving 3, but gets no second track.
    editor.AddTrack(3, 2, 1);
    // The cursor stands inside the first match, which must be counted all the same, and must still
    // be there afterwards.
    editor.SetSelStart(1);
    TFindOptions o = find(QStringLiteral("ab"));
    const TFindOutcome outcome = engine.MarkAll(o);
    EXPECT_TRUE(outcome.Close);
    EXPECT_EQ(outcome.Count, 3);
    EXPECT_EQ(status.last(), QStringLiteral("3 matches"));
    EXPECT_EQ(tracks(1).size(), 3);
    EXPECT_EQ(editor.SelStart(), 1);
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("ab ab ab"));
}

TEST_F(FindEngine, ReplaceWithoutConfirmationReplacesOnceAndUnlocks)
{
    setText(QStringLiteral("ab ab"));
    TFindOptions o = find(QStringLiteral("ab"), QStringLiteral("<b>"));
    const TFindOutcome outcome = engine.Replace(o, false);
    EXPECT_TRUE(outcome.Close);
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("<b> ab"));
    EXPECT_TRUE(questions.isEmpty());
    // The engine locks the editor and changes the application cursor while it works. Both have to
    // be undone on the way out, or the editor would stay frozen and the wait cursor would remain.
    EXPECT_FALSE(editor.UpdateLock());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(status.last(), QStringLiteral("1 replacements"));
}

TEST_F(FindEngine, YesToAllReplacesTheRestUnaskedAsOneUndoStep)
{
    setText(QStringLiteral("ab ab ab ab"));
    // Four matches but three answers: the first is replaced, the second skipped, the third
    // replaced, and the fourth goes without a question.
    answers = {mrYes, mrNo, mrYesToAll};
    TFindOptions o = find(QStringLiteral("ab"), QStringLiteral("<b>"));
    o.Confirm = true;
    engine.Replace(o, true);
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(questions.first(), QStringLiteral("Replace with \"<b>\"?"));
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("<b> ab <b> <b>"));
    EXPECT_FALSE(editor.UpdateLock());
    // One undo takes back the third and fourth replacements together. The first, confirmed by a
    // plain Yes, is a separate step and remains.
    editor.Core().Undo();
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("<b> ab ab ab"));
}

TEST_F(FindEngine, CancelKeepsEarlierReplacements)
{
    setText(QStringLiteral("ab ab ab ab"));
    answers = {mrYes, mrYes, mrCancel};
    TFindOptions o = find(QStringLiteral("ab"), QStringLiteral("x"));
    o.Confirm = true;
    const TFindOutcome outcome = engine.Replace(o, true);
    EXPECT_TRUE(outcome.Close);
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("x x ab ab"));
    // Cancelling must also remove the tracks of kind 3, or they would stay in the user's text.
    EXPECT_TRUE(tracks(3).isEmpty());
}

// The end of the selection has to move with each change in length. In the first case it goes from
// 5 to 7 after one replacement, or the second match, now at 5 to 7, would be missed. In the second
// it goes from 4 to 3, or the cut-off match, now at 2 to 4, would be replaced too. The inserted
// abab is not searched again.
TEST_F(FindEngine, InSelectionCountsOnlyMatchesWhollyInside)
{
    struct Case {
        const char *text;
        qint64 selStart, selLength;
        const char *find, *replacement, *expect;
    } cases[] = {
        {"ab ab ab", 0, 5, "ab", "abab", "abab abab ab"},
        {"ab ab", 0, 4, "ab", "x", "x ab"},
        {"xx ab yy", 3, 2, "ab", "cd", "xx cd yy"},
    };
    for (const Case &c : cases) {
        setText(QString::fromLatin1(c.text));
        editor.SetSelStart(c.selStart);
        editor.SetSelLength(c.selLength);
        TFindOptions o = find(QString::fromLatin1(c.find), QString::fromLatin1(c.replacement));
        o.Origin = foInSelection;
        EXPECT_TRUE(engine.Replace(o, true).Close) << c.text;
        EXPECT_EQ(editor.Core().Text(), QString::fromLatin1(c.expect)) << c.text;
        EXPECT_TRUE(tracks(3).isEmpty()) << c.text;
        EXPECT_FALSE(editor.UpdateLock());
    }
}

// The pattern b* also matches nothing at all, so the engine must step on after an empty match or
// it would find the same place for ever. In abc there are empty matches at 0, 2 and 3 and the b at
// 1.
TEST_F(FindEngine, EmptyMatchesEndAndVisitEachPositionOnce)
{
    setText(QStringLiteral("abc"));
    TFindOptions o = find(QStringLiteral("b*"), QStringLiteral("-"));
    o.RegExp = true;
    const TFindOutcome marked = engine.MarkAll(o);
    // Either count is accepted, since engines differ on an empty match directly after another
    // match or at the end. Marking and replacing must agree, though.
    EXPECT_GE(marked.Count, 3);
    EXPECT_LE(marked.Count, 4);
    setText(QStringLiteral("abc"));
    o.Origin = foFromStart;
    const TFindOutcome replaced = engine.Replace(o, true);
    EXPECT_TRUE(replaced.Close);
    EXPECT_EQ(replaced.Count, marked.Count);
    // Stepping past an empty match must neither drop nor double the character stepped over.
    EXPECT_EQ(editor.Core().Text().count(u'a'), 1);
    EXPECT_EQ(editor.Core().Text().count(u'c'), 1);
}

TEST_F(FindEngine, RegularExpressionIgnoresMatchCase)
{
    setText(QStringLiteral("ABC abc"));
    QList<qint64> found;
    for (const bool matchCase : {false, true}) {
        TFindOptions o = find(QStringLiteral("abc"));
        o.RegExp = true;
        // Both options change together, yet the flags stay the same: with RegExp set, neither has
        // a say.
        o.MatchCase = o.WholeWords = matchCase;
        EXPECT_EQ(FindFlags(o), 40);
        o.Origin = foFromStart;
        ASSERT_TRUE(engine.FindNext(o).Found);
        found << editor.SelStart();
    }
    // In ABC abc a change in case handling would show as 0 in one round and 4 in the other.
    EXPECT_EQ(found[0], found[1]);
}

TEST_F(FindEngine, BadPatternChangesNothingAndReleasesTheLock)
{
    setText(QStringLiteral("a(b"));
    // The engine's own box about the pattern.
    orv::testing::TModalAnswer<QDialog> box([](QDialog &dialog) { dialog.reject(); });
    TFindOptions o = find(QStringLiteral("("), QStringLiteral("x"));
    o.RegExp = true;
    engine.Replace(o, true);
    EXPECT_EQ(editor.Core().Text(), QStringLiteral("a(b"));
    EXPECT_FALSE(editor.UpdateLock());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Replace-all colours the changed rows once, at its end: the page then has the
// colours of a fresh load of its text, and one undo gives back both.
TEST(FindEngineColours, ReplaceAllOverScriptsAndCommentsColoursAsAFreshLoad)
{
    orv::testing::THtmlEditor page;
    QByteArray html = "<html><body>\r";
    // The 400 paragraphs hold one qq each, and every fortieth adds a comment and a script with
    // four more: 400 + 10 * 4 = 440, the count expected below.
    for (int i = 0; i < 400; ++i) {
        html += "<p class=\"x\">word qq " + QByteArray::number(i) + "</p>\r";
        if (i % 40 == 0)
            html += "<!-- qq in a\rcomment qq -->\r<script>\rvar s = \"qq\"; // qq\r</script>\r";
    }
    html += "</body></html>\r";
    page.Load(html);
    const QString before = page.Text();
    const auto stylesBefore = StoredStyles(page.Editor.Core());
    QStringList status;
    TFindEngine engine{page.Editor,
                       {[&](const QString &s) { status << s; }, [] {}, [](const QString &) { return mrCancel; }}};
    TFindOptions o;
    o.FindText = QStringLiteral("qq");
    // Tags and quotes in the replacement change how the text around it is coloured, above all
    // inside the script's string. It holds no qq itself, so the plain QString replace gives the
    // same text.
    o.ReplaceText = QStringLiteral("<b>\"x\"</b>");
    o.Confirm = false;
    o.Origin = foFromStart;
    engine.Replace(o, true);
    EXPECT_EQ(status.last(), QStringLiteral("440 replacements"));
    QString expected = before;
    expected.replace(QStringLiteral("qq"), o.ReplaceText);
    ASSERT_EQ(page.Text(), expected);
    // A second editor loading the final text supplies the expected styles, so no colour has to be
    // written into the test.
    orv::testing::THtmlEditor fresh;
    fresh.Load(page.Text().toUtf8());
    EXPECT_TRUE(StoredStyles(page.Editor.Core()) == StoredStyles(fresh.Editor.Core()));
    EXPECT_FALSE(page.Editor.UpdateLock());

    page.Editor.Core().Undo();
    EXPECT_EQ(page.Text(), before);
    EXPECT_TRUE(StoredStyles(page.Editor.Core()) == stylesBefore);
}

// A page whose hits lie on short rows, far along rows longer than the view,
// after TABs and across the cut of a row at its length limit.
QByteArray FindNextPage()
{
    QByteArray html = "<html><body>\r";
    for (int i = 0; i < 300; ++i) {
        QByteArray line = "<p>row " + QByteArray::number(i);
        if (i % 7 == 0)
            line += " zqx";
        if (i % 23 == 5)
            line += "\t\tafter\ttabs zqx";
        if (i % 41 == 9) {
            // Hits far along the line's first row, one across its cut after 2,047
            // characters, one far along a later row.
            line += ' ';
            // Fills the line up to 2046 characters, so the next zqx has its z as number 2047, the
            // last before the cut, and its qx on the following row. Replacing three characters by
            // three keeps that length.
            QByteArray filler(2046 - int(line.size()), 'a');
            for (int k = 100; k < 1800; k += 450)
                filler.replace(k, 3, "zqx");
            line += filler + "zqx " + QByteArray(3000, 'b') + " zqx";
        }
        html += line + "</p>\r";
    }
    html += "</body></html>\r";
    return html;
}

// Find Next leaves the selection, the caret and the view as selecting the hit
// in single steps did (caret to the old selection's end, then to the hit's start,
// then its end), also when the view was scrolled away in between; the change
// notification sees the hit, and the scroll bars follow.
TEST(FindNextView, EachHitLeavesTheSelectionAndViewOfSingleSteps)
{
    // The engine drives page, while steps gets the same selection by single calls and serves as
    // the model for caret and view.
    orv::testing::THtmlEditor page, steps;
    const QByteArray html = FindNextPage();
    page.Load(html);
    steps.Load(html);
    page.Editor.show();
    steps.Editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.Editor));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&steps.Editor));
    const QString word = QStringLiteral("zqx");
    const QString text = page.Text();
    QList<qint64> hits;
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
        hits << at;
    // Guards against a page that lost its hits, with which the loops below would pass without
    // testing much. By its loops the page has 43 + 13 + 8 * 6 = 104.
    ASSERT_GT(hits.size(), 60);

    qint64 notified = -1;
    page.Editor.OnChange = [&](TCustomSyntaxEditor &e) { notified = e.SelStart(); };
    TFindEngine engine{page.Editor, {[](const QString &) {}, [] {}, [](const QString &) { return mrCancel; }}};
    for (const bool backward : {false, true}) {
        TFindOptions o;
        o.FindText = word;
        o.MatchCase = true;
        o.Backward = backward;
        for (auto *e : {&page.Editor, &steps.Editor})
            e->SetSelection(backward ? text.size() : 0, backward ? text.size() : 0);
        for (qsizetype k = 0; k < hits.size(); ++k) {
            // Backward the list is read from its end: with 104 hits, k = 0 is hit 103.
            const qint64 hit = hits[backward ? hits.size() - 1 - k : k];
            if (k % 9 == 4) {
                // The user scrolled elsewhere before the next Find Next.
                for (auto *e : {&page.Editor, &steps.Editor}) {
                    // Both editors are scrolled to the same place, so they start alike and the
                    // search has to bring the hit back into view.
                    e->SetTopRow(int(k * 37 % 300));
                    e->SetLeftColumn(int(k * 13 % 40));
                }
            }
            // First the old selection collapses to the end the search leaves from: its start going
            // backward, its end going forward. Skipping this could leave the model with another
            // view.
            if (backward)
                steps.Editor.SetSelLength(0);
            else
                steps.Editor.SetSelStart(steps.Editor.SelEnd());
            steps.Editor.SetSelStart(hit);
            steps.Editor.SetSelLength(word.size());
            // Cleared to a value no position has, so a missing notification cannot pass on the
            // number from the previous hit.
            notified = -1;
            ASSERT_TRUE(engine.FindNext(o).Found) << backward << " " << k;
            const std::string where = (backward ? "backward, hit " : "forward, hit ") + std::to_string(k);
            ASSERT_EQ(page.Editor.SelStart(), hit) << where;
            EXPECT_EQ(page.Editor.SelLength(), word.size()) << where;
            EXPECT_EQ(page.Editor.Core().SelCaret(), steps.Editor.Core().SelCaret()) << where;
            EXPECT_EQ(page.Editor.TopRow(), steps.Editor.TopRow()) << where;
            EXPECT_EQ(page.Editor.LeftColumn(), steps.Editor.LeftColumn()) << where;
            EXPECT_EQ(notified, hit) << where;
        }
        // After the last hit the search must fail rather than wrap round by itself.
        EXPECT_FALSE(engine.FindNext(o).Found);
    }
    const auto barsAgree = [&] {
        return page.Editor.verticalScrollBar()->value() == steps.Editor.verticalScrollBar()->value()
               && page.Editor.horizontalScrollBar()->value() == steps.Editor.horizontalScrollBar()->value()
               && page.Editor.verticalScrollBar()->maximum() == steps.Editor.verticalScrollBar()->maximum();
    };
    // The bars may catch up later than the selection, so they are compared once at the end, with
    // time to settle.
    EXPECT_TRUE(QTest::qWaitFor(barsAgree, 5000));
    // The handler writes to a local variable that is destroyed before the editors, so it must be
    // gone before they are torn down.
    page.Editor.OnChange = nullptr;
}

// The search reads the text as it stands after an edit: one appended past the
// old end is found, and nothing is found past a shortened one.
TEST_F(FindEngine, FindNextSeesTheTextAsEditedBetweenSearches)
{
    setText(QStringLiteral("zq one two three four"));
    TFindOptions o = find(QStringLiteral("zq"));
    ASSERT_TRUE(engine.FindNext(o).Found);
    EXPECT_EQ(editor.SelStart(), 0);
    const qint64 end = editor.Store().CharCount();
    editor.SetSelStart(end);
    editor.SetSelText(QStringLiteral(" five zq"));
    editor.SetSelStart(2);
    ASSERT_TRUE(engine.FindNext(o).Found);
    // The old end is 21 and the added text has its zq at offset 6, so the hit is at 27, where
    // there was no text during the first search.
    EXPECT_EQ(editor.SelStart(), end + 6);
    EXPECT_EQ(editor.SelLength(), 2);

    // Deletes from 3 to the end and leaves "zq ". The cursor at 1 is past the start of the match
    // that remains, so a hit could come only from text that no longer exists.
    editor.SetSelection(3, editor.Store().CharCount());
    editor.SetSelText(QString());
    editor.SetSelStart(1);
    EXPECT_FALSE(engine.FindNext(o).Found);
    EXPECT_EQ(editor.Store().Text(), QStringLiteral("zq "));
}

TEST(FindHistory, KeepsTwentyNewestFirstAndOneEmptyEntry)
{
    QStringList list;
    // One more than the limit, so adding t21 has to push out t1, the oldest.
    for (int i = 1; i <= 21; ++i)
        AddToHistory(list, QStringLiteral("t%1").arg(i));
    EXPECT_EQ(list.size(), 20);
    EXPECT_EQ(list.first(), QStringLiteral("t21"));
    EXPECT_FALSE(list.contains(QStringLiteral("t1")));
    // Entries are compared without regard to case: T5 takes the place of t5 and moves to the
    // front, so the size stays at 20.
    AddToHistory(list, QStringLiteral("T5"));
    EXPECT_EQ(list.first(), QStringLiteral("T5"));
    EXPECT_EQ(list.count(QStringLiteral("t5")), 0);
    EXPECT_EQ(list.size(), 20);
    AddToHistory(list, QString());
    AddToHistory(list, QString());
    EXPECT_EQ(list.count(QString()), 1);
}

TEST(FindSettings, DamagedValuesReadAsDefaults)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    // Three kinds of damage: a number out of range, a text where a number belongs, and a count of
    // 500 above both the 30 stored words and the limit of 20.
    ini.WriteString(QStringLiteral("find"), QStringLiteral("origin"), QStringLiteral("9"));
    ini.WriteString(QStringLiteral("find"), QStringLiteral("where"), QStringLiteral("x"));
    ini.WriteString(QStringLiteral("find"), QStringLiteral("lastswordnum"), QStringLiteral("500"));
    for (int i = 1; i <= 30; ++i)
        ini.WriteString(QStringLiteral("find"), QStringLiteral("lastsword%1").arg(i), QStringLiteral("~t%1~").arg(i));
    const TFindSettings s = ReadFindSettings(ini);
    EXPECT_EQ(s.Origin, 1);
    EXPECT_EQ(s.Where, 1);
    EXPECT_EQ(s.Finds.size(), 20);
    // Nothing was written for these two, so they show the defaults for absent keys.
    EXPECT_EQ(s.PosLeft, 22);
    EXPECT_TRUE(s.Confirm);
}

} // namespace
