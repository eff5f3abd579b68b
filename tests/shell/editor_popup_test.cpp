// The editor pop-up as it opens over the tag at the caret, on the real window
// with the plug-in table a first start writes.
#include "fake_services.h"
#include "main_form_fixture.h"

#include <QAction>
#include <QMenu>

using namespace orv;
using namespace orv::testing;

namespace {

class EditorPopup : public MainWindowFixture {
protected:
    QStringList log;
    FakeAids *aids = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        auto a = std::make_unique<FakeAids>(log);
        aids = a.get();
        aids->KnownTags = {QStringLiteral("a"), QStringLiteral("link")};
        form->SetServices(std::move(a), nullptr);
    }
    TSyntaxEditor *page(const QByteArray &bytes)
    {
        TEditorEntry *entry = open(put(QStringLiteral("page.htm"), bytes));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        const TTextStore &store = entry->Memo->Store();
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        return entry->Memo.data();
    }
    QAction *item(int command) const
    {
        for (QAction *a : form->EPopup->actions())
            if (TMainForm::MenuItemTag(a) == command)
                return a;
        return nullptr;
    }
    void popup() { emit form->EPopup->aboutToShow(); }
};

TEST_F(EditorPopup, TagItemsFollowTheTagAtTheCaret)
{
    struct Case {
        const char *text;
        qint64 caret;
        bool strip, editTag;
        int expert; // 0: hidden
        const char *expertCaption;
        int style; // 0: hidden
    };
    const Case cases[] = {
        {"<a href=\"x.htm\">x</a>", 3, true, true, 5003, "E&xpertEdit link tag", 657},
        {"<A NAME=\"top\">x</a>", 3, true, true, 5004, "E&xpertEdit anchor tag", 657},
        // Attributes that start on the next line or after a tab still belong to the tag.
        {"<a\rhref=\"x.htm\">x</a>", 2, true, true, 5003, "E&xpertEdit link tag", 657},
        {"<a\rname=\"top\">x</a>", 2, true, true, 5004, "E&xpertEdit anchor tag", 657},
        {"<a\thref=\"mailto:me@x.org\">x</a>", 2, true, true, 5006, "E&xpertEdit E-mail link tag", 657},
        {"<img src=\"p.gif\">", 3, true, false, 5005, "E&xpertEdit image tag", 657},
        {"<p class=\"x\">x</p>", 2, true, false, 0, "", 657},
        {"<link rel=\"stylesheet\" href=\"s.css\">", 3, true, true, 0, "", 658},
        {"<LINK REL=stylesheet href=\"s.css\">", 3, true, true, 0, "", 658},
        // A link that names no style sheet offers neither style nor the tag's other items.
        {"<link href=\"s.css\">", 3, true, false, 0, "", 0},
        // A closing tag can be stripped, nothing more.
        {"<a href=\"x\">x</a>", 15, true, false, 0, "", 0},
        // No tag at the caret.
        {"plain text", 3, false, false, 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TSyntaxEditor *editor = page(c.text);
        ASSERT_TRUE(editor);
        editor->SetSelStart(c.caret);
        popup();
        EXPECT_EQ(item(30)->isEnabled(), c.strip);
        EXPECT_EQ(item(200)->isEnabled(), c.editTag);
        EXPECT_EQ(form->Expert1->isVisible(), c.expert != 0);
        if (c.expert) {
            EXPECT_EQ(form->Expert1->data().toInt(), c.expert);
            EXPECT_EQ(form->Expert1->text(), QString::fromLatin1(c.expertCaption));
        } else {
            EXPECT_EQ(form->Expert1->data().toInt(), 0);
        }
        EXPECT_EQ(form->EditstyleinTopStyle1->isVisible(), c.style != 0);
        if (c.style) {
            EXPECT_EQ(form->EditstyleinTopStyle1->data().toInt(), c.style);
            EXPECT_EQ(form->EditstyleinTopStyle1->text(),
                      c.style == 658 ? QStringLiteral("Edit linked stylesheet in TopStyle...")
                                     : QStringLiteral("Edit style in TopStyle..."));
        }
        // The caret stays where the user left it.
        EXPECT_EQ(editor->SelLength(), 0);
        EXPECT_EQ(editor->Core().SelCaret(), c.caret);
        form->CloseTab(form->TabIndex(), mrNo, true, false, false);
    }
}

TEST_F(EditorPopup, EditItemsFollowTheSelectionWhichComesBack)
{
    TSyntaxEditor *editor = page("<b>one</b> <i>two</i>");
    ASSERT_TRUE(editor);
    editor->SetSelStart(1);
    popup();
    for (int command : {22, 24, 25})
        EXPECT_FALSE(item(command)->isEnabled()) << command;
    EXPECT_TRUE(item(30)->isEnabled());
    const int hidden = aids->HideCount;

    // A selection over two tags offers no tag items; caret and anchor come back as they were.
    editor->SetSelection(20, 2);
    editor->ReadOnly = true;
    popup();
    EXPECT_GT(aids->HideCount, hidden);
    for (int command : {22, 24, 25})
        EXPECT_TRUE(item(command)->isEnabled()) << command;
    EXPECT_FALSE(item(30)->isEnabled());
    EXPECT_FALSE(form->Expert1->isVisible());
    EXPECT_TRUE(item(29)->isChecked());
    EXPECT_EQ(item(40)->isChecked(), editor->WordWrap());
    EXPECT_EQ(editor->Core().SelAnchor(), 20);
    EXPECT_EQ(editor->Core().SelCaret(), 2);
    editor->ReadOnly = false;

    // The escaped ESI item asks the aids whether the caret stands in one.
    EXPECT_FALSE(form->EditEscapedEsi1->isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("LoadTagDefinition b 1")));
}

} // namespace
