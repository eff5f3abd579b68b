/*
 * Tests the window that edits an ESI value and the escaping around it. EscapeESIValue and
 * UnescapeESIValue are first checked alone, as a pair. Then EditEsiValue is run on the main form,
 * or reached through command 214, while a TModalAnswer set up beforehand works the open window and
 * closes it. The call blocks until then, so what the answer sees is copied to variables and
 * checked afterwards.
 */
#include "../../shell/main_form_fixture.h"
#include "../../shell/modal_answer.h"
#include "aids/esi/esi_aids.h"
#include "aids/esi/esi_value_editor.h"
#include "aids/esi/esi_value_escapes.h"
#include "platform/font_names.h"
#include "platform/ini_file.h"

#include <QPushButton>
#include <QTest>

using namespace orv;
using namespace orv::testing;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// What a typed text comes back as, and that it shows again as typed.
TEST(EsiValueEscapes, TypedTextComesBackEscapedAndShowsAgainAsTyped)
{
    // Angle brackets become braces and double quotes become single ones, so braces and single
    // quotes typed as such need a backslash. An unquoted value gains quotes only where its text
    // calls for them: a blank or a "<" does, while "A-z_9!#" and the empty text stay bare.
    const struct {
        const char *Typed;
        bool Unquoted;
        const char *Written;
    } cases[] = {
        {"<b>Hello</b>", false, "{b}Hello{/b}"},
        {"say \"hi\"", false, "say 'hi'"},
        {"it's", false, "it\\'s"},
        {"a{b}c", false, "a\\{b\\}c"},
        {"two words", true, "\"two words\""},
        {"A-z_9!#", true, "A-z_9!#"},
        {"", true, ""},
        {"x<y", true, "\"x{y\""},
        {"\\\\ and \\\\\\\\", false, "\\\\ and \\\\\\\\"},
        {"\\n\\t\\s\\#", false, "\\n\\t\\s\\#"},
        {"a\r\nb", false, "a\r\nb"},
        {"\xee\x80\x80'\xee\x80\x80{", false, "\xee\x80\x80\\'\xee\x80\x80\\{"},
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.Typed);
        SCOPED_TRACE(c.Typed);
        const QString written = EscapeESIValue(typed, c.Unquoted);
        EXPECT_EQ(written, QString::fromUtf8(c.Written));
        QString inner = written;
        // Quotes added around an unquoted value are not part of its text, so they come off before
        // unescaping: "x{y" in quotes is read back as x{y and shows as x<y.
        if (c.Unquoted && inner.startsWith(u'"'))
            inner = inner.mid(1, inner.size() - 2);
        EXPECT_EQ(UnescapeESIValue(inner), typed);
    }
}

TEST(EsiValueEscapes, ValuesShowWithTheirEscapesResolved)
{
    // Only a backslash before a brace or a single quote is dropped. Before other characters, as in
    // \n or \x, and at the very end of the value, it stays.
    const std::pair<const char *, const char *> cases[] = {
        {"{b}Hello{/b}", "<b>Hello</b>"},
        {"say 'hi' \\'x\\'", "say \"hi\" 'x'"},
        {"\\{literal\\}", "{literal}"},
        // A backslash pair keeps what follows it from being an escape.
        {"\\\\'", "\\\\\""},
        {"\\\\{", "\\\\<"},
        {"\\n\\t\\s\\#\\x", "\\n\\t\\s\\#\\x"},
        {"end\\", "end\\"},
    };
    for (const auto &[value, shown] : cases)
        EXPECT_EQ(UnescapeESIValue(QString::fromUtf8(value)), QString::fromUtf8(shown)) << value;
}

// A lone backslash typed before a character the escapes change cannot come back
// as typed: "\{" is written "\\{", whose backslash pair then stands alone.
TEST(EsiValueEscapes, ALoneBackslashBeforeAnEscapedCharacterDoesNotComeBack)
{
    for (const char *typed : {"\\{", "\\}", "\\'", "\\\"", "\\<", "\\>"}) {
        const QString text = QString::fromLatin1(typed);
        // Typed \{ is written \\{ and read back as \\<, since the pair leaves the brace free to
        // turn into an angle bracket.
        EXPECT_NE(UnescapeESIValue(EscapeESIValue(text, false)), text) << typed;
    }
    EXPECT_EQ(EscapeESIValue(QStringLiteral("\\{"), false), QStringLiteral("\\\\{"));
}

class EsiValueEditor : public MainWindowFixture {
protected:
    // What the window showed and how it looked.
    QString shown;
    QString family;
    QString caption;
    bool toolWindow = false;
    QRect geometry;

    // Runs the window on the value; the answer types `typed` (null: nothing) and presses a button.
    bool edit(const QString &value, bool quoted, const char *typed, bool ok, QString &replacement,
              const std::function<void(TESIForm &)> &before = {})
    {
        // Has to exist before EditEsiValue is called, as that call returns only after the window
        // has closed.
        TModalAnswer<TESIForm> answer([&](TESIForm &form) {
            shown = form.Editor->Text();
            family = form.Editor->EditorFont().family();
            caption = form.windowTitle();
            // Qt::Tool is made of several bits, some shared with an ordinary dialog, so the masked
            // flags must equal it; a non-zero test would pass for any dialog.
            toolWindow = (form.windowFlags() & Qt::Tool) == Qt::Tool;
            // Runs after the text and font are recorded but before the geometry, so a move made
            // here shows up in the recorded geometry.
            if (before)
                before(form);
            geometry = form.geometry();
            // Null leaves the text alone, whereas an empty string would clear it.
            if (typed) {
                form.Editor->SelectAll();
                form.Editor->SetSelText(QString::fromUtf8(typed));
            }
            (ok ? form.Button1 : form.Button2)->click();
        });
        const bool changed = EditEsiValue(*form, value, quoted, replacement);
        // Guards the recorded fields: had the window not come up, they would still hold what an
        // earlier call left.
        EXPECT_EQ(answer.Count, 1);
        return changed;
    }
};

TEST_F(EsiValueEditor, ShowsTheValueResolvedAndGivesTheEditBackEscaped)
{
    QString replacement;
    EXPECT_TRUE(edit(QStringLiteral("{b}Hello{/b}"), true, "<b>Hello</b> \"you\"", true, replacement));
    EXPECT_EQ(shown, QStringLiteral("<b>Hello</b>"));
    EXPECT_EQ(replacement, QStringLiteral("{b}Hello{/b} 'you'"));
    EXPECT_EQ(caption, QStringLiteral("Edit escaped ESI string"));
    EXPECT_TRUE(toolWindow);
    EXPECT_EQ(family, ResolveFontFamily(QStringLiteral("Courier New")));

    // The blank makes the unquoted value need quotes, and they arrive as part of the replacement.
    EXPECT_TRUE(edit(QStringLiteral("plain"), false, "two words", true, replacement));
    EXPECT_EQ(replacement, QStringLiteral("\"two words\""));

    // Lines come and go with CR LF.
    EXPECT_TRUE(edit(QStringLiteral("a\r\nb"), true, "a\r\nb\r\nc", true, replacement));
    EXPECT_EQ(shown, QStringLiteral("a\r\nb"));
    EXPECT_EQ(replacement, QStringLiteral("a\r\nb\r\nc"));
}

TEST_F(EsiValueEditor, OkWithoutAChangeAndCancelGiveNothing)
{
    // A marker that must survive all three calls: without a change the output argument is not
    // written.
    QString replacement = QStringLiteral("untouched");
    EXPECT_FALSE(edit(QStringLiteral("{b}x{/b}"), true, nullptr, true, replacement));
    EXPECT_FALSE(edit(QStringLiteral("{b}x{/b}"), true, "<i>typed</i>", false, replacement));
    // Typed back to what it was.
    EXPECT_FALSE(edit(QStringLiteral("{b}x{/b}"), true, "<b>x</b>", true, replacement));
    EXPECT_EQ(replacement, QStringLiteral("untouched"));
}

TEST_F(EsiValueEditor, ReopensWhereItWasLastClosed)
{
    QString replacement;
    const QRect moved(60, 50, 420, 260);
    // Closed with Cancel, which must store the position just as "Ok" does.
    edit(QStringLiteral("x"), true, nullptr, false, replacement, [&](TESIForm &form) { form.setGeometry(moved); });
    EXPECT_EQ(form->Ini->ReadInteger(QStringLiteral("ESIFormPos"), QStringLiteral("Width"), 0), 420);
    // Nothing moves the window this time, so the recorded geometry is what it restored by itself.
    edit(QStringLiteral("x"), true, nullptr, true, replacement);
    EXPECT_EQ(geometry.size(), moved.size());
    EXPECT_EQ(geometry.topLeft(), moved.topLeft());
}

// The window's monospace font is its own: the HTML scheme, which every HTML tab
// shares and the settings file keeps, holds the user's font through open and Cancel.
TEST_F(EsiValueEditor, ItsFontLeavesTheHtmlFontAlone)
{
    // Command 214 reaches the window through this service, so it must be installed before the
    // command runs.
    form->SetServices(std::make_unique<TEsiAids>(*form), nullptr);
    TSyntaxEditor *tab = page("<esi var name=\"{b}a{/b}\">\r\n");
    ASSERT_TRUE(tab);
    // A font unlike the window's own, so that a change leaking into the shared scheme would show.
    tab->SetEditorFont(QFont(QStringLiteral("DejaVu Serif"), 14));
    // A reference to the live settings, while the family and size below are copies; the checks at
    // the end compare the two.
    const TSM_Settings &html = form->HTMLParser.Scheme().Settings();
    const QString family = html.FontName;
    const int size = html.FontSize;
    const int rows = tab->LineHeight();
    QString shownFamily;
    // Offset 17 lies inside the value, which starts at 15.
    tab->SetSelStart(17);
    TModalAnswer<TESIForm> cancel([&](TESIForm &f) {
        shownFamily = f.Editor->font().family();
        f.Button2->click();
    });
    form->ExecuteCommand(214);
    EXPECT_EQ(cancel.Count, 1);
    EXPECT_EQ(shownFamily, ResolveFontFamily(QStringLiteral("Courier New")));
    EXPECT_EQ(html.FontName, family);
    EXPECT_EQ(html.FontSize, size);
    EXPECT_EQ(tab->font().family(), family);
    EXPECT_EQ(tab->LineHeight(), rows);
}

// The control takes every key, so the window closes on Escape through its own
// filter: as Cancel, the typing dropped.
TEST_F(EsiValueEditor, EscapeInTheEditorClosesAsCancel)
{
    QString replacement = QStringLiteral("untouched");
    bool closed = false;
    TModalAnswer<TESIForm> answer([&](TESIForm &f) {
        f.Editor->setFocus();
        QTest::keyClicks(f.Editor, QStringLiteral("typed"));
        QTest::keyClick(f.Editor, Qt::Key_Escape);
        closed = !f.isVisible();
        // If Escape did not close the window, Cancel does, so the test fails on the flag and does
        // not hang in the modal call.
        if (!closed)
            f.Button2->click();
    });
    EXPECT_FALSE(EditEsiValue(*form, QStringLiteral("x"), true, replacement));
    EXPECT_EQ(answer.Count, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(replacement, QStringLiteral("untouched"));
}

// Ctrl+A typed into the editor selects the whole value, whatever the key map says.
TEST_F(EsiValueEditor, CtrlASelectsTheWholeValue)
{
    QString replacement, selected;
    TModalAnswer<TESIForm> answer([&](TESIForm &f) {
        f.Editor->setFocus();
        // Starts with a bare caret inside the first line, so the selection read below can only
        // come from the key press.
        f.Editor->SetSelStart(2);
        QTest::keyClick(f.Editor, Qt::Key_A, Qt::ControlModifier);
        selected = f.Editor->GetSelText();
        // Typing over the selection shows that it covered both lines: only "new" is left to give
        // back.
        QTest::keyClicks(f.Editor, QStringLiteral("new"));
        f.Button1->click();
    });
    EXPECT_TRUE(EditEsiValue(*form, QStringLiteral("one\r\ntwo"), true, replacement));
    EXPECT_EQ(answer.Count, 1);
    EXPECT_EQ(selected, QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(replacement, QStringLiteral("new"));
}

// Command 214 from the window: "Ok" untouched leaves the document and its undo
// as they were; an edit goes in escaped as one undo step.
TEST_F(EsiValueEditor, TheCommandPutsTheEditBackIntoTheDocument)
{
    form->SetServices(std::make_unique<TEsiAids>(*form), nullptr);
    TSyntaxEditor *editor = page("<esi var name=\"{b}a{/b}\">\r\n");
    ASSERT_TRUE(editor);
    const QString original = editor->Core().Text();
    {
        // The inner block ends the first answer's life before the second is set up for the same
        // kind of window.
        editor->SetSelStart(17);
        TModalAnswer<TESIForm> untouched([](TESIForm &f) { f.Button1->click(); });
        form->ExecuteCommand(214);
        EXPECT_EQ(untouched.Count, 1);
        EXPECT_EQ(editor->Core().Text(), original);
        EXPECT_FALSE(editor->Core().CanUndo());
    }
    editor->SetSelStart(17);
    TModalAnswer<TESIForm> typing([](TESIForm &f) {
        f.Editor->SelectAll();
        // Covers three rules at once: the brackets become braces, the attribute's double quotes
        // become single ones, and the apostrophe gains a backslash.
        f.Editor->SetSelText(QStringLiteral("<i class=\"c\">it's</i>"));
        f.Button1->click();
    });
    form->ExecuteCommand(214);
    EXPECT_EQ(typing.Count, 1);
    EXPECT_EQ(editor->Core().Text().toStdString(),
              QString(original).replace(QStringLiteral("{b}a{/b}"), QStringLiteral("{i class='c'}it\\'s{/i}")).toStdString());
    // A single undo must bring back the whole original, so the replacement may not be split into a
    // deletion and an insertion.
    editor->Core().Undo();
    EXPECT_EQ(editor->Core().Text(), original);
}

} // namespace
