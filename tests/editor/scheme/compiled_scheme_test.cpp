/*
 * Tests that a scheme's tokenizer tables and settings survive being written to a compiled property
 * and read back, and that a failed read leaves the target empty. A property is a 16-bit version,
 * the 32-bit length of the plain sections, and those sections compressed. propertyOf and readInto
 * go through the writer and reader, while propertyFrom and sectionsOf build or open a property by
 * hand. The sections hold settings, keywords, handlers, default table, context sets, token
 * records, state tables and the closing sets, in that order. Tests of failed reads call prefill
 * before each read, so that anything left behind shows up.
 */
#include "editor/scheme/compiled_scheme.h"

#include "editor/scheme/char_group.h"
#include "editor/scheme/scheme_compressor.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/tokenizer_tables.h"

#include "tests/editor/scheme_object_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <limits>
#include <random>

namespace {

// Passed to writer and reader alike; the error texts checked below must begin with it and a colon.
const QString Name = QStringLiteral("HTMLParser");

// Builds expected stream bytes item by item.
struct Bytes {
    QByteArray b;
    // Keeps the low eight bits only, which lets u16 pass its whole value for the first byte.
    Bytes &u8(int v)
    {
        b += char(v & 0xFF);
        return *this;
    }
    // Low byte first: 51 becomes 33 00 in hex.
    Bytes &u16(int v) { return u8(v).u8(v >> 8); }
    Bytes &i32(qint32 v)
    {
        // The cast to unsigned makes the shifts well defined for negative values; -1 comes out as
        // four FF bytes.
        for (int i = 0; i < 4; ++i)
            b += char((quint32(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes &set(const TByteSet &s)
    {
        for (quint8 byte : s.ToBytes())
            b += char(byte);
        return *this;
    }
    // A character group's stream form without extended ranges.
    Bytes &group(const TByteSet &chars, int negate = 0) { return set(chars).i32(0).u8(negate); }
    Bytes &raw(const QByteArray &bytes)
    {
        b += bytes;
        return *this;
    }
};

TByteSet rangeSet(int from, int to)
{
    TByteSet s;
    s.IncludeRange(from, to);
    return s;
}

// Leaves the extended ranges at their default, so the group matches what Bytes::group writes with
// its zero count.
TSM_CharGroup groupOf(const TByteSet &chars, quint8 negate = 0)
{
    TSM_CharGroup g;
    g.Chars = chars;
    g.Negate = negate;
    return g;
}

QByteArray compress(const QByteArray &plain)
{
    QBuffer in;
    // QBuffer ignores setData while it is open, so the data has to go in before open.
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor c;
    c.StreamMode = 1;
    c.InputStream = &in;
    c.OutputStream = &out;
    c.Compress();
    return out.data();
}

QByteArray decompress(const QByteArray &container)
{
    QBuffer in;
    in.setData(container);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TCompressor c;
    c.StreamMode = 1;
    c.InputStream = &in;
    c.OutputStream = &out;
    // Takes the container alone, beginning at its magic bytes; the property's version and length
    // must be cut off first, as sectionsOf does.
    c.Decompress();
    return out.data();
}

// The settings are not const because writing involves their StreamVersion; tests check that it is
// back at its maximum afterwards.
QByteArray propertyOf(const TTokenizerTables &tables, TSM_Settings &settings)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteParserData(out, tables, settings, Name);
    return out.data();
}

// A property of the given version around a section stream.
QByteArray propertyFrom(int version, const QByteArray &sections)
{
    // The length field counts the plain sections, not the compressed bytes, so even a cut or
    // damaged section stream gets a header that agrees with it.
    return Bytes().u16(version).i32(qint32(sections.size())).raw(compress(sections)).b;
}

QByteArray sectionsOf(const QByteArray &property)
{
    // Skips the two version bytes and the four length bytes, which puts the container at offset 6.
    return decompress(property.mid(6));
}

TParserDataContext named()
{
    TParserDataContext context;
    context.Name = Name;
    return context;
}

void readInto(const QByteArray &property, TTokenizerTables &tables, TSM_Settings &settings,
              const TParserDataContext &context = named())
{
    QBuffer in;
    in.setData(property);
    in.open(QIODevice::ReadOnly);
    ReadParserData(in, tables, settings, context);
}

// A scheme of every kind of entry. The table groups are registered before the
// keywords', so a reader, which meets the keywords first, gives them other ids.
void buildScheme(TTokenizerTables &t)
{
    const quint16 quote = t.AddGroup(groupOf(TByteSet{'"'}));
    // Same characters as the group before but negated, so a reader or a comparison that dropped
    // the Negate flag would mix the two up.
    const quint16 notQuote = t.AddGroup(groupOf(TByteSet{'"'}, 1));
    const quint16 letters = t.AddGroup(groupOf(rangeSet('a', 'z')));
    const quint16 digits = t.AddGroup(groupOf(rangeSet('0', '9')));
    const quint16 high = t.AddGroup(groupOf(rangeSet(0x80, 0xFF)));

    t.Keywords.AddKeyword(QStringLiteral("While"), true, 20, TByteSet{0, 1}, groupOf(TByteSet{' '}));
    t.Keywords.AddKeyword(QStringLiteral("body"), true, 21, TByteSet{2}, groupOf(rangeSet(0, 0x40), 1));

    THandlerEntry handler;
    handler.StartPart = {1, letters, 1, 0, 3};
    // Two of the four slots are in use; only the first Count groups are compared after reading.
    handler.EndPart.Count = 2;
    handler.EndPart.Groups = {quote, digits, 0, 0};
    t.HandlerTable[20] = handler;
    THandlerEntry byHandler;
    byHandler.StartPart = {0, 0, 2, 1, 11};
    byHandler.EndPart.Kind = 1;
    byHandler.EndPart.Custom = 1;
    // A negative number checks that the sign survives the 32-bit field.
    byHandler.EndPart.Number = -7;
    t.HandlerTable[255] = byHandler;

    TTokenDefinition string;
    string.StartPart = {0, quote, 0, 0, 0};
    string.ValidStates = TByteSet{0, 1};
    string.BodyPart = {1, notQuote, 0, 0, 0};
    string.EndPart.Include = 1;
    string.EndPart.Count = 1;
    string.EndPart.Groups[0] = quote;
    string.Token = 7;
    // Definitions are stored by value, so the later copy into maxed and the state tables share
    // nothing with this entry except group ids.
    t.DefaultTable['"'] = string;
    // A start handler: body and end still go through as they are.
    TTokenDefinition number;
    number.StartPart = {0, digits, 1, 1, 12};
    number.ValidStates = TByteSet::Full();
    number.BodyPart = {1, high, 2, 0, 4};
    number.EndPart.Kind = 3;
    number.EndPart.Number = 9;
    number.Token = 9;
    t.DefaultTable['5'] = number;
    TTokenDefinition maxed = string;
    // Four is the largest number of end groups used here; a stream that claims five is expected to
    // be refused. With token 255 and table index 0xFF this entry sits at the upper edge of the
    // tables.
    maxed.EndPart.Count = 4;
    maxed.EndPart.Groups = {high, quote, letters, high};
    maxed.Token = 255;
    t.DefaultTable[0xFF] = maxed;

    t.StartStates = TByteSet{0, 3};
    t.ContextState[7] = TByteSet{0, 2};
    // Equal to StartStates on purpose: the writer leaves such a set out and the reader returns it
    // empty. The sets at 7 and 255 differ from the start states and must come back as they are.
    t.ContextState[9] = TByteSet{0, 3};
    t.ContextState[255] = TByteSet{255};

    t.TokenRecords[7] = TTokenRecord{TByteSet{0}, TByteSet{2}, TByteSet{0}, 1, 0,
                                     TTokenRecord::PushBefore | TTokenRecord::PopAfter};
    t.TokenRecords[255] = TTokenRecord{TByteSet::Full(), {}, TByteSet{3}, 0, 1, 0};

    TStateTable &tag = t.MakeStateTable(2);
    tag.Definitions['<'] = string;
    tag.Definitions['a'] = number;
    // A range above 0xFF needs the 16-bit bounds and cannot be held in the 256 single definitions.
    tag.Ranges.push_back({0x100, 0x1FF, string});
    TStateTable &other = t.MakeStateTable(255);
    other.Definitions[0] = maxed;

    t.AnchorSet = TByteSet{0, 7, 9};
    t.BoundStates = TByteSet{2};
    t.NeedsCustomParse = 1;
    // Set to a value other than 0 because the flag is not in the stream; expectReadBack wants 0 on
    // the read side.
    t.LanguageCase = 1;
}

void buildSettings(TSM_Settings &s)
{
    s.LanguageName = QStringLiteral("HTML");
    s.ExampleText = QStringLiteral("<b>bold</b>");
    s.FontSize = 12;
    s.SetTokenStyle(7, 3);
    TStyleRecord style;
    style.FontStyle = fsBold;
    style.Foreground = 0x0000FF;
    style.Defined = 1;
    s.SetStyle(3, style);
    s.AddKeywordTable(TByteSet{0}, QStringLiteral(" "), false, {{QStringLiteral("table"), 20}});
    s.GutterFont().Set(QStringLiteral("Gutter Sans"), 9, 0, 0x123456, fsItalic);
    // The key map writes the second strokes of several first strokes in turned
    // order each time; with one such first stroke its form stays the same.
    // Read from the record but not among the defaults: a failed read must not leave them.
    s.CodeTemplates().HotKey = 0x2000 | 0x20;
    s.CodeTemplates().Enabled = 0;
    s.AutoReplace().HotKey = 0;
    s.KeyMap().Clear();
    s.KeyMap().AddKey(0x25, 0, 0);
    // Two second strokes under one first stroke give a list with more than one entry, while there
    // is still just one such first stroke, as the byte comparisons need.
    s.KeyMap().AddKey(0x4000 | 'K', 'B', 5);
    s.KeyMap().AddKey(0x4000 | 'K', 'C', 6);
    s.KeyMap().SetCommandName(0, QStringLiteral("Cursor left"));
}

// The settings as their own stream form holds them, gutter font included.
QByteArray settingsBytes(const TSM_Settings &s)
{
    // Relies on StreamVersion being at its maximum. With 50 in it the gutter font would be left
    // out and the bytes would be shorter.
    return streamOf(s);
}

// Turns an id into the group's content, since the same group can have different ids in two tables.
// Extended ranges are not part of the result.
std::pair<TByteSet, quint8> groupAt(const TTokenizerTables &t, quint16 id)
{
    const TSM_CharGroup &g = t.Keywords.Groups().GetGroup(id);
    return {g.Chars, g.Negate};
}

void expectSamePart(const TTokenizerTables &a, const TParserPart &pa, const TTokenizerTables &b,
                    const TParserPart &pb)
{
    EXPECT_EQ(pa.EndFirst, pb.EndFirst);
    EXPECT_EQ(groupAt(a, pa.Group), groupAt(b, pb.Group));
    EXPECT_EQ(pa.Kind, pb.Kind);
    EXPECT_EQ(pa.Custom, pb.Custom);
    EXPECT_EQ(pa.Number, pb.Number);
}

void expectSameEnd(const TTokenizerTables &a, const TParserEndPart &ea, const TTokenizerTables &b,
                   const TParserEndPart &eb)
{
    EXPECT_EQ(ea.Include, eb.Include);
    EXPECT_EQ(ea.Kind, eb.Kind);
    EXPECT_EQ(ea.Custom, eb.Custom);
    EXPECT_EQ(ea.Number, eb.Number);
    // An ASSERT returns from this helper only, which is enough to keep the loop from comparing
    // groups when the counts differ; the calling test goes on. Slots past Count are not compared.
    ASSERT_EQ(ea.Count, eb.Count);
    for (int i = 0; i < ea.Count; ++i)
        EXPECT_EQ(groupAt(a, ea.Groups[size_t(i)]), groupAt(b, eb.Groups[size_t(i)]));
}

// Takes optionals so that table slots, which may be empty, and the plain definitions of ranges,
// which convert implicitly, can share one comparison.
void expectSameDefinition(const TTokenizerTables &a, const std::optional<TTokenDefinition> &da,
                          const TTokenizerTables &b, const std::optional<TTokenDefinition> &db)
{
    // Both sides must agree on presence before either is dereferenced; after this, testing one of
    // them is enough.
    ASSERT_EQ(da.has_value(), db.has_value());
    if (!da)
        return;
    expectSamePart(a, da->StartPart, b, db->StartPart);
    EXPECT_EQ(da->ValidStates, db->ValidStates);
    expectSamePart(a, da->BodyPart, b, db->BodyPart);
    expectSameEnd(a, da->EndPart, b, db->EndPart);
    EXPECT_EQ(da->Token, db->Token);
}

// Equal tables, group ids compared by the groups they name. Context sets equal to
// the start states come back empty, and the language case flag comes back 0.
void expectReadBack(const TTokenizerTables &source, const TTokenizerTables &read)
{
    EXPECT_EQ(source.Keywords.CaseSensitive(), read.Keywords.CaseSensitive());
    const auto &words = source.Keywords.Definitions();
    // The size check guards the indexing below. Words are compared position by position, so their
    // order has to survive too.
    ASSERT_EQ(words.size(), read.Keywords.Definitions().size());
    for (size_t i = 0; i < words.size(); ++i) {
        const auto &w = read.Keywords.Definitions()[i];
        EXPECT_EQ(words[i].Word, w.Word);
        EXPECT_TRUE(words[i].Style.EndGroup.Equals(w.Style.EndGroup));
        EXPECT_EQ(words[i].Style.States, w.Style.States);
        EXPECT_EQ(words[i].Style.Token, w.Style.Token);
    }
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const auto &ha = source.HandlerTable[size_t(i)];
        const auto &hb = read.HandlerTable[size_t(i)];
        ASSERT_EQ(ha.has_value(), hb.has_value());
        if (ha) {
            expectSamePart(source, ha->StartPart, read, hb->StartPart);
            expectSameEnd(source, ha->EndPart, read, hb->EndPart);
        }
        expectSameDefinition(source, source.DefaultTable[size_t(i)], read, read.DefaultTable[size_t(i)]);
        const TByteSet &context = source.ContextState[size_t(i)];
        // With start states {0, 3}, a source set {0, 3} is expected back empty, while {0, 2} is
        // expected unchanged. Empty source sets stay empty.
        EXPECT_EQ(context == source.StartStates ? TByteSet() : context, read.ContextState[size_t(i)]);
        const auto &ra = source.TokenRecords[size_t(i)];
        const auto &rb = read.TokenRecords[size_t(i)];
        ASSERT_EQ(ra.has_value(), rb.has_value());
        if (ra) {
            EXPECT_EQ(ra->ValidIn, rb->ValidIn);
            EXPECT_EQ(ra->Add, rb->Add);
            EXPECT_EQ(ra->Remove, rb->Remove);
            EXPECT_EQ(ra->Container, rb->Container);
            EXPECT_EQ(ra->NoStateChange, rb->NoStateChange);
            EXPECT_EQ(ra->StackFlags, rb->StackFlags);
        }
        const TStateTable *sa = source.StateTables[size_t(i)].get();
        const TStateTable *sb = read.StateTables[size_t(i)].get();
        // Compares presence rather than the pointers, which necessarily differ between two tables.
        ASSERT_EQ(sa != nullptr, sb != nullptr);
        if (sa) {
            for (int c = 0; c < 256; ++c)
                expectSameDefinition(source, sa->Definitions[size_t(c)], read, sb->Definitions[size_t(c)]);
            ASSERT_EQ(sa->Ranges.size(), sb->Ranges.size());
            for (size_t r = 0; r < sa->Ranges.size(); ++r) {
                EXPECT_EQ(sa->Ranges[r].Low, sb->Ranges[r].Low);
                EXPECT_EQ(sa->Ranges[r].High, sb->Ranges[r].High);
                expectSameDefinition(source, sa->Ranges[r].Definition, read, sb->Ranges[r].Definition);
            }
        }
    }
    // Names the states that own a table, so it has to agree with the tables just compared once the
    // reader has rebuilt them.
    EXPECT_EQ(source.StatesWithTables, read.StatesWithTables);
    EXPECT_EQ(source.AnchorSet, read.AnchorSet);
    EXPECT_EQ(source.BoundStates, read.BoundStates);
    EXPECT_EQ(source.StartStates, read.StartStates);
    EXPECT_EQ(source.NeedsCustomParse, read.NeedsCustomParse);
    EXPECT_EQ(read.LanguageCase, 0);
}

// Empty as ClearTables leaves a scheme, with the gutter font it had.
void expectEmpty(const TTokenizerTables &t, const TSM_Settings &s, const QByteArray &expectedSettings)
{
    const TTokenizerTables fresh;
    expectReadBack(fresh, t);
    // expectReadBack compares groups by content and would not notice leftovers from the earlier
    // scheme. Exactly one group may remain in an emptied table.
    EXPECT_EQ(t.Keywords.Groups().Count(), 1);
    EXPECT_EQ(settingsBytes(s), expectedSettings);
    // A read that fails must restore the version too, or the next time these settings are streamed
    // the record could take another version's layout.
    EXPECT_EQ(s.StreamVersion, std::numeric_limits<qint32>::max());
}

// GoogleTest makes a new fixture object for each test, so a test may change Source or
// SourceSettings without affecting the others.
class CompiledSchemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buildScheme(Source);
        buildSettings(SourceSettings);
        // Must come after both build calls, as it captures their result. Later changes to Source
        // do not reach these bytes.
        Property = propertyOf(Source, SourceSettings);
        // What a scheme whose read fails is left with: the defaults, and what it had
        // of the rest before.
        TSM_Settings s;
        markBefore(s);
        // Marking first and resetting second repeats what a target goes through in a failed read
        // after prefill. Whatever SetDefaults does not touch keeps its mark, so it also appears in
        // the expected bytes.
        s.SetDefaults();
        EmptySettings = settingsBytes(s);
    }

    // Settings outside the defaults that differ from every value the property holds.
    static void markBefore(TSM_Settings &s)
    {
        s.GutterFont().Set(QStringLiteral("Before"), 7, 2, 0x10, fsBold);
        s.CodeTemplates().HotKey = 0x4000 | 'Q';
        // The property holds 0 here, so a failed read that had already assigned the value would
        // differ from EmptySettings.
        s.CodeTemplates().Enabled = 1;
        s.AutoReplace().HotKey = 0x4000 | 'R';
        s.AutoReplace().Enabled = 0;
    }

    // A target that holds a full scheme before each read.
    void prefill()
    {
        // The read has to come before the marks, since it would overwrite them. Loops call this
        // again for each case because a failed read empties the target.
        readInto(Property, Target, TargetSettings);
        markBefore(TargetSettings);
    }

    TTokenizerTables Source;
    TSM_Settings SourceSettings;
    QByteArray Property;
    QByteArray EmptySettings;
    TTokenizerTables Target;
    TSM_Settings TargetSettings;
};

TEST_F(CompiledSchemeTest, WrittenReadAndWrittenAgainGivesTheSameBytes)
{
    ASSERT_GT(Property.size(), 10);
    EXPECT_EQ(quint8(Property[0]), 51);
    EXPECT_EQ(quint8(Property[1]), 0);
    // The container starts right behind the six header bytes with its magic, which takes offsets 6
    // to 9.
    EXPECT_EQ(Property.mid(6, 4), QByteArray("WRZL"));
    const QByteArray sections = sectionsOf(Property);
    EXPECT_EQ(Property.left(6), Bytes().u16(51).i32(qint32(sections.size())).b);
    EXPECT_EQ(SourceSettings.StreamVersion, std::numeric_limits<qint32>::max());

    readInto(Property, Target, TargetSettings);
    const QByteArray again = propertyOf(Target, TargetSettings);
    // The one set left out as equal to the start states came back empty, which the
    // writer lists; the rest is the same, and from here on nothing changes.
    Source.ContextState[9].Clear();
    // Source and Target number their groups differently, yet the bytes agree because the stream
    // holds each group's content and not its id.
    EXPECT_EQ(again, propertyOf(Source, SourceSettings));
    TTokenizerTables third;
    TSM_Settings thirdSettings;
    readInto(again, third, thirdSettings);
    // The second generation is stable: reading it and writing it once more changes nothing.
    EXPECT_EQ(propertyOf(third, thirdSettings), again);
}

TEST_F(CompiledSchemeTest, ReadBackTablesAndSettingsEqualTheSource)
{
    readInto(Property, Target, TargetSettings);
    expectReadBack(Source, Target);
    EXPECT_EQ(settingsBytes(TargetSettings), settingsBytes(SourceSettings));
    EXPECT_EQ(TargetSettings.StreamVersion, std::numeric_limits<qint32>::max());
    // The equal set went out of the stream and came back as "the start states".
    EXPECT_TRUE(Target.ContextState[9].IsEmpty());
    EXPECT_EQ(Target.ContextState[255], TByteSet{255});
}

// Spells out the sections behind the keywords byte by byte, which a round trip cannot check, as
// writer and reader could share the same mistake.
TEST_F(CompiledSchemeTest, SectionsAfterTheWordListHaveTheirLayout)
{
    TTokenizerTables t;
    const quint16 quote = t.AddGroup(groupOf(TByteSet{'"'}));
    const quint16 digits = t.AddGroup(groupOf(rangeSet('0', '9'), 1));
    THandlerEntry handler;
    // Kind is 0, so the 5 and 6 for Custom and Number stay out of the expected bytes. These two
    // fields follow only when Kind is not 0.
    handler.StartPart = {1, digits, 0, 5, 6};
    handler.EndPart.Count = 1;
    handler.EndPart.Groups[0] = quote;
    t.HandlerTable[200] = handler;
    TTokenDefinition def;
    // The four bytes of the number all differ, so a wrong byte order would show; 04 03 02 01 is
    // expected.
    def.StartPart = {0, quote, 4, 1, 0x01020304};
    def.ValidStates = TByteSet{1};
    def.BodyPart = {1, digits, 0, 0, 0};
    def.EndPart.Include = 1;
    // With a Kind other than 0 the end part carries Custom and Number in place of the count and
    // its groups.
    def.EndPart.Kind = 2;
    def.EndPart.Number = 13;
    def.Token = 42;
    t.DefaultTable['"'] = def;
    // Set after the entry for '"' (34) but expected before it, as entries go out in ascending
    // index order.
    t.DefaultTable[3] = def;
    // Sets that differ from the start states are listed, empty ones included. Making all of them
    // equal leaves just number 42 for the expected count of 1.
    for (TByteSet &context : t.ContextState)
        context = t.StartStates;
    t.ContextState[42] = TByteSet{1};
    t.TokenRecords[42] = TTokenRecord{TByteSet{0}, TByteSet{1}, TByteSet{2}, 1, 2, 3};
    t.MakeStateTable(1).Definitions['x'] = def;
    // The second call for state 1 must return the table that already holds 'x', since the expected
    // bytes show both entries under one state.
    t.MakeStateTable(1).Ranges.push_back({0x41, 0x5A, def});
    // A table without definitions is written as its state and a zero count. No range list follows,
    // because range lists come after definitions.
    t.MakeStateTable(4);
    t.AnchorSet = TByteSet{42};
    t.BoundStates = TByteSet{1};
    t.NeedsCustomParse = 1;

    const TByteSet quoteSet{'"'};
    const TByteSet digitSet = rangeSet('0', '9');
    auto definition = [&](Bytes &b) {
        b.u8(0).group(quoteSet).u8(4).u8(1).i32(0x01020304);
        b.set(TByteSet{1});
        b.u8(1).group(digitSet, 1).u8(0);
        b.u8(1).u8(2).u8(0).i32(13);
        b.u8(42);
    };
    Bytes e;
    // One handler, number 200: its start part has Kind 0 and ends there, then the end part gives
    // Include, Kind, a count of 1 and that group.
    e.i32(1).u8(200).u8(1).group(digitSet, 1).u8(0);
    e.u8(0).u8(0).u8(1).group(quoteSet);
    e.i32(2).u8(3);
    definition(e);
    e.u8('"');
    definition(e);
    e.i32(1).u8(42).set(TByteSet{1});
    e.i32(1).u8(42).set(TByteSet{0}).set(TByteSet{1}).set(TByteSet{2}).u8(1).u8(2).u8(3);
    e.i32(2).u8(1).i32(1).u8('x');
    definition(e);
    e.i32(1).u16(0x41).u16(0x5A);
    definition(e);
    e.u8(4).i32(0);
    // The closing part is anchor set, bound states, start states and the custom parse flag. The
    // start states therefore come after the context sets that were compared with them.
    e.set(TByteSet{42}).set(TByteSet{1}).set(TByteSet{0}).u8(1);

    TSM_Settings s;
    const QByteArray sections = sectionsOf(propertyOf(t, s));
    // The sections open with the settings record and the keyword list. Both are taken from their
    // own stream forms here, so this test depends on their layout only for the length to skip.
    const QByteArray head = settingsBytes(s) + streamOf(t.Keywords);
    ASSERT_EQ(sections.left(head.size()), head);
    // Compared as hex so that a mismatch prints readable text instead of raw bytes.
    EXPECT_EQ(sections.mid(head.size()).toHex(), e.b.toHex());
}

TEST_F(CompiledSchemeTest, ReaderKeepsTheLastRangeListOfAState)
{
    const TByteSet any = TByteSet::Full();
    // Writes a definition with the given token, so the two single entries and the range entry can
    // be told apart after reading.
    auto definition = [&](Bytes &b, int token) {
        b.u8(0).group(any).u8(0);
        b.set(TByteSet{0});
        // A body handler in a definition that starts with one: still read whole.
        b.u8(0).group(any).u8(1).u8(1).i32(77);
        b.u8(0).u8(0).u8(0);
        b.u8(token);
    };
    Bytes b;
    TSM_Settings defaults;
    TTokenizerTables none;
    b.raw(settingsBytes(defaults)).raw(streamOf(none.Keywords));
    // Zero counts for handlers, default table, context sets and token records, which leads
    // straight to the state tables.
    b.i32(0).i32(0).i32(0).i32(0);
    // One table, for state 6, with two definitions. Each is followed by its own range list: one
    // range after 'a' and none after 'b'.
    b.i32(1).u8(6).i32(2);
    b.u8('a');
    definition(b, 1);
    b.i32(1).u16(1).u16(2);
    definition(b, 2);
    b.u8('b');
    definition(b, 3);
    b.i32(0);
    b.set(TByteSet{0}).set({}).set(TByteSet{0}).u8(0);

    readInto(propertyFrom(51, b.b), Target, TargetSettings);
    ASSERT_TRUE(Target.StateTables[6]);
    EXPECT_EQ(Target.StatesWithTables, TByteSet{6});
    // The empty list after 'b' replaces the range read after 'a' instead of adding to it.
    EXPECT_TRUE(Target.StateTables[6]->Ranges.empty());
    ASSERT_TRUE(Target.StateTables[6]->Definitions['a']);
    EXPECT_EQ(Target.StateTables[6]->Definitions['a']->BodyPart.Number, 77);
    EXPECT_EQ(Target.StateTables[6]->Definitions['b']->Token, 3);
}

TEST_F(CompiledSchemeTest, EmptySchemeWritesAValidProperty)
{
    TTokenizerTables empty;
    TSM_Settings s;
    const QByteArray property = propertyOf(empty, s);
    // The target holds a full scheme first, so entries the empty property does not mention have to
    // be cleared by the reader.
    prefill();
    readInto(property, Target, TargetSettings);
    EXPECT_EQ(Target.AnchorSet, TByteSet{0});
    EXPECT_EQ(Target.StartStates, TByteSet{0});
    EXPECT_TRUE(Target.BoundStates.IsEmpty());
    EXPECT_TRUE(Target.StatesWithTables.IsEmpty());
    expectReadBack(empty, Target);
    EXPECT_EQ(TargetSettings.LanguageName, s.LanguageName);
    EXPECT_EQ(TargetSettings.GutterFont().Name(), s.GutterFont().Name());
}

TEST_F(CompiledSchemeTest, VersionsFiftyAndAboveAreRead)
{
    const QByteArray sections = sectionsOf(Property);
    // The settings record as version 50 has it: without the gutter font.
    SourceSettings.StreamVersion = 50;
    const QByteArray settings50 = streamOf(SourceSettings);
    // Has to be put back before settings51 is taken, otherwise that record would lack the gutter
    // font as well.
    SourceSettings.StreamVersion = std::numeric_limits<qint32>::max();
    const QByteArray settings51 = settingsBytes(SourceSettings);
    ASSERT_EQ(sections.left(settings51.size()), settings51);
    // Only the settings record differs between the versions, so the same remainder can follow
    // either form.
    const QByteArray rest = sections.mid(settings51.size());

    struct Case {
        int version;
        QByteArray sections;
        bool gutterFontRead;
    };
    const Case cases[] = {
        {50, settings50 + rest, false},
        {51, sections, true},
        {52, sections, true},
        {0xFFFF, sections, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        TTokenizerTables t;
        TSM_Settings s;
        const QString defaultFont = s.GutterFont().Name();
        // Versions above 51 are read with the layout of 51. The largest, 0xFFFF, would turn into
        // -1 if the field were read as signed, and so fall below 50.
        readInto(propertyFrom(c.version, c.sections), t, s);
        expectReadBack(Source, t);
        EXPECT_EQ(s.GutterFont().Name(), c.gutterFontRead ? QStringLiteral("Gutter Sans") : defaultFont);
        EXPECT_EQ(s.LanguageName, QStringLiteral("HTML"));
        EXPECT_EQ(s.GetTokenStyle(7), 3);
        EXPECT_EQ(s.StreamVersion, std::numeric_limits<qint32>::max());
    }
}

TEST_F(CompiledSchemeTest, OldVersionLeavesTheSchemeEmptyAndReportsIt)
{
    const QString text = QStringLiteral(
        "HTMLParser: DFM file saved by different version of TSyntaxEditorParser.\n\r"
        "Recompile script to update DFM file.\n\rExpected version was 51 read version was 49");
    QByteArray old = Property;
    // Only the low version byte changes; the high byte is 0, so the reader finds 49 in front of
    // otherwise intact data.
    old[0] = char(49);

    // Loading comes first and raises even when an event handler is set. Outside loading the
    // handler is called if there is one, and otherwise the text is shown. Exactly one of the three
    // happens in each case.
    struct Case {
        const char *what;
        bool loading;
        bool withEvent;
        bool raises;
        bool eventCalled;
        bool shown;
    };
    const Case cases[] = {
        {"loading", true, false, true, false, false},
        {"loading with an event", true, true, true, false, false},
        {"event", false, true, false, true, false},
        {"message", false, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prefill();
        QObject sender;
        int calls = 0;
        QStringList shown;
        TParserDataContext context = named();
        context.Loading = c.loading;
        context.Sender = &sender;
        if (c.withEvent)
            context.OnParserVersionError = [&](QObject *from, quint16 found, quint16 expected) {
                ++calls;
                EXPECT_EQ(from, &sender);
                EXPECT_EQ(found, 49);
                EXPECT_EQ(expected, 51);
            };
        context.ShowInformation = [&](const QString &message) { shown << message; };
        if (c.raises) {
            try {
                readInto(old, Target, TargetSettings, context);
                // Reached only if the read returned normally; GoogleTest records the failure and
                // execution goes on to the checks below.
                ADD_FAILURE() << "no exception";
            } catch (const ESyntaxEditorParserError &e) {
                EXPECT_EQ(e.Message(), text);
            }
        } else {
            EXPECT_NO_THROW(readInto(old, Target, TargetSettings, context));
        }
        EXPECT_EQ(calls, c.eventCalled ? 1 : 0);
        EXPECT_EQ(shown, c.shown ? QStringList{text} : QStringList());
        // The target has to end up empty however the mismatch is reported, even when nothing is
        // raised.
        expectEmpty(Target, TargetSettings, EmptySettings);
    }
}

// Every read that fails leaves the scheme empty and names the scheme.
void expectFailure(const QByteArray &property, TTokenizerTables &t, TSM_Settings &s,
                   const QByteArray &emptySettings, const QString &message = QString())
{
    try {
        readInto(property, t, s);
        // Without this line a read that succeeds would get past the handlers and be judged only by
        // the state of the target.
        ADD_FAILURE() << "no exception";
    } catch (const ESyntaxEditorParserError &) {
        // Handlers are tried from top to bottom. A version error has to land here, so that it
        // cannot pass for the expected failure in the handler below.
        ADD_FAILURE() << "version error";
    } catch (const ESyntaxEditor &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("HTMLParser: "))) << e.Message().toStdString();
        if (!message.isEmpty()) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    expectEmpty(t, s, emptySettings);
}

// Cuts inside the version, the length and the container all count, starting with no bytes at all.
// The message depends on where the cut falls, so only its prefix is checked.
TEST_F(CompiledSchemeTest, EveryTruncatedPropertyRaisesAndLeavesTheSchemeEmpty)
{
    for (qsizetype n = 0; n < Property.size(); ++n) {
        SCOPED_TRACE(n);
        prefill();
        expectFailure(Property.left(n), Target, TargetSettings, EmptySettings);
    }
}

// The cut stream is compressed again with a matching length, so header and container are intact
// and the sections themselves run out of bytes. That allows one exact message for each cut.
TEST_F(CompiledSchemeTest, EveryTruncatedSectionStreamRaisesAndLeavesTheSchemeEmpty)
{
    const QByteArray sections = sectionsOf(Property);
    for (qsizetype n = 0; n < sections.size(); ++n) {
        SCOPED_TRACE(n);
        prefill();
        expectFailure(propertyFrom(51, sections.left(n)), Target, TargetSettings, EmptySettings,
                      QStringLiteral("HTMLParser: Stream read error"));
    }
}

TEST_F(CompiledSchemeTest, DamagedPropertiesRaiseAndLeaveTheSchemeEmpty)
{
    const QByteArray sections = sectionsOf(Property);
    TSM_Settings defaults;
    const QByteArray head = settingsBytes(defaults);
    TTokenizerTables none;
    const QByteArray noWords = streamOf(none.Keywords);
    const TByteSet any = TByteSet::Full();

    // Everything after the keywords, appended to the duplicate word case so that its stream is
    // complete and the conflict is the only thing wrong with it.
    const QByteArray afterWords =
        sections.mid(settingsBytes(SourceSettings).size() + streamOf(Source.Keywords).size());
    QByteArray badMagic = Property;
    badMagic[6] = 'X';
    QByteArray sizeOff = Property;
    // Offset 10 is the first byte behind the magic. The sum wraps from 255 to 0, so the byte
    // changes whatever it held.
    sizeOff[10] = char(quint8(sizeOff[10]) + 1);
    // The same word twice in one state.
    const QByteArray twice = Bytes()
                                 .i32(0)
                                 .i32(2)
                                 .u8(2).raw("if").group({}).set(TByteSet{0}).i32(5)
                                 .u8(2).raw("if").group({}).set(TByteSet{0}).i32(6)
                                 .u8(0)
                                 .b;
    // An end part of five groups.
    const QByteArray fiveGroups = Bytes()
                                      .raw(head).raw(noWords)
                                      .i32(1).u8(1).u8(0).group(any).u8(0)
                                      .u8(0).u8(0).u8(5)
                                      .group(any).group(any).group(any).group(any).group(any)
                                      .b;
    struct Case {
        const char *what;
        QByteArray property;
        // Left empty where the exact text does not matter; expectFailure then checks the prefix
        // alone.
        QString message;
    };
    const Case cases[] = {
        {"wrong magic", badMagic, {}},
        {"container size off by one", sizeOff, {}},
        {"negative count", propertyFrom(51, Bytes().raw(head).raw(noWords).i32(-1).b),
         QStringLiteral("HTMLParser: Stream read error")},
        {"count beyond the stream", propertyFrom(51, Bytes().raw(head).raw(noWords).i32(0).i32(0x7FFFFFFF).b),
         QStringLiteral("HTMLParser: Stream read error")},
        {"five end groups", propertyFrom(51, fiveGroups), QStringLiteral("HTMLParser: Stream read error")},
        {"keyword conflict", propertyFrom(51, head + twice + afterWords),
         QStringLiteral("HTMLParser: Duplicate keyword - 'if'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prefill();
        expectFailure(c.property, Target, TargetSettings, EmptySettings, c.message);
    }
}

// Damage may still decode to a valid scheme, so success is allowed and its content is not
// compared. It must merely be possible to write the result again.
TEST_F(CompiledSchemeTest, RandomDamageRaisesOrReadsAWritableScheme)
{
    const QByteArray sections = sectionsOf(Property);
    // A fixed seed repeats the same damage in each run, so a failing round can be reproduced by
    // its number.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Half the rounds damage the container, half the section stream inside a sound one.
        const bool inside = round % 2 == 1;
        QByteArray damaged = inside ? sections : Property;
        // One to four bytes are hit. The XOR value lies between 1 and 255, so a hit never leaves
        // its byte as it was, though two hits on the same byte can cancel out.
        const int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i)
            damaged[qsizetype(rng() % quint32(damaged.size()))] ^= char(1 + rng() % 255);
        const QByteArray property = inside ? propertyFrom(51, damaged) : damaged;
        prefill();
        try {
            readInto(property, Target, TargetSettings);
        } catch (const ESyntaxEditor &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("HTMLParser: ")));
            expectEmpty(Target, TargetSettings, EmptySettings);
            // A failed read has been checked in full here and leaves nothing to write.
            continue;
        }
        EXPECT_NO_THROW(propertyOf(Target, TargetSettings));
    }
}

TEST_F(CompiledSchemeTest, FailedWriteRaisesAndWritesNothing)
{
    Source.DefaultTable['x'] = Source.DefaultTable['"'];
    // An id that no group was registered under. The entry for '"' (34) is written before 'x'
    // (120), so the writer meets the error with part of the sections already produced.
    Source.DefaultTable['x']->BodyPart.Group = 999;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        WriteParserData(out, Source, SourceSettings, Name);
        ADD_FAILURE() << "no exception";
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("HTMLParser: Invalid Set ID (999)"));
    }
    // Even the version and length must not have reached the output, so a failed write leaves no
    // partial property behind.
    EXPECT_TRUE(out.data().isEmpty());
    // The writer has to restore the version on its error path as well as after success.
    EXPECT_EQ(SourceSettings.StreamVersion, std::numeric_limits<qint32>::max());
}

} // namespace
