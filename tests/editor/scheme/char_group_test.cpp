/*
 * Checks how textual descriptions become byte sets, how these sets answer membership, and how they
 * are written to and read from streams, alone and shared in a manager. The parser runs over a
 * table of descriptions, each with its expected set, negate flag and end position. The stream
 * tests compare exact bytes, so a change of the stored form shows up here.
 */
#include "editor/scheme/char_group.h"
#include "editor/scheme/scheme_stream.h"

#include "tests/editor/scheme_object_streams.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

TByteSet range(int from, int to)
{
    TByteSet s;
    s.IncludeRange(from, to);
    return s;
}

} // namespace

TEST(ParseCharGroup, Specifications)
{
    struct Case {
        const char *name;
        QString text;
        // Positions count from 1, and the parser moves on past what it read: "[^a-z]" has six
        // characters, so it ends at 7.
        int start;
        TByteSet chars;
        quint8 negate;
        int end; // position after the description
    };
    // The escape "\x141" is 321, and 321 - 256 = 65 is "A". An escaped opening bracket outside a
    // class adds no character, yet both its characters are consumed.
    const Case cases[] = {
        {"single character", "a", 1, TByteSet{'a'}, 0, 2},
        {"single character, rest left", "ab", 1, TByteSet{'a'}, 0, 2},
        {"from a later position", "xy", 2, TByteSet{'y'}, 0, 3},
        {"range", "a-c", 1, range('a', 'c'), 0, 4},
        {"range of one", "b-b", 1, TByteSet{'b'}, 0, 4},
        {"negated class", "[^a-z]", 1, range('a', 'z'), 1, 7},
        {"class of characters and ranges", "[_a-cX0-1]", 1,
         TByteSet{'_', 'a', 'b', 'c', 'X', '0', '1'}, 0, 11},
        {"class without its closing bracket", "[ab", 1, TByteSet{'a', 'b'}, 0, 4},
        {"escaped bracket alone", "\\[", 1, TByteSet{}, 0, 3},
        {"escaped bracket in a class", "[\\[]", 1, TByteSet{'['}, 0, 5},
        {"escaped closing bracket in a class", "[\\]a]", 1, TByteSet{']', 'a'}, 0, 6},
        {"closing bracket outside a class", "]x", 1, TByteSet{']'}, 0, 2},
        {"escaped closing bracket outside a class", "\\]x", 1, TByteSet{']'}, 0, 3},
        {"octal escape", "\\101", 1, TByteSet{'A'}, 0, 5},
        {"hexadecimal escape", "\\x41", 1, TByteSet{'A'}, 0, 5},
        {"unicode escape, either case", "\\U41", 1, TByteSet{'A'}, 0, 5},
        {"hexadecimal escape modulo 256", "\\x141", 1, TByteSet{'A'}, 0, 6},
        {"octal range", "[\\101-\\132]", 1, range('A', 'Z'), 0, 12},
        {"letter escapes", "[\\t\\b\\r\\n\\s\\E]", 1, TByteSet{9, 8, 10, 13, 32, 27}, 0, 15},
        {"escaped other character", "\\q", 1, TByteSet{'q'}, 0, 3},
        {"escaped hyphen is no range", "[a\\-c]", 1, TByteSet{'a', '-', 'c'}, 0, 7},
        {"character above U+00FF counts as 0xFF", QString(QChar(0x20AC)), 1, TByteSet{0xFF}, 0, 2},
        {"empty text", "", 1, TByteSet{}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TSM_CharGroup group;
        // A character no case expects, so a parser that added to the group instead of clearing it
        // first would fail here.
        group.AddChar('!');
        int position = c.start;
        ParseCharGroup(c.text, position, group);
        EXPECT_EQ(group.Chars, c.chars);
        EXPECT_EQ(group.Negate, c.negate);
        EXPECT_EQ(position, c.end);
    }
}

TEST(ParseCharGroup, DescendingRangesAreRefused)
{
    for (const char *text : {"z-a", "[b-a]", "a-"}) {
        SCOPED_TRACE(text);
        TSM_CharGroup group;
        int position = 1;
        try {
            ParseCharGroup(text, position, group);
            FAIL() << "no error";
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), "Characters not in correct order for range specifier");
        }
    }
}

TEST(CharGroup, ContainsHonoursNegateAndFoldsWideCharacters)
{
    TSM_CharGroup lower;
    int position = 1;
    ParseCharGroup("[^a-z]", position, lower);
    EXPECT_TRUE(lower.Contains(u'A'));
    EXPECT_FALSE(lower.Contains(u'q'));
    EXPECT_FALSE(lower.IsEmpty());

    TSM_CharGroup high;
    high.AddChar(0xFF);
    EXPECT_TRUE(high.Contains(0xFF));
    // Characters above 0xFF are looked up as 0xFF, so 0x4E2D is found and its low byte does not
    // matter.
    EXPECT_TRUE(high.Contains(0x4E2D));
    EXPECT_FALSE(high.Contains(0xFE));

    TSM_CharGroup any;
    any.Negate = 1;
    // The group counts as empty by its set alone, although the negation makes it contain each
    // character.
    EXPECT_TRUE(any.IsEmpty());
    EXPECT_TRUE(any.Contains(u'x'));
}

TEST(CharGroup, StreamFormAndExtendedRanges)
{
    TSM_CharGroup group;
    group.AddRange('a', 'b');
    group.Negate = 1;
    QByteArray bytes = streamOf(group);
    QByteArray expected(32, '\0');
    // "a" is 97: byte 12 (97 / 8), bit 1; "b" is bit 2 of the same byte, together 0x06. The five
    // bytes behind the 32 are a range count of 0 and the negate flag.
    expected['a' >> 3] = char(0x06);
    expected += QByteArray("\0\0\0\0\x01", 5);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    // A stream may carry extended ranges: their low bytes are added.
    QByteArray withRanges(32, '\0');
    // A count of 2, the negate flag 0 and two ranges with 16-bit ends. 0x0130 to 0x0132 gives the
    // low bytes 0x30 to 0x32, "0" to "2"; 0x0041 gives "A".
    withRanges += QByteArray("\x02\0\0\0\0" "\x30\x01\x32\x01" "\x41\x00\x41\x00", 13);
    QBuffer in(&withRanges);
    in.open(QIODevice::ReadOnly);
    TSM_CharGroup read;
    read.LoadFromStream(in);
    EXPECT_EQ(read.Chars, (TByteSet{'0', '1', '2', 'A'}));
    EXPECT_EQ(read.Negate, 0);
    EXPECT_TRUE(in.atEnd());
}

TEST(CharGroupManager, SharesEqualGroupsAndChecksIds)
{
    TSM_CharGroupManager manager;
    TSM_CharGroup a, b, negatedA;
    a.AddChar('a');
    b.AddChar('b');
    negatedA.AddChar('a');
    negatedA.Negate = 1;
    EXPECT_EQ(manager.AddGroup(a), 0);
    EXPECT_EQ(manager.AddGroup(b), 1);
    EXPECT_EQ(manager.AddGroup(a), 0);
    // The negate flag is part of the comparison, so the same characters negated get an id of their
    // own.
    EXPECT_EQ(manager.AddGroup(negatedA), 2);
    EXPECT_EQ(manager.Count(), 3);
    EXPECT_TRUE(manager.GetGroup(1).Equals(b));
    for (int id : {3, -1}) {
        try {
            manager.GetGroup(id);
            FAIL() << id;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), QString("Invalid Set ID (%1)").arg(id));
        }
    }

    QByteArray bytes = streamOf(manager);
    // Four bytes of count, then 32 + 4 + 1 = 37 for each group.
    EXPECT_EQ(bytes.size(), 4 + 3 * 37);
    TSM_CharGroupManager copy;
    // A group from before the load, which has to be gone for the bytes to match.
    copy.AddGroup(b);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    copy.LoadFromStream(in);
    EXPECT_EQ(streamOf(copy), bytes);

    QByteArray truncated = bytes.left(bytes.size() - 1);
    QBuffer cut(&truncated);
    cut.open(QIODevice::ReadOnly);
    EXPECT_THROW(copy.LoadFromStream(cut), EReadError);
}
