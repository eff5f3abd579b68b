/*
 * Checks that scheme objects are copied in depth and only within their own class. The tests change
 * a copy, assign an object to itself or try a foreign class, then look at the object that has to
 * stay as it was. TSM_CharGroup serves as the single object and TSyntaxKeywords as the one holding
 * a list of definitions.
 */
#include "editor/scheme/char_group.h"
#include "editor/scheme/keywords.h"
#include "editor/scheme/scheme_base.h"

#include <gtest/gtest.h>

TEST(SchemeObject, CloneIsASeparateObjectOfTheSameClass)
{
    TSM_CharGroup group;
    group.AddRange('a', 'z');
    group.Negate = 1;
    std::unique_ptr<TSM_CharGroup> copy = CloneOf(group);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Equals(group));
    copy->AddChar('0');
    copy->Negate = 0;
    EXPECT_FALSE(group.Chars.Has('0'));
    EXPECT_EQ(group.Negate, 1);

    TSyntaxKeywords words;
    words.AddKeyword("if", false, 5, TByteSet{0}, TSM_CharGroup());
    std::unique_ptr<TSM_Base> wordsCopy = words.Clone();
    EXPECT_EQ(wordsCopy->ClassName(), "TSyntaxKeywords");
    // Clone returns the base type, so the word list is reached through a reference cast, which
    // throws std::bad_cast on a wrong class.
    auto &typed = dynamic_cast<TSyntaxKeywords &>(*wordsCopy);
    typed.AddKeyword("else", false, 6, TByteSet{0}, TSM_CharGroup());
    EXPECT_EQ(words.Definitions().size(), 1u);
    EXPECT_EQ(typed.Definitions().size(), 2u);
}

TEST(SchemeObject, AssignCopiesOnlyFromItsOwnClass)
{
    TSM_CharGroup source;
    source.AddChar('x');
    TSM_CharGroup target;
    target.AddChar('y');
    target.Assign(source);
    EXPECT_TRUE(target.Equals(source));
    target.Assign(target);
    EXPECT_TRUE(target.Equals(source));

    TSyntaxKeywords words;
    words.AddKeyword("if", false, 5, TByteSet{0}, TSM_CharGroup());
    try {
        words.Assign(source);
        FAIL() << "assigned a group to a word list";
    } catch (const ESyntaxEditor &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TSM_CharGroup to TSyntaxKeywords");
    }
    EXPECT_EQ(words.Definitions().size(), 1u);
}
