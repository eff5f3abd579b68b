/*
 * Tests how the ESI attribute value around the caret is found and how command 214 replaces it. The
 * first test gives short tags straight to FindEsiValue; the others open a page in the main form,
 * with a TEsiAids installed as its service. For the edit test, answerEdits puts a lambda on the
 * OnEditEsiValue hook, which logs the value it is handed and answers from the fixture's fields.
 * That hook has to be set before the command runs.
 */
#include "../../shell/main_form_fixture.h"
#include "aids/esi/esi_value_spot.h"
#include "aids/esi/esi_aids.h"

#include <QAction>

using namespace orv;
using namespace orv::testing;

// GoogleTest finds this by the argument's namespace, so it has to stay in the global one, beside
// QString, and not move into the unnamed namespace below.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TEST(EsiValueSpot, QuotedAndUnquotedValuesAroundTheCaret)
{
    struct Case {
        const char *Name;
        const char *Tag;
        int Caret; // within the tag, which starts at 100
        bool Found;
        int Start;
        const char *Value;
        bool Quoted;
    };
    // In the first tag the opening quote is at offset 14 and the value at 15, so Start is 115. A
    // caret at 14, just before the quote, still counts as in the value; one at 19 in the "abc"
    // tag, just past the closing quote, does not.
    const Case cases[] = {
        {"quoted", "<esi var name=\"a{b}c\">", 17, true, 115, "a{b}c", true},
        {"quoted, at its start", "<esi var name=\"a{b}c\">", 15, true, 115, "a{b}c", true},
        {"quoted, empty", "<esi var name=\"\">", 15, true, 115, "", true},
        {"quoted over lines", "<esi var name=\"a\rb\">", 16, true, 115, "a\rb", true},
        {"unquoted", "<esi var name=abc x=1>", 15, true, 114, "abc", false},
        {"unquoted, last", "<ESI var name=abc>", 17, true, 114, "abc", false},
        {"before an opening quote", "<esi var name=\"abc\">", 14, true, 115, "abc", true},
        {"after a closing quote", "<esi var name=\"abc\">", 19, false, 0, "", false},
        {"on the element name", "<esi var name=\"abc\">", 3, false, 0, "", false},
        {"on an attribute name", "<esi var name=\"abc\">", 10, false, 0, "", false},
        {"no blank before the value", "<esi=\"abc\">", 7, false, 0, "", false},
        {"not an ESI element", "<p class=\"abc\">", 11, false, 0, "", false},
        {"an earlier tag's end", "<b><esi var name=\"abc\">", 20, true, 118, "abc", true},
        {"a tag that ended", "<esi var name=\"abc\">x", 21, false, 0, "", false},
        {"quote never closed", "<esi var name=\"abc", 16, false, 0, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The tag is passed as text that begins at position 100, so the caret and the Start that
        // comes back are both counted from there.
        const std::optional<TEsiValueSpot> spot = FindEsiValue(QString::fromUtf8(c.Tag), 100, 100 + c.Caret);
        ASSERT_EQ(spot.has_value(), c.Found);
        if (!spot)
            continue;
        EXPECT_EQ(spot->Start, c.Start);
        EXPECT_EQ(spot->Value, QString::fromUtf8(c.Value));
        EXPECT_EQ(spot->Quoted, c.Quoted);
    }
}

class EsiStringEdit : public MainWindowFixture {
protected:
    // Owned by the form once SetUp has handed it over; this pointer only borrows it.
    TEsiAids *aids = nullptr;
    QStringList edits;
    QString replacement;
    bool accept = true;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto a = std::make_unique<TEsiAids>(*form);
        aids = a.get();
        form->SetServices(std::move(a), nullptr);
    }

    TSyntaxEditor *page(const QByteArray &bytes)
    {
        TEditorEntry *entry = open(put(QStringLiteral("page.htm"), bytes));
        // EXPECT and not ASSERT, as ASSERT returns without a value; callers must check for null
        // themselves.
        EXPECT_TRUE(entry);
        if (!entry)
            return nullptr;
        const TTextStore &store = entry->Memo->Store();
        // Waits up to ten seconds for the last row to have its styles, so that a test starts on a
        // page styled to its end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        return entry->Memo;
    }
    void answerEdits()
    {
        // Reads the fields when called, so a test can change them between commands. The
        // replacement is written even when accept is false: the return value alone must decide.
        aids->OnEditEsiValue = [this](const QString &value, bool quoted, QString &out) {
            edits << value + (quoted ? QStringLiteral(" quoted") : QStringLiteral(" unquoted"));
            out = replacement;
            return accept;
        };
    }
};

const QByteArray kEsiPage = "<p class=\"x\">t</p>\r\n<esi var name=\"{b}a\r\nb{/b}\" value=plain>\r\n";

TEST_F(EsiStringEdit, CheckOnlyTellsWhetherTheCaretStandsInAValue)
{
    TSyntaxEditor *editor = page(kEsiPage);
    ASSERT_TRUE(editor);
    const std::pair<const char *, bool> cases[] = {
        {"{b}a", true}, {"value=pl", true}, {"<esi v", false}, {"<es", false}, {"class=\"", false}, {"t<", false},
    };
    for (const auto &[before, inValue] : cases) {
        // Puts the caret right after the first match; strlen fits as a character count because
        // these strings are ASCII.
        const qint64 at = editor->Store().Text().indexOf(QString::fromUtf8(before)) + qint64(strlen(before));
        editor->SetSelStart(at);
        EXPECT_EQ(form->Aids().startesistringedit(true), inValue) << before;
        form->EPopupPopup();
        EXPECT_EQ(form->EditEscapedEsi1->isVisible(), inValue) << before;
        // Only looking changes nothing.
        EXPECT_EQ(editor->Core().SelCaret(), at);
    }
    EXPECT_FALSE(editor->Core().CanUndo());
}

// The value editor gets the value with its line ends; what it gives back takes
// the value's place as one undo step.
TEST_F(EsiStringEdit, AnEditReplacesTheValueAsOneUndoStep)
{
    TSyntaxEditor *editor = page(kEsiPage);
    ASSERT_TRUE(editor);
    const QString original = editor->Store().Text();
    answerEdits();
    replacement = QStringLiteral("{i}new{/i}");
    editor->SetSelStart(original.indexOf(QStringLiteral("a\rb")));
    form->ExecuteCommand(214);
    // The store holds this line end as a lone CR, but the hook receives CR LF.
    EXPECT_EQ(edits, QStringList{QStringLiteral("{b}a\r\nb{/b} quoted")});
    EXPECT_EQ(editor->Store().Text(), QString(original).replace(QStringLiteral("{b}a\rb{/b}"), replacement));
    editor->Core().Undo();
    EXPECT_EQ(editor->Store().Text(), original);

    // The replacement brings its own quotes: it goes in as given over the five characters of the
    // unquoted value.
    replacement = QStringLiteral("\"two words\"");
    editor->SetSelStart(original.indexOf(QStringLiteral("plain")) + 2);
    form->ExecuteCommand(214);
    EXPECT_EQ(edits.last(), QStringLiteral("plain unquoted"));
    EXPECT_TRUE(editor->Store().Text().contains(QStringLiteral("value=\"two words\">")));
    editor->Core().Undo();
    EXPECT_EQ(editor->Store().Text(), original);

    // Cancelled, or outside a value: nothing changes and nothing is logged.
    accept = false;
    editor->SetSelStart(original.indexOf(QStringLiteral("plain")) + 2);
    form->ExecuteCommand(214);
    editor->SetSelStart(2);
    // Accepting again, so a hook wrongly called for the caret in the p tag would change the text.
    accept = true;
    form->ExecuteCommand(214);
    // Two edits and the cancelled one; outside a value the hook is not called.
    EXPECT_EQ(edits.size(), 3);
    EXPECT_EQ(editor->Store().Text(), original);
    EXPECT_FALSE(editor->Core().CanUndo());
}

} // namespace
