#include "editor/scheme/word_store.h"

#include <gtest/gtest.h>

TEST(WordStore, StoresWordsWithoutRegardToCase)
{
    TWordStore store;
    store.AddText(u"clRed", QStringLiteral("255"));
    store.AddText(u"clRedder", QStringLiteral("1"));
    store.AddCode(u"name", 21);
    store.AddText(u"", QStringLiteral("ignored"));
    store.AddText(u"Empty", QString());

    ASSERT_NE(store.FindText(u"CLRED"), nullptr);
    EXPECT_EQ(*store.FindText(u"clred"), "255");
    EXPECT_EQ(*store.FindText(u"CLREDDER"), "1");
    // A prefix of a stored word is not stored; a word with a code has no text.
    EXPECT_EQ(store.FindText(u"clRe"), nullptr);
    EXPECT_FALSE(store.Contains(u"clRe"));
    EXPECT_EQ(store.FindText(u"name"), nullptr);
    EXPECT_TRUE(store.Contains(u"NAME"));
    // An empty text is a text: the word expands to nothing.
    ASSERT_NE(store.FindText(u"empty"), nullptr);
    EXPECT_TRUE(store.FindText(u"empty")->isEmpty());
    EXPECT_FALSE(store.Contains(u""));
    EXPECT_EQ(store.Count(), 4);

    store.AddText(u"CLRED", QStringLiteral("0"));
    EXPECT_EQ(*store.FindText(u"clRed"), "0");
    EXPECT_EQ(store.Count(), 4);

    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_FALSE(store.Contains(u"clRed"));
    store.AddCode(u"c", 1);
    EXPECT_TRUE(store.Contains(u"C"));
}

TEST(WordStore, MatchLongestStopsOnWordBoundaries)
{
    TWordStore store;
    for (auto [word, code] : {std::pair{u"=", 25}, {u"(", 35}, {u"name", 21}, {u"%%handler", 26},
                              {u"%%handlers", 26}, {u"%%hand", 99}, {u"or", 81}, {u"options", 23}})
        store.AddCode(word, code);

    struct Case {
        const char16_t *text;
        qsizetype start;
        int code;
        qsizetype end;
    };
    const Case cases[] = {
        {u"name=1", 0, 21, 4},
        {u"NAME", 0, 21, 4},
        {u"name2", 0, -1, 0},        // runs on into an identifier
        {u"name_", 0, -1, 0},
        {u"names", 0, -1, 0},
        {u"(name", 0, 35, 1},        // a sign before a letter is a word of its own
        {u"x=", 1, 25, 2},
        {u"%%handlers ", 0, 26, 10}, // the longest word wins
        {u"%%HANDLER(", 0, 26, 9},
        {u"%%handx", 0, -1, 0},
        {u"%%hand!", 0, 99, 6},
        {u"%%handlerz", 0, -1, 0},   // neither stored word may end inside "handlerz"
        {u"or(", 0, 81, 2},
        {u"option", 0, -1, 0},
        {u"xor", 1, 81, 3},          // the character before the start is not looked at
        {u"", 0, -1, 0},
        {u"=", 1, -1, 1},
    };
    for (const Case &c : cases) {
        qsizetype position = c.start;
        EXPECT_EQ(store.MatchLongest(QStringView(c.text), position), c.code)
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(position, c.end) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(WordStore, WordsBeyondLatin1AreStoredExactly)
{
    TWordStore store;
    store.AddCode(u"\u20ACx", 1);
    store.AddCode(u"\u00FFy", 2);
    qsizetype position = 0;
    EXPECT_EQ(store.MatchLongest(u"\u20ACx ", position), 1);
    position = 0;
    EXPECT_EQ(store.MatchLongest(u"\u0100y", position), -1);
    position = 0;
    EXPECT_EQ(store.MatchLongest(u"\u00FFy", position), 2);
}
