/*
 * Checks the two steps of matching a name: ParseMaskList turns the text into a list, and
 * MatchesMaskList accepts a name that fits at least one mask in it. MatchMask, which takes a
 * single mask, is tried directly at the end.
 */
#include "platform/file_masks.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(FileMasks, ParsingLowerCasesSortsAndDropsRepeats)
{
    struct Case {
        const char *masks;
        QStringList list;
    };
    // One semicolon at the end adds no mask, but empty text becomes "*". So empty text accepts
    // every name, while ";" accepts none.
    const Case cases[] = {
        {"*.HTM;*.htm", {"*.htm"}},
        {"", {"*"}},
        {"*.htm;*.gif;", {"*.gif", "*.htm"}},
        {"*.htm;;*.gif", {"", "*.gif", "*.htm"}}, // the empty mask stays and matches nothing
        {";", {""}},
    };
    for (const Case &c : cases) {
        // Starts with an old entry to show that parsing replaces the list and does not add to it.
        TMaskList list{QStringLiteral("old")};
        ParseMaskList(QString::fromLatin1(c.masks), list);
        EXPECT_EQ(list, c.list) << c.masks;
    }
}

TEST(FileMasks, NamesMatchAsAShellGlobWithoutRegardToCase)
{
    struct Case {
        const char *masks;
        const char *name;
        bool matches;
    };
    // A name without a dot is tried both as it is and with one added: README fits "*." as
    // "readme.". For "*_?.htm" and a_b_c.htm the first "_" leads nowhere, so the search must go on
    // to the second.
    const Case cases[] = {
        {"*.", "README", true},
        {"*.", "readme.txt", false},
        {"a*b*c", "abxbc", true},
        {"a*b*c", "axbyc", true},
        {"a*b*c", "abcx", false},
        {"*a?c", "xabc", true},
        {"*.*", "readme", true}, // the name gets its "." first
        {"*.*", "a.b", true},
        {"", "anything.at.all", true},
        // A literal after "*" is not taken at its first occurrence only.
        {"*_?.htm", "a_b_c.htm", true},
        {"*_?.htm", "a_bc.htm", false},
        {"*a?c", "aabc", true},
        {"a*a", "aaa", true},
        {"*ab", "abab", true},
        // Names without an extension match the mask they are, not only with "." added.
        {"readme", "README", true},
        {"*file", "Makefile", true},
        {"*file", "file.txt", false},
        {"*.htm;*.gif", "A.GIF", true},
        {"*.htm;*.gif", "a.html", false},
        {"?", "a", true},
        {"???", "a", false},
        {"??", "a", true}, // as "a."
        {"a*", "a", true},
        {"*.htm;;", "x", false},
        {";", "x", false},
    };
    for (const Case &c : cases) {
        TMaskList list;
        ParseMaskList(QString::fromLatin1(c.masks), list);
        EXPECT_EQ(MatchesMaskList(QString::fromLatin1(c.name), list), c.matches) << c.masks << " " << c.name;
    }
    // A list without masks accepts every name, unlike a list that holds just an empty mask.
    EXPECT_TRUE(MatchesMaskList(QStringLiteral("x.y"), TMaskList()));
    EXPECT_FALSE(MatchMask(u"x", u""));
    EXPECT_TRUE(MatchMask(u"", u"*"));
    EXPECT_FALSE(MatchMask(u"", u"?"));
}

} // namespace
