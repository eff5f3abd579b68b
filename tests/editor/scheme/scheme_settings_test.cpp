/*
 * Tests the settings object of the editor through its public calls and through its stream form.
 * One helper gives a settings object a value in each item of the record, another builds the
 * expected bytes by hand, so the layout is checked against an independent description and not
 * against the writer itself. Much of the rest compares whole streams: equal bytes stand for equal
 * settings after a reset, a copy, a refused call or a read. The remaining tests cover keyword
 * tables and their trie, hotspots, index limits, attached editors that must be repainted, and
 * streams that end early.
 */
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/scheme_stream.h"
#include "tests/editor/string_ed_stream.h"

#include "tests/editor/scheme_object_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>

#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

using namespace orv;

namespace {

// Builds expected stream bytes item by item.
struct Bytes {
    QByteArray b;
    // Keeps the low eight bits, so 255 becomes the byte FF. Like the other builders it returns the
    // object itself so that items can be chained in stream order.
    Bytes &u8(int v)
    {
        b += char(v & 0xFF);
        return *this;
    }
    // Least significant byte first. The cast to unsigned makes the shift well defined for negative
    // values: -1 gives FF FF FF FF.
    Bytes &i32(qint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b += char((quint32(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // The length prefix counts bytes, not characters: "HTML é" has six characters but is written
    // with length 7, because é takes two bytes in UTF-8.
    Bytes &ls(const QByteArray &s)
    {
        i32(qint32(s.size()));
        b += s;
        return *this;
    }
    // A set has no length prefix. It is a fixed 32 bytes, one bit for each value from 0 to 255.
    Bytes &set(const TByteSet &s)
    {
        b += QByteArray(reinterpret_cast<const char *>(s.ToBytes().data()), 32);
        return *this;
    }
    // Adds bytes that are already in stream form, without a length in front.
    Bytes &raw(const QByteArray &s)
    {
        b += s;
        return *this;
    }
};

using BindingSet = std::set<std::tuple<TShortCut, TShortCut, qint32>>;

// Puts the bindings in a set so that two key maps compare equal whatever order their lists are in.
BindingSet bindingSet(const TKeyboardActionContoller &map)
{
    BindingSet set;
    for (const TKeyStore::TBinding &b : map.Bindings())
        set.insert({b.First, b.Second, b.Command});
    return set;
}

// Counts the call before throwing, so a failing editor still shows that it was asked to repaint.
struct CountingEditor : TAttachedEditor {
    int Invalidations = 0;
    bool Throws = false;
    void Invalidate() override
    {
        ++Invalidations;
        if (Throws)
            throw std::runtime_error("paint failed");
    }
};

// Settings with something in every item of the record.
void fill(TSM_Settings &s)
{
    s.ExampleText = "<p>sample</p>\rline two";
    s.LanguageName = QString::fromUtf8("HTML \u00e9");
    s.WrapOverride = ">|";
    // The top bit is set, so this value does not fit a positive qint32 and the expected bytes need
    // a cast.
    s.Options = 0x84000410;
    s.MarginWidth = 3;
    s.RightMargin = 100;
    s.WrapColumn = 72;
    s.GutterWidth = 40;
    s.IndentStep = 2;
    s.MarginColor = 0x00C0C0C0;
    s.GutterColor = clWindow;
    s.SelTextColor = clHighlightText;
    s.SelTextBack = 0x00112233;
    s.TabDefault = 8;
    // Uses the first index, one in between and the last. The final value in each record is the
    // defined flag, and a style without it is not written to the stream.
    s.SetStyle(0, {fsBold, 0x000000FF, clWindow, 0, 1, 0, 1});
    // The sixth value makes this a hotspot, which the round-trip test relies on when it asks the
    // copy for HasHotspots.
    s.SetStyle(7, {fsItalic | fsUnderline, clWindowText, 0x00FFFF00, 1, 0, 1, 1});
    s.SetStyle(255, {0, 0x00010203, 0x00040506, 0, 0, 0, 1});
    s.SetTokenStyle(1, 7);
    s.SetTokenStyle(200, 255);
    // Editable styles are numbered from 1, unlike styles, tokens and tab columns, which start at
    // 0.
    s.SetEditableStyle(1, {"Tags", 7});
    s.SetEditableStyle(2, {"Comments", 255});
    s.SetTabColumn(0, 8);
    s.SetTabColumn(1, 16);
    s.FontName = "DejaVu Sans Mono";
    s.FontSize = 12;
    s.FontCharSet = 0;
    s.MarginDefault = 1;
    s.GutterDefault = 1;
    s.AddKeywordTable({0}, "[ ;]", false, {{"if", 10}, {"else", 11}});
    s.AddKeywordTable({1, 2}, "", true, {{"Print", 20}});
    s.AutoReplace().AddReplacement("teh", "the");
    s.CodeTemplates().AddTemplate("tb", "Table", "<table>|</table>");
    // One-stroke bindings only: the key map writes its two-stroke lists in turned
    // order on every generation, which the key map's own tests cover.
    s.KeyMap().Clear();
    s.KeyMap().SetCommandName(caDELETELINE, "Delete line");
    s.KeyMap().AddKey(scCtrl | 'W', 0, caDELETELINE);
    s.KeyMap().AddKey(VK_LEFT, 0, caLEFT);
    // All five values differ from the defaults, so a copy that left its gutter font alone would
    // show up in the bytes.
    s.GutterFont().Set("Arial", 9, 0, 0x00808080, fsBold | fsItalic);
}

} // namespace

TEST(SchemeSettings, Defaults)
{
    TSM_Settings s;
    EXPECT_EQ(s.ExampleText, "");
    EXPECT_EQ(s.LanguageName, "<Custom language>");
    EXPECT_EQ(s.WrapOverride, ">|:");
    EXPECT_EQ(s.FontCharSet, 1);
    EXPECT_EQ(s.Options, 0x3FFDBF0u);
    EXPECT_EQ(s.TabDefault, 4);
    EXPECT_EQ(s.MarginWidth, 2);
    EXPECT_EQ(s.RightMargin, 80);
    EXPECT_EQ(s.WrapColumn, 0);
    EXPECT_EQ(s.GutterWidth, 34);
    EXPECT_EQ(s.IndentStep, 1);
    EXPECT_EQ(s.MarginColor, 0xFFFFFF);
    // Compared as unsigned because the top bit is set; as a signed number the value would be
    // negative.
    EXPECT_EQ(quint32(s.GutterColor), 0x8000000Fu);
    // Plain colours read from the palette, not system colour values.
    EXPECT_EQ(s.SelTextColor, ColorToRGB(clHighlightText));
    EXPECT_EQ(s.SelTextBack, ColorToRGB(clHighlight));
    EXPECT_FALSE(IsSystemColor(s.SelTextColor));
    EXPECT_EQ(s.FontName, "Courier New");
    EXPECT_EQ(s.FontSize, 10);
    // One sum covers four flags that are expected to be zero.
    EXPECT_EQ(s.MarginDefault + s.SelTextDefault + s.SelBackDefault + s.GutterDefault, 0);
    EXPECT_EQ(s.Printing, 0);
    // The largest version is above 50, so new settings write their gutter font unless a test
    // lowers it.
    EXPECT_EQ(s.StreamVersion, std::numeric_limits<qint32>::max());
    EXPECT_EQ(s.AttachedCount(), 0);

    // An untouched style is undefined with a white background. Only style 0 starts out defined,
    // and it differs from the others in nothing else.
    const TStyleRecord plain{0, 0, 0xFFFFFF, 0, 0, 0, 0};
    TStyleRecord zero = plain;
    zero.Defined = 1;
    EXPECT_EQ(s.GetStyle(0), zero);
    for (int i = 1; i < TSM_Settings::StyleCount; ++i)
        ASSERT_EQ(s.GetStyle(i), plain) << i;
    for (int t = 0; t < TSM_Settings::StyleCount; ++t)
        ASSERT_EQ(s.GetTokenStyle(t), 0) << t;
    for (int n = 1; n <= TSM_Settings::EditableStyleCount; ++n)
        ASSERT_EQ(s.GetEditableStyle(n), TEditableStyle()) << n;
    for (int n = 0; n < TSM_Settings::TabColumnCount; ++n)
        ASSERT_EQ(s.GetTabColumn(n), -1) << n;
    EXPECT_TRUE(s.KeywordTables().empty());
    // Without tables there is no trie at all, which is not the same as a trie without words.
    EXPECT_EQ(s.KeywordTrie(), nullptr);
    EXPECT_FALSE(s.HasHotspots());

    // Compared as sets because the order of the two-stroke lists can differ between two equal key
    // maps.
    EXPECT_EQ(bindingSet(s.KeyMap()), bindingSet(DefaultKeyMap()));
    EXPECT_EQ(s.KeyMap().CommandNames(), DefaultKeyMap().CommandNames());
    EXPECT_EQ(s.AutoReplace().TriggerText(), TAutoReplace::DefaultTriggerText());
    EXPECT_EQ(s.AutoReplace().TriggerKeys().size(), 12u);
    EXPECT_TRUE(s.AutoReplace().HotWords().empty());
    EXPECT_TRUE(s.CodeTemplates().HotWords().empty());

    EXPECT_EQ(s.GutterFont().Name(), "MS Sans Serif");
    EXPECT_EQ(s.GutterFont().Size(), 8);
    EXPECT_EQ(s.GutterFont().CharSet(), 1);
    EXPECT_EQ(s.GutterFont().Color(), clWindowText);
    EXPECT_EQ(s.GutterFont().Style(), 0);
}

// The selection colours are a snapshot: they are taken from the palette during construction, stay
// as they are when the palette changes, and are taken again by SetDefaults.
TEST(SchemeSettings, SelectionColoursAreReadWhenTheDefaultsAreSet)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 20, 30));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(200, 210, 220));
    QGuiApplication::setPalette(palette);
    TSM_Settings s;
    // The palette belongs to the whole application, so it is put back at once. The checks below
    // then run under the old palette and still expect the test colours.
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(s.SelTextBack, RGBColor(10, 20, 30));
    EXPECT_EQ(s.SelTextColor, RGBColor(200, 210, 220));
    s.SetDefaults();
    EXPECT_EQ(s.SelTextBack, ColorToRGB(clHighlight));
}

// Bytes of reset settings are compared with those of new ones, so an item that SetDefaults forgot
// would show up without a check of its own.
TEST(SchemeSettings, SetDefaultsRestoresAllButTheGutterFont)
{
    TSM_Settings fresh;
    TSM_Settings s;
    fill(s);
    s.SetDefaults();
    EXPECT_EQ(s.GutterFont().Name(), "Arial");
    // SetDefaults leaves the gutter font alone, so it is set by hand to the values a new object
    // has; otherwise the streams could not match.
    s.GutterFont().Set("MS Sans Serif", 8, 1, clWindowText, 0);
    EXPECT_EQ(streamOf(s), streamOf(fresh));
    // The trie is not part of the stream, so equal bytes say nothing about it.
    EXPECT_EQ(s.KeywordTrie(), nullptr);
}

// Spells out the record item by item in the order it is stored. A change of order, width or count
// here means that tables already saved no longer read back.
TEST(SchemeSettings, StreamFormIsExact)
{
    TSM_Settings s;
    fill(s);
    Bytes e;
    e.ls("<p>sample</p>\rline two").ls("HTML \xc3\xa9").ls(">|");
    // Eleven numbers follow the three strings, from the options to the default tab width, four
    // bytes each.
    e.i32(qint32(0x84000410)).i32(3).i32(100).i32(72).i32(40).i32(2);
    e.i32(0x00C0C0C0).i32(clWindow).i32(clHighlightText).i32(0x00112233).i32(8);
    // The count covers only defined styles. Each entry then takes 17 bytes: index and style bits,
    // two colours of four bytes, three one-byte flags and a four-byte defined flag.
    e.i32(3);
    e.u8(0).u8(fsBold).i32(0x000000FF).i32(clWindow).u8(0).u8(1).u8(0).i32(1);
    e.u8(7).u8(fsItalic | fsUnderline).i32(clWindowText).i32(0x00FFFF00).u8(1).u8(0).u8(1).i32(1);
    e.u8(255).u8(0).i32(0x00010203).i32(0x00040506).u8(0).u8(0).u8(0).i32(1);
    // Only tokens mapped to a style other than 0 are stored, as pairs of token and style: 1 to 7
    // and 200 to 255.
    e.i32(2).u8(1).u8(7).u8(200).u8(255);
    // Editable styles are stored without their number, so their position alone tells that "Tags"
    // is 1 and "Comments" is 2.
    e.i32(2).ls("Tags").u8(7).ls("Comments").u8(255);
    // Tab columns have no count in front. All 32 are written, and the 30 that were not set appear
    // as -1.
    e.i32(8).i32(16);
    for (int i = 2; i < 32; ++i)
        e.i32(-1);
    e.ls("DejaVu Sans Mono").i32(12).u8(0);
    // Four default flags of one byte each; the two ones are the margin and gutter flags set by the
    // helper.
    e.u8(1).u8(0).u8(0).u8(1);
    e.i32(2);
    // A keyword table is its state set, its end characters, the case flag as a number, the word
    // count, and then each word with its token.
    e.set({0}).ls("[ ;]").i32(0).i32(2).ls("if").i32(10).ls("else").i32(11);
    e.set({1, 2}).ls("").i32(1).i32(1).ls("Print").i32(20);
    // These parts are taken from their own writers, so this test settles only where they stand in
    // the record, not what is in them.
    e.raw(streamOf(s.AutoReplace())).raw(streamOf(s.CodeTemplates())).raw(streamOf(s.KeyMap()));
    const QByteArray withoutFont = e.b;
    e.ls("Arial").i32(9).u8(0).i32(0x00808080).u8(fsBold | fsItalic);
    EXPECT_EQ(streamOf(s), e.b);

    // Tables of version 50 and below carry no gutter font.
    s.StreamVersion = 50;
    EXPECT_EQ(streamOf(s), withoutFont);
    // 51 is the first version that carries the font again, which puts the boundary exactly between
    // 50 and 51.
    s.StreamVersion = 51;
    EXPECT_EQ(streamOf(s), e.b);
}

TEST(SchemeSettings, RoundTripsByteForByte)
{
    TSM_Settings s;
    fill(s);
    const QByteArray bytes = streamOf(s);
    TSM_Settings copy;
    loadInto(copy, bytes);
    EXPECT_EQ(streamOf(copy), bytes);
    EXPECT_EQ(copy.GetStyle(7), s.GetStyle(7));
    EXPECT_EQ(copy.GetEditableStyle(2), s.GetEditableStyle(2));
    EXPECT_EQ(copy.GutterFont().Name(), "Arial");
    // The stream holds the tables but no trie, so reading has to build one.
    ASSERT_NE(copy.KeywordTrie(), nullptr);
    EXPECT_TRUE(copy.HasHotspots());

    // With the default key map the record comes back whole in the second
    // generation, when the key map's two-stroke lists are in their first order again.
    TSM_Settings fresh;
    // A value other than the default shows that the settings were really copied and not just newly
    // made.
    fresh.FontName = "Mono";
    TSM_Settings second;
    // Cloning is the first generation and Assign the second, so the two-stroke lists have been
    // turned twice and the bytes match again.
    second.Assign(*CloneOf(fresh));
    EXPECT_EQ(streamOf(second), streamOf(fresh));
    std::unique_ptr<TSM_Settings> first = CloneOf(fresh);
    // After a single generation the order may differ, so only the content of the key map is
    // compared.
    EXPECT_EQ(bindingSet(first->KeyMap()), bindingSet(fresh.KeyMap()));
    EXPECT_EQ(first->FontName, "Mono");
}

TEST(SchemeSettings, OldTablesLeaveTheGutterFontAsItWas)
{
    TSM_Settings source;
    fill(source);
    source.StreamVersion = 50;
    const QByteArray bytes = streamOf(source);

    TSM_Settings target;
    // The record does not contain its version, so the target must be told before it reads that no
    // font follows.
    target.StreamVersion = 50;
    // These values differ both from the defaults and from the source, so a reset font and a copied
    // font would each be noticed.
    target.GutterFont().Set("Mono", 11, 1, 0x00FF0000, fsUnderline);
    loadInto(target, bytes);
    EXPECT_EQ(target.GutterFont().Name(), "Mono");
    EXPECT_EQ(target.GutterFont().Size(), 11);
    EXPECT_EQ(target.GutterFont().Style(), fsUnderline);
    EXPECT_EQ(target.FontName, "DejaVu Sans Mono");
    EXPECT_EQ(streamOf(target), bytes);
}

TEST(SchemeSettings, CopyIsIndependentOfItsSource)
{
    TSM_Settings source;
    fill(source);
    const QByteArray before = streamOf(source);

    std::unique_ptr<TSM_Settings> copy = CloneOf(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(streamOf(*copy), before);

    // Each edit touches a different part of the copy. If any of these parts were shared, the bytes
    // of the source would change.
    copy->SetStyle(7, {0, 1, 2, 0, 0, 0, 1});
    copy->SetTokenStyle(1, 0);
    copy->SetEditableStyle(1, {"Other", 1});
    copy->SetTabColumn(0, 4);
    // The states equal those of the first table, so this replaces it. That is why two tables are
    // still expected at the end.
    copy->AddKeywordTable({0}, "", false, {{"then", 12}});
    copy->AutoReplace().AddReplacement("adn", "and");
    copy->AutoReplace().SetTriggerKeys("\\s");
    copy->CodeTemplates().DeleteTemplate("tb");
    copy->KeyMap().Clear();
    copy->GutterFont().SetSize(20);
    copy->FontName = "Other";
    EXPECT_EQ(streamOf(source), before);

    // And the other way round.
    source.SetDefaults();
    EXPECT_EQ(copy->FontName, "Other");
    EXPECT_EQ(copy->KeywordTables().size(), 2u);
}

// Assigning an object of another class must raise an error naming first the class of the source
// and then that of the target.
TEST(SchemeSettings, AssignTakesOnlySettings)
{
    TSM_Settings s;
    TSM_CharGroup group;
    try {
        s.Assign(group);
        FAIL();
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TSM_CharGroup to TSM_Settings");
    }
}

TEST(SchemeSettings, KeywordTables)
{
    TSM_Settings s;
    // An empty state set is stored as the set holding only state 0.
    s.AddKeywordTable({}, "", false, {{"if", 1}});
    ASSERT_EQ(s.KeywordTables().size(), 1u);
    EXPECT_EQ(s.KeywordTables()[0].States, TByteSet{0});

    s.AddKeywordTable({5}, "", false, {{"for", 2}});
    // Equal states: replaced in its place.
    s.AddKeywordTable({0}, "", false, {{"while", 3}});
    ASSERT_EQ(s.KeywordTables().size(), 2u);
    EXPECT_EQ(s.KeywordTables()[0].Words, (std::vector<TKeywordEntry>{{"while", 3}}));
    EXPECT_EQ(s.KeywordTables()[1].States, TByteSet{5});

    struct Case {
        TByteSet states;
        std::vector<TKeywordEntry> words;
        QString endsWith;
        const char *message;
    };
    // The first two rows overlap an existing table without being equal to it: {0, 1} shares 0 and
    // {5, 6} shares 5. State 9 is free, so the last two rows fail on their words and on their end
    // characters instead. Words differing only in case count as duplicates here because the table
    // ignores case.
    const Case cases[] = {
        {{0, 1}, {{"x", 1}}, "", "Ambigious key table state definition"},
        {{5, 6}, {{"x", 1}}, "", "Ambigious key table state definition"},
        {{9}, {{"dup", 1}, {"DUP", 2}}, "", "Duplicate keyword - 'dup'"},
        {{9}, {{"x", 1}}, "z-a", "Characters not in correct order for range specifier"},
    };
    // Bytes and trie pointer are kept so that each refused call can be shown to have changed
    // neither the tables nor the trie object in use.
    const QByteArray before = streamOf(s);
    const TKeywords *trie = s.KeywordTrie();
    for (const Case &c : cases) {
        try {
            s.AddKeywordTable(c.states, c.endsWith, false, c.words);
            FAIL() << c.message;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(streamOf(s), before) << c.message;
        EXPECT_EQ(s.KeywordTrie(), trie);
    }

    // Starting from two tables, states 10 to 28 add nineteen more and reach the limit of 21.
    for (int state = 10; s.KeywordTables().size() < 21; ++state)
        s.AddKeywordTable({state}, "", false, {});
    try {
        // No table uses state 100, so only the number of tables can be the reason for the refusal.
        s.AddKeywordTable({100}, "", false, {});
        FAIL();
    } catch (const EKeywords &e) {
        EXPECT_EQ(e.Message(), "Too many keyword tables declared");
    }
    // A full set still takes a replacement.
    s.AddKeywordTable({5}, "", false, {{"loop", 4}});
    EXPECT_EQ(s.KeywordTables()[1].Words[0].Word, "loop");
}

TEST(SchemeSettings, KeywordTrieFollowsTheTables)
{
    TSM_Settings s;
    s.AddKeywordTable({0}, "[ ;]", false, {{"if", 10}, {"", 99}});
    s.AddKeywordTable({1}, "", true, {{"Print", 20}});
    ASSERT_NE(s.KeywordTrie(), nullptr);

    struct Case {
        const char *text;
        int state;
        bool caseSensitive;
        qintptr token; // -1: no match
    };
    // The first table needs one of its end characters after the word, so "if x" and "IF;" match
    // but "ifx" does not, and in state 1 its words are not found. The second table has no end
    // characters, so "Print" matches at the start of "Printx", while "print" fails on case.
    const Case cases[] = {
        {"if x", 0, false, 10},   {"IF;", 0, false, 10},  {"ifx", 0, false, -1},
        {"if x", 1, false, -1},   {"Printx", 1, true, 20}, {"print", 1, true, -1},
    };
    for (const Case &c : cases) {
        StringEdStream stream(QString::fromLatin1(c.text));
        qint64 length = 0, start = 0;
        const TKeywordRecord *record =
            s.KeywordTrie()->Match(stream, c.caseSensitive, TByteSet{c.state}, length, start, true);
        // A null record means no match and is turned into -1 so that one comparison serves both
        // outcomes.
        EXPECT_EQ(record ? record->Data : -1, c.token) << c.text;
    }

    // A table without words still makes the trie.
    TSM_Settings empty;
    empty.AddKeywordTable({0}, "", false, {});
    ASSERT_NE(empty.KeywordTrie(), nullptr);
    EXPECT_TRUE(empty.KeywordTrie()->IsEmpty());
}

TEST(SchemeSettings, HasHotspotsFollowsTheStyles)
{
    TSM_Settings s;
    EXPECT_FALSE(s.HasHotspots());
    // The last two values are the hotspot and defined flags; both must be set for the style to
    // count.
    s.SetStyle(5, {0, 0, 0, 0, 0, 1, 1});
    EXPECT_TRUE(s.HasHotspots());
    // Asked twice on purpose: a repeated question must give the same answer, and later changes of
    // style must still alter it.
    EXPECT_TRUE(s.HasHotspots());
    s.SetStyle(5, {0, 0, 0, 0, 0, 1, 0}); // a hotspot that is not defined
    EXPECT_FALSE(s.HasHotspots());
    s.SetStyle(9, {0, 0, 0, 0, 0, 1, 1});
    EXPECT_TRUE(s.HasHotspots());
    s.SetDefaults();
    EXPECT_FALSE(s.HasHotspots());
}

TEST(SchemeSettings, AttachedEditorsAndTheGutterFont)
{
    TSM_Settings s;
    CountingEditor a, b, c;
    s.AttachEditor(&a);
    // Attaching the same editor twice is counted twice but listed once, so four attachments give
    // three editors.
    s.AttachEditor(&a);
    s.AttachEditor(&b);
    s.AttachEditor(&c);
    EXPECT_EQ(s.AttachedCount(), 4);
    EXPECT_EQ(s.Editors(), (std::vector<TAttachedEditor *>{&a, &b, &c}));

    // One editor that fails does not keep the others from repainting.
    b.Throws = true;
    // The editor that throws sits in the middle, so the last one shows that the round goes on. The
    // exception does not reach the caller, and the editor attached twice is repainted once.
    s.GutterFont().SetSize(12);
    EXPECT_EQ(a.Invalidations, 1);
    EXPECT_EQ(b.Invalidations, 1);
    EXPECT_EQ(c.Invalidations, 1);
    s.GutterFont().SetSize(12); // unchanged: no event
    EXPECT_EQ(a.Invalidations, 1);

    s.DetachMemo(&b);
    EXPECT_EQ(s.AttachedCount(), 3);
    EXPECT_EQ(s.Editors(), (std::vector<TAttachedEditor *>{&a, &c}));
    // Reading a gutter font repaints.
    TSM_Settings other;
    other.GutterFont().SetName("Arial");
    // Both the name and the size of the font change here, from size 12 to 8, yet the editor is
    // repainted only once. The detached editor keeps its old count.
    s.Assign(other);
    EXPECT_EQ(a.Invalidations, 2);
    EXPECT_EQ(b.Invalidations, 1);

    // Two of these calls undo the two attachments and take the count from 3 to 1. The other three
    // find nothing to detach and must not lower the count further.
    for (int i = 0; i < 5; ++i)
        s.DetachMemo(&a);
    s.DetachMemo(&c);
    EXPECT_EQ(s.AttachedCount(), 0);
    EXPECT_TRUE(s.Editors().empty());
    EXPECT_EQ(s.StyleFont(0), nullptr);
}

TEST(SchemeSettings, IndexesOutsideTheTablesAreRefused)
{
    TSM_Settings s;
    // Returns true only for an ESyntaxEditor with the expected text. A call that goes through
    // gives false, and any other exception leaves the helper and fails the test.
    const auto refused = [](auto call) {
        try {
            call();
        } catch (const ESyntaxEditor &e) {
            return e.Message().startsWith("List index out of bounds");
        }
        return false;
    };
    // The indexes lie just outside the valid ranges: 0 to 255 for styles and tokens, 1 to 50 for
    // editable styles, 0 to 31 for tab columns.
    EXPECT_TRUE(refused([&] { s.GetStyle(256); }));
    EXPECT_TRUE(refused([&] { s.SetStyle(-1, TStyleRecord()); }));
    EXPECT_TRUE(refused([&] { s.GetTokenStyle(256); }));
    EXPECT_TRUE(refused([&] { s.SetTokenStyle(-1, 0); }));
    EXPECT_TRUE(refused([&] { s.GetEditableStyle(0); }));
    EXPECT_TRUE(refused([&] { s.SetEditableStyle(51, {"x", 1}); }));
    EXPECT_TRUE(refused([&] { s.GetTabColumn(32); }));
    EXPECT_TRUE(refused([&] { s.SetTabColumn(-1, 0); }));
    EXPECT_TRUE(refused([&] { s.StyleFont(256); }));

    // 50 is the last valid number. The name of 40 characters is cut to 25 without an error.
    s.SetEditableStyle(50, {QString(40, u'n'), 3});
    EXPECT_EQ(s.GetEditableStyle(50).Name, QString(25, u'n'));
}

TEST(SchemeSettings, EditableStylesBeyondTheTableAreReadPast)
{
    TSM_Settings s;
    for (int n = 1; n <= TSM_Settings::EditableStyleCount; ++n)
        s.SetEditableStyle(n, {QString("s%1").arg(n), quint8(n)});
    s.SetTabColumn(0, 6);
    // Leaves a single one-stroke binding, so the streams can be compared after one read without
    // the turned order of two-stroke lists.
    s.KeyMap().Clear();
    s.KeyMap().AddKey('A', 0, caLEFT);
    QByteArray bytes = streamOf(s);

    // The editable styles start after the strings, the eleven numbers, the one
    // defined style and the empty token map.
    const qsizetype at = 3 * 4 + qsizetype(s.ExampleText.toUtf8().size() + s.LanguageName.toUtf8().size()
                                           + s.WrapOverride.toUtf8().size())
                         + 11 * 4 + 4 + 17 + 4;
    // Makes sure the computed offset really hits the count before the bytes are altered. With the
    // default strings of 0, 17 and 3 bytes it is 101.
    ASSERT_EQ(bytes.mid(at, 4), Bytes().i32(50).b);
    // Walks over the 50 entries, each a four-byte length, the name and one style byte: "s1" takes
    // 7 bytes and "s50" takes 8.
    qsizetype end = at + 4;
    for (int n = 1; n <= 50; ++n)
        end += 4 + QString("s%1").arg(n).size() + 1;
    // The new count is as long as the old one, so the end position stays valid for the insertion
    // that follows.
    bytes.replace(at, 4, Bytes().i32(51).b);
    bytes.insert(end, Bytes().ls("extra").u8(9).b);

    TSM_Settings target;
    loadInto(target, bytes);
    EXPECT_EQ(target.GetEditableStyle(50).Name, "s50");
    // The tab columns come right after the extra entry, so a correct value here shows that the
    // entry was read to its end and dropped.
    EXPECT_EQ(target.GetTabColumn(0), 6);
    EXPECT_EQ(streamOf(target), streamOf(s));
}

TEST(SchemeSettings, DamagedStreamsFail)
{
    TSM_Settings s;
    fill(s);
    const QByteArray bytes = streamOf(s);
    // Cuts the record at every seventh byte, starting with an empty stream. Each cut gets a new
    // target, so nothing left by an earlier failed read can influence it.
    for (qsizetype n = 0; n < bytes.size(); n += 7) {
        TSM_Settings target;
        EXPECT_THROW(loadInto(target, bytes.left(n)), EReadError) << n;
    }
    TSM_Settings target;
    // Only the last byte is gone, the style of the gutter font, so even the final item must be
    // checked for its full length.
    EXPECT_THROW(loadInto(target, bytes.left(bytes.size() - 1)), EReadError);
}
