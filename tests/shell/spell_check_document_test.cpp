#include "main_form_fixture.h"

#include "platform/spell_checker.h"
#include "platform/spell_dialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace orv::testing {

namespace {

class SpellCheckDocument : public MainWindowFixture {
protected:
    QStringList asked;
    std::vector<TSpellAnswer> script;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetSpellCheckScript([this](const QString &word, const QStringList &) {
            asked << word;
            if (script.empty())
                return TSpellAnswer{saIgnore, {}};
            const TSpellAnswer a = script.front();
            script.erase(script.begin());
            return a;
        });
    }
    void TearDown() override
    {
        SetSpellCheckScript(nullptr);
        MainWindowFixture::TearDown();
    }
    TSyntaxEditor &openHtml(const QString &name, const QByteArray &text)
    {
        TEditorEntry *entry = open(put(name, text));
        if (!entry)
            throw std::runtime_error("the document did not open");
        return *entry->Memo;
    }
    static QString textOf(TSyntaxEditor &editor)
    {
        return editor.Store().Text(0, editor.Store().CharCount());
    }
};

} // namespace

// With a selection: the selection first; No ends the check there.
TEST_F(SpellCheckDocument, SelectionCheckedThenNoEndsIt)
{
    TSyntaxEditor &editor = openHtml(QStringLiteral("a.html"), "<p>one twoo three fourr five</p>");
    ASSERT_TRUE(form->Addict->Loaded()) << "needs hunspell-en-us";
    editor.SetSelection(7, 18);
    answers = {mrNo};
    EXPECT_TRUE(form->SpellCheckEditor(editor));
    EXPECT_EQ(asked, QStringList({QStringLiteral("twoo")}));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, QStringLiteral("The selected text has been checked.\r\nCheck the remainder of the document?"));
    EXPECT_EQ(form->StatusPanelText(5).trimmed(), QStringLiteral("Spell checked 2 words."));
    EXPECT_EQ(editor.SelStart(), 7);
    EXPECT_EQ(editor.SelLength(), 11);
}

// Yes goes on after the selection; the selection comes back over the same text
// though a word before it changed length, and the caret's word is checked once.
TEST_F(SpellCheckDocument, WholeTextAroundTheSelectionAndTheCaret)
{
    TSyntaxEditor &editor = openHtml(QStringLiteral("b.html"), "<p>aaa teh twoo midle fourr</p>");
    editor.SetSelection(16, 21); // "midle"
    answers = {mrYes};
    script = {{saIgnore, {}}, {saIgnore, {}}, {saChange, QStringLiteral("a")}};
    EXPECT_TRUE(form->SpellCheckEditor(editor));
    EXPECT_EQ(asked, QStringList({QStringLiteral("midle"), QStringLiteral("fourr"), QStringLiteral("aaa"),
                                  QStringLiteral("teh"), QStringLiteral("twoo")}));
    EXPECT_EQ(textOf(editor), QStringLiteral("<p>a teh twoo midle fourr</p>"));
    EXPECT_EQ(editor.GetSelText(), QStringLiteral("midle"));
    EXPECT_EQ(form->StatusPanelText(5).trimmed(), QStringLiteral("Spell checked 5 words."));

    // The caret inside a word: it is checked once, whole.
    asked.clear();
    editor.SetSelection(16, 16);
    EXPECT_TRUE(form->SpellCheckEditor(editor));
    EXPECT_EQ(asked, QStringList({QStringLiteral("midle"), QStringLiteral("fourr"), QStringLiteral("teh"),
                                  QStringLiteral("twoo")}));
    EXPECT_EQ(form->StatusPanelText(5).trimmed(), QStringLiteral("Spell checked 5 words."));
    EXPECT_EQ(editor.SelStart(), 16);
    EXPECT_EQ(editor.SelLength(), 0);
}

// Entities are checked as their characters and come back as entities; a raw
// character stays one. Word wrap is off during the check and back on after it.
TEST_F(SpellCheckDocument, EntitiesAndWordWrap)
{
    TSyntaxEditor &editor =
        openHtml(QStringLiteral("c.html"), "<p>M&uuml;llerx na&iuml;ve h&ouml;use \xc3\xbc</p>");
    editor.SetWordWrap(true);
    bool wrappedDuring = true;
    SetSpellCheckScript([&](const QString &word, const QStringList &) {
        asked << word;
        wrappedDuring = editor.WordWrap();
        return TSpellAnswer{saIgnore, {}};
    });
    EXPECT_TRUE(form->SpellCheckEditor(editor));
    EXPECT_EQ(asked, QStringList({QStringLiteral("M\u00fcllerx"), QStringLiteral("na\u00efve"), QStringLiteral("h\u00f6use"),
                                  QStringLiteral("\u00fc")}));
    EXPECT_FALSE(wrappedDuring);
    EXPECT_TRUE(editor.WordWrap());
    EXPECT_EQ(textOf(editor), QStringLiteral("<p>M&uuml;llerx na&iuml;ve h&ouml;use \u00fc</p>"));
}

TEST_F(SpellCheckDocument, CancelReturnsFalseAndSaysSo)
{
    TSyntaxEditor &editor = openHtml(QStringLiteral("d.html"), "<p>one twoo three</p>");
    script = {{saCancel, {}}};
    EXPECT_FALSE(form->SpellCheckEditor(editor));
    EXPECT_EQ(form->StatusPanelText(5).trimmed(), QStringLiteral("Spell checked 2 words. Checking was canceled."));
}

// All open documents: one session, so a change-all made in the first document
// goes on in the second.
TEST_F(SpellCheckDocument, AllOpenDocumentsShareASession)
{
    openHtml(QStringLiteral("e.html"), "<p>wrod one</p>");
    TSyntaxEditor &last = openHtml(QStringLiteral("g.html"), "<p>a wrod</p>");
    form->Addict->ImmediateChangeAll = false;
    script = {{saChangeAll, QStringLiteral("word")}};
    form->ExecuteCommand(322);
    EXPECT_EQ(asked, QStringList({QStringLiteral("wrod")}));
    EXPECT_EQ(textOf(*form->TabEntry(0)->Memo), QStringLiteral("<p>word one</p>"));
    EXPECT_EQ(textOf(last), QStringLiteral("<p>a word</p>"));
    EXPECT_FALSE(form->BatchMode);
}

// A document opened with live spelling on for all documents gets the checker.
TEST_F(SpellCheckDocument, NewHtmlTabMarksMisspeltWords)
{
    form->LiveSpellAll = true;
    TSyntaxEditor &editor = openHtml(QStringLiteral("h.html"), "<p>a wrod here</p>");
    EXPECT_EQ(editor.SpellChecker(), form->Addict.get());
    ASSERT_TRUE(editor.LiveSpelling());
    const TLineMarks *marks = editor.Store().RowMarks(0);
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->Count(), 1);
    EXPECT_EQ((*marks)[0].Start, 5);
    EXPECT_EQ((*marks)[0].Length, 4);
}

} // namespace orv::testing
