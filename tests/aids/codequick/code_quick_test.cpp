/*
 * Checks Code Quick from the text to the popup: what AnalyseTagText reads out of the tag before
 * the caret, what BuildCodeQuickList lists and selects for it, and where the popup goes on the
 * screen. A request's tag, attribute, value and kind are the arguments of the list builder; its
 * entries are then read from List() and the selected row from CQForm().CQ. The list outlives a
 * call, so within a test the order of the requests decides whether one is rebuilt or kept.
 * Settings reach the code through the fake context's ini file, and a changed tag mask is followed
 * by a new Load().
 */
#include "../../shell/fake_shell_context.h"
#include "aids/codequick/code_quick.h"
#include "aids/codequick/code_quick_aids.h"
#include "aids/codequick/cq_form.h"
#include "aids/tagdb/tag_database.h"
#include "platform/virtual_list_box.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

using namespace orv;
using namespace orv::testing;

namespace {

// The tag text as the editor gives it, "|" the caret; the tag starts at 3 so
// offsets are not mistaken for positions in the text.
TEST(CodeQuickAnalysis, TheTextBeforeTheCaretPicksTheList)
{
    using S = TCodeQuickStep;
    struct Case {
        const char *text;
        S step;
        // Compared only for Build; the empty strings in the Keep and Reset rows are fillers.
        const char *tag, *attribute, *value, *kind;
    } const cases[] = {
        {"<ta|", S::Build, "ta", "", "", "tag"},
        {"<|", S::Build, "", "", "", "tag"},
        {"</ta|", S::Build, "ta", "", "", "tag"},
        {"</table |>", S::Keep, "", "", "", ""},
        {"<table |>", S::Build, "table", "", "", "attribute"},
        {"<table bo|>", S::Build, "table", "bo", "", "attribute"},
        {"<table bo|", S::Reset, "", "", "", ""}, // nothing after the caret to end the word
        {"<td align=|>", S::Build, "td", "align", "", "value"},
        {"<td align=\"le|\">", S::Build, "td", "align", "le", "value"},
        {"<td align=le|>", S::Build, "td", "align", "le", "value"},
        {"<img alt=\"a b|\">", S::Build, "img", "alt", "a b", "value"},
        {"<td align=\"left\"|>", S::Reset, "", "", "", ""},
        {"<td align=\"left\" |>", S::Build, "td", "", "", "attribute"},
        {"<b>text|", S::Reset, "", "", "", ""},
        {"text|", S::Reset, "", "", "", ""},
        {"|", S::Reset, "", "", "", ""},
        {"<td \"x|\">", S::Reset, "", "", "", ""}, // a quote without "="
        {"<td align=left x|y>", S::Reset, "", "", "", ""},
        // Line ends and TABs end a tag name as blanks do.
        {"<img\rsrc=|>", S::Build, "img", "src", "", "value"},
        {"<a\thref=|>", S::Build, "a", "href", "", "value"},
        {"<img\r|>", S::Build, "img", "", "", "attribute"},
        {"<p\nclass=x|\r", S::Build, "p", "class", "x", "value"},
    };
    const qint64 start = 3;
    for (const Case &c : cases) {
        QString text = QString::fromLatin1(c.text);
        // The index is taken before the marker goes, so it then points at the character after the
        // caret. In "<td align=le|>" it is 12, the place of ">", and the call gets 3 and 15.
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        const TCodeQuickRequest r = AnalyseTagText(text, start, start + caret);
        EXPECT_EQ(r.Step, c.step) << c.text;
        if (c.step != S::Build)
            continue;
        EXPECT_EQ(r.Tag, QLatin1String(c.tag)) << c.text;
        EXPECT_EQ(r.Attribute, QLatin1String(c.attribute)) << c.text;
        EXPECT_EQ(r.Value, QLatin1String(c.value)) << c.text;
        EXPECT_EQ(r.Kind, QLatin1String(c.kind)) << c.text;
    }
}

// Code Quick on the shipped tag data, without a window or a document.
class CodeQuickListTest : public ::testing::Test {
protected:
    // Declared in order of dependence: members are destroyed in reverse, so the aids go before the
    // database and the context they were built on.
    TFakeShellContext context;
    TTagDatabase db{context};
    std::unique_ptr<TCodeQuickAids> cq;

    void SetUp() override
    {
        // QFile::copy makes no folders, so the target has to exist first. The names are appended
        // without a separator, which means ConfigDir() must end in one.
        QDir().mkpath(context.ConfigDir() + QStringLiteral("tags"));
        for (const char *name : {"tag.dat", "tagonly.dat"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BUILT_TAG_FOLDER "/") + QLatin1String(name),
                                    context.ConfigDir() + QStringLiteral("tags/") + QLatin1String(name)));
        // The aids exist before the load, as a load also resets their list. The load itself has to
        // wait for the copied files.
        cq = std::make_unique<TCodeQuickAids>(context, db);
        db.Load();
    }
    QString selectedName()
    {
        // The popup's row number is used directly as an index into CQItems, so both must keep the
        // same order. Without a selected row the result is a null string, which compares equal to
        // the "" in the tables.
        const int row = cq->CQForm().CQ->ItemIndex();
        return row < 0 ? QString() : db.GetTagInfo(cq->List().CQItems[row].Text, QStringLiteral("name"));
    }
};

// A tag typed whole is already what the list would offer: the popup stays away.
TEST_F(CodeQuickListTest, ATagTypedInFullSelectsItselfAndStaysHidden)
{
    // A whole name wins over a longer one: "th" selects itself although "thead" is in the list
    // too. "ta" is only a beginning and selects "table". "zz" selects nothing, yet the result is
    // false, so that result does not tell whether a row was found.
    struct Case {
        const char *typed, *selected;
        bool nothingToShow;
    } const cases[] = {
        {"b", "b", true},      {"li", "li", true},       {"col", "col", true},   {"th", "th", true},
        {"TH", "th", true},    {"ta", "table", false},   {"bas", "base", false}, {"", "", false},
        {"zz", "", false},     {"thea", "thead", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cq->BuildCodeQuickList(QLatin1String(c.typed), {}, {}, QStringLiteral("tag")), c.nothingToShow)
            << c.typed;
        EXPECT_EQ(selectedName(), QLatin1String(c.selected)) << c.typed;
        // Holds for the false results too: building the list does not by itself show the popup.
        EXPECT_FALSE(cq->CQFormVisible());
    }
    EXPECT_EQ(cq->List().CQMode, QStringLiteral("tag"));
}

// The key of the list: the tag list lives while the name grows, attributes
// stay for one tag, values for one attribute name in any tag.
TEST_F(CodeQuickListTest, ListsAreRebuiltOnlyWhenTheirKeyChanges)
{
    // Returns the number of entries after the request, which is how the steps below tell a kept
    // list from a rebuilt one; the builder's own result is dropped.
    const auto build = [&](const char *tag, const char *attribute, const char *value, const char *kind) {
        cq->BuildCodeQuickList(QLatin1String(tag), QLatin1String(attribute), QLatin1String(value),
                               QLatin1String(kind));
        return cq->List().CQItems.size();
    };
    const qsizetype tags = build("t", "", "", "tag");
    EXPECT_GT(tags, 50);
    // A marker entry shows whether the next step rebuilt.
    cq->List().Add(QStringLiteral("~marker"));
    // One more than before means the marker survived and the list was kept; a rebuild would give
    // the plain count again. The longer name moves only the selection, it does not shorten the
    // list.
    EXPECT_EQ(build("ta", "", "", "tag"), tags + 1);
    const qsizetype attributes = build("table", "", "", "attribute");
    EXPECT_NE(attributes, tags + 1);
    EXPECT_EQ(cq->List().CQTagName, QStringLiteral("table"));
    cq->List().Add(QStringLiteral("~marker"));
    // The tag is compared without regard to case, so "TABLE" keeps the list of "table", marker
    // included.
    EXPECT_EQ(build("TABLE", "bo", "", "attribute"), attributes + 1);
    EXPECT_EQ(selectedName(), QStringLiteral("border="));
    EXPECT_NE(build("td", "", "", "attribute"), attributes + 1);

    const qsizetype values = build("td", "align", "", "value");
    EXPECT_GT(values, 0);
    cq->List().Add(QStringLiteral("~marker"));
    // Both the other tag and the capitals in "ALIGN" leave the value list as it is, since its key
    // is the attribute name alone, in any case.
    EXPECT_EQ(build("th", "ALIGN", "ce", "value"), values + 1);
    EXPECT_EQ(selectedName(), QStringLiteral("center"));
    EXPECT_EQ(cq->List().CQAttrName, QStringLiteral("align"));
    // The tag name follows the latest request even though the list made for "td" was kept.
    EXPECT_EQ(cq->List().CQTagName, QStringLiteral("th"));

    // A reset empties the key, so the same request builds again.
    cq->ResetCodeQuick();
    EXPECT_TRUE(cq->List().CQTagName.isEmpty());
    // The marker is gone, so the count is back to that of a fresh list.
    EXPECT_EQ(build("th", "align", "", "value"), values);
}

// Hint entries are kept out of the rows and appear in the popup's label instead. A request that
// finds nothing returns true and leaves an empty list.
TEST_F(CodeQuickListTest, AttributeListsCarryTheTagsHintsAndUnknownNamesShowNothing)
{
    EXPECT_FALSE(cq->BuildCodeQuickList(QStringLiteral("table"), {}, {}, QStringLiteral("attribute")));
    EXPECT_GT(cq->List().CQItems.size(), 5);
    for (const TCodeQuickEntry &entry : cq->List().CQItems)
        EXPECT_FALSE(entry.Text.startsWith(QLatin1String("!HINT"))) << entry.Text.toStdString();
    // With no attribute typed no row is selected, but the list is still worth showing, hence the
    // false above.
    EXPECT_EQ(cq->CQForm().CQ->ItemIndex(), -1);
    EXPECT_EQ(cq->CQForm().CQHint->text(), cq->List().HintText());

    // Not in the database: nothing listed, the popup hidden, no message.
    for (const char *tag : {"nosuchtag", "tab"}) {
        // "tab" is the beginning of "table", but attributes need the whole tag name.
        EXPECT_TRUE(cq->BuildCodeQuickList(QLatin1String(tag), {}, {}, QStringLiteral("attribute"))) << tag;
        EXPECT_TRUE(cq->List().CQItems.isEmpty());
    }
    EXPECT_TRUE(cq->BuildCodeQuickList(QStringLiteral("table"), QStringLiteral("nosuch"), {}, QStringLiteral("value")));
    EXPECT_TRUE(context.Dialogs.isEmpty());
}

TEST(CodeQuickHints, JoinedWithOrAndTwoTextsNeverShow)
{
    TFakeShellContext context;
    TTagDatabase db(context);
    TCodeQuickList list(db);
    // The suppressed texts drop out before the joining, so no stray " OR " is left where they
    // stood.
    list.Hints = {QStringLiteral("one"), QStringLiteral("Done"), QStringLiteral("two"), QStringLiteral("Fertig")};
    EXPECT_EQ(list.HintText(), QStringLiteral("one OR two"));
    list.Hints = {QStringLiteral("Done")};
    EXPECT_TRUE(list.HintText().isEmpty());
    EXPECT_TRUE(IsSuppressedHint(QStringLiteral("Fertig")));
    // The comparison is case-sensitive: "done" is an ordinary hint.
    EXPECT_FALSE(IsSuppressedHint(QStringLiteral("done")));
}

// Recent colours, images and links: the typed value gets the entries' prefix.
TEST_F(CodeQuickListTest, ValueListsOfferTheRecentEntriesUnderTheirPrefix)
{
    TIniFile &ini = context.Ini();
    // The number of entries to read; entry n has its colour under "c" and its name under "cn" with
    // n appended.
    ini.WriteInteger(QStringLiteral("LastColors"), QStringLiteral("num"), 3);
    const char *const colours[][2] = {{"clRed", "Red"}, {"$00FF0000", "Blue"}, {"nonsense", "Broken"}};
    for (int n = 1; n <= 3; ++n) {
        ini.WriteString(QStringLiteral("LastColors"), QStringLiteral("c%1").arg(n), QLatin1String(colours[n - 1][0]));
        ini.WriteString(QStringLiteral("LastColors"), QStringLiteral("cn%1").arg(n), QLatin1String(colours[n - 1][1]));
    }
    EXPECT_FALSE(cq->BuildCodeQuickList(QStringLiteral("table"), QStringLiteral("bgcolor"), QStringLiteral("bl"),
                                        QStringLiteral("value")));
    QStringList texts;
    for (const TCodeQuickEntry &entry : cq->List().CQItems)
        texts << entry.Text;
    // "Broken" is missing because its colour cannot be read. The rest come sorted by name, not in
    // the order stored.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("!COLORBlue"), QStringLiteral("!COLORRed")}));
    // "bl" is looked up as "!COLORbl" and finds "!COLORBlue" whatever the case.
    EXPECT_EQ(cq->CQForm().CQ->ItemIndex(), 0);
    EXPECT_EQ(cq->List().RowText(0), QStringLiteral("Blue"));
    // Red sits in the lowest byte, just as $00FF0000 above is blue.
    EXPECT_EQ(cq->List().CQItems[1].Object.toInt(), 0x0000FF);

    // Typing on for the same attribute keeps the list and finds "Red".
    EXPECT_TRUE(cq->BuildCodeQuickList(QStringLiteral("td"), QStringLiteral("bgcolor"), QStringLiteral("red"),
                                       QStringLiteral("value")));
    EXPECT_EQ(cq->CQForm().CQ->ItemIndex(), 1);

    // Without recent colours the list is empty and the popup hides.
    ini.WriteInteger(QStringLiteral("LastColors"), QStringLiteral("num"), 0);
    // Needed because the attribute is still "bgcolor": without the reset the old list would be
    // kept and the new count not noticed.
    cq->ResetCodeQuick();
    EXPECT_TRUE(cq->BuildCodeQuickList(QStringLiteral("table"), QStringLiteral("bgcolor"), {}, QStringLiteral("value")));
}

// What is typed, through the analysis and the list, on the shipped data: the
// current standard's elements, attributes and values, narrowed by the tag set.
TEST_F(CodeQuickListTest, TheListsOfferTheCurrentStandardWithinTheTagSet)
{
    struct Case {
        const char *typed;
        // Written to TagMask. In these rows 0 holds nothing back, 8 removes "font", "center" and
        // "align=", and 1 removes "font" as well as "section", "role=" and the "email" type.
        int mask;
        // Samples, not whole lists. Attribute names carry their "=", as GetTagInfo returns them;
        // tags and values stand bare.
        QStringList offered, notOffered;
    };
    const Case cases[] = {
        {"<se|", 0, {"section", "select", "search"}, {}},
        {"<input type=|>", 0, {"email", "date", "range", "text"}, {}},
        {"<div |>", 0,
         {"role=", "aria-label=", "aria-hidden=", "id=", "class=", "style=", "title=", "lang=", "dir=", "hidden=",
          "tabindex=", "accesskey=", "translate=", "onclick=", "oninput=", "align="},
         {}},
        {"<div role=|>", 0, {"button", "navigation", "dialog"}, {}},
        {"<f|", 0, {"footer", "form", "font", "frame", "frameset"}, {}},
        {"<se|", 8, {"section", "select", "search"}, {}},
        {"<f|", 8, {"footer", "form", "figure", "fieldset"}, {"font", "frame", "frameset"}},
        {"<ce|", 8, {}, {"center"}},
        {"<div |>", 8, {"role=", "aria-label=", "id=", "hidden="}, {"align="}},
        {"<se|", 1, {"select"}, {"section", "search"}},
        {"<f|", 1, {"form", "fieldset"}, {"font", "footer", "figure"}},
        {"<div |>", 1, {"id=", "class=", "onclick="}, {"role=", "aria-label=", "hidden="}},
        {"<input type=|>", 1, {"text", "password"}, {"email", "date", "range"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " mask " + std::to_string(c.mask));
        context.Ini().WriteInteger(QStringLiteral("General"), QStringLiteral("TagMask"), c.mask);
        // Applies the mask just written, and also drops the previous row's list, which might
        // otherwise be kept for a request with the same key.
        db.Load();
        QString text = QString::fromLatin1(c.typed);
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        const TCodeQuickRequest r = AnalyseTagText(text, 0, caret);
        ASSERT_EQ(r.Step, TCodeQuickStep::Build);
        cq->BuildCodeQuickList(r.Tag, r.Attribute, r.Value, r.Kind);
        QStringList names;
        for (const TCodeQuickEntry &entry : cq->List().CQItems)
            names << db.GetTagInfo(entry.Text, QStringLiteral("name"));
        for (const QString &name : c.offered)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        for (const QString &name : c.notOffered)
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
    }
}

// A new database drops the list made from the old one.
TEST_F(CodeQuickListTest, LoadingTheDatabaseResetsTheList)
{
    cq->BuildCodeQuickList(QStringLiteral("ta"), {}, {}, QStringLiteral("tag"));
    // Without entries here the checks after the load would pass without proving anything.
    ASSERT_FALSE(cq->List().CQItems.isEmpty());
    db.Load();
    EXPECT_TRUE(cq->List().CQItems.isEmpty());
    EXPECT_TRUE(cq->List().CQTagName.isEmpty());
    // The popup's own rows have to go along with the list, since row numbers index its entries.
    EXPECT_EQ(cq->CQForm().CQ->ItemCount(), 0);
}

} // namespace

namespace {

TEST(CodeQuickPlacement, NearTheRightOrBottomEdgeThePopupMovesLeftOrAbove)
{
    // The left edge is not 0, so the limit is 100 + 800 = 900 and a width taken for an edge would
    // show. A popup 255 wide then starts at 645 at most.
    const QRect screen(100, 0, 800, 600);
    struct Case {
        QPoint below;
        QPoint expected;
    } const cases[] = {
        {{300, 200}, {300, 200}},      // room enough
        {{700, 200}, {645, 200}},      // ends at the right edge
        {{300, 550}, {300, 550 - 135}}, // opens above the caret
        {{890, 590}, {645, 590 - 135}},
        {{645, 495}, {645, 495}}, // just fits both ways
    };
    // The popup is 255 by 105. From 550 it would end at 655, below 600, so it opens 135 higher, at
    // 415: its height and 30 more. From 495 it ends at exactly 600 and stays.
    for (const Case &c : cases)
        EXPECT_EQ(CodeQuickPopupPosition(c.below, 255, 105, screen), c.expected) << c.below.x() << "," << c.below.y();
}

} // namespace
