/*
 * Checks the plain functions behind the option pages that show lists: turning key pairs into lines
 * and back, keeping word lists sorted, and choosing the state of a page's two buttons. None of it
 * needs a window, since input and result are ordinary values. The larger tests walk a table of
 * rows and print a row's input on failure, so one bad row does not hide the others.
 */
#include "editor/control/options_list_pages.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

} // namespace

TEST(OptionsListPages, PairLinesAndTheirParseBack)
{
    const struct {
        TKeyPair Pair;
        const char *Line;
    } cases[] = {
        {{TShortCut(scCtrl | 'K'), TShortCut('B')}, "[Ctrl+K]  [B]"},
        {{TShortCut(scCtrl | VK_OEM_6), 0}, "[Ctrl+]]  [<none>]"},
        {{TShortCut(VK_OEM_6), TShortCut(VK_OEM_6)}, "[]]  []]"},
        {{TShortCut(scShift | scCtrl | VK_F1), 0}, "[Shift+Ctrl+F1]  [<none>]"},
        {{TShortCut(scAlt | VK_NEXT), TShortCut(VK_OEM_4)}, "[Alt+PgDn]  [[]"},
        {{TShortCut(VK_TAB), TShortCut('X')}, "[Tab]  [X]"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(S(KeyPairText(c.Pair)), c.Line);
        const TKeyPair back = ParseKeyPairLine(QString::fromLatin1(c.Line));
        EXPECT_EQ(back.First, c.Pair.First) << c.Line;
        EXPECT_EQ(back.Second, c.Pair.Second) << c.Line;
    }
    // An empty line is valid input and gives a pair with both keys zero.
    EXPECT_EQ(ParseKeyPairLine(QString()), TKeyPair{});
}

TEST(OptionsListPages, SortedListsIgnoreLetterCase)
{
    // The words arrive out of order, so every insertion has to find its place: "alpha2" comes last
    // and lands between "Alpha" and "beta".
    QStringList list;
    for (const char *word : {"beta", "Alpha", "gamma", "alpha2"})
        InsertSorted(list, QString::fromLatin1(word));
    EXPECT_EQ(list, (QStringList{"Alpha", "alpha2", "beta", "gamma"}));
    EXPECT_TRUE(ContainsWord(list, QStringLiteral("ALPHA")));
    // The result tells whether a word was removed, so the second call, which finds "beta" already
    // gone, must return false.
    EXPECT_TRUE(RemoveWord(list, QStringLiteral("BETA")));
    EXPECT_FALSE(RemoveWord(list, QStringLiteral("beta")));
    // An entry is a word, a TAB and its replacement, or the word alone. Only the part before the
    // TAB is searched: "the" is a replacement here, hence -1.
    const QStringList entries = {"Teh\tthe", "adn\tand", "recieve"};
    EXPECT_EQ(EntryOfWord(entries, QStringLiteral("teh")), 0);
    EXPECT_EQ(EntryOfWord(entries, QStringLiteral("RECIEVE")), 2);
    EXPECT_EQ(EntryOfWord(entries, QStringLiteral("the")), -1);
}

TEST(OptionsListPages, AutoCorrectButtons)
{
    const QStringList entries = {"adn\tand", "teh\tthe", "wierd"};
    const QStringList words = {"adn", "teh", "wierd"};
    // An empty word disables both buttons and an unknown word enables the first. A known word
    // enables the second, captioned Delete if the replacement equals the stored one and Replace
    // otherwise. Select is the entry's index when the replacement is empty and the entry has a
    // TAB: "TEH" gives 1, but "wierd" gives -1.
    const struct {
        const char *Replace, *With;
        bool First, Second;
        const char *Caption;
        int Select;
    } cases[] = {
        {"", "", false, false, "", -1},
        {"", "x", false, false, "", -1},
        {"new", "", true, false, "", -1},
        {"new", "word", true, false, "", -1},
        {"teh", "the", false, true, "Delete", -1},
        {"TEH", "the", false, true, "Delete", -1},
        {"teh", "then", false, true, "Replace", -1},
        {"adn", "", false, true, "Replace", 0},
        {"TEH", "", false, true, "Replace", 1},
        {"wierd", "", false, true, "Replace", -1},
    };
    for (const auto &c : cases) {
        const TListButtons state = AutoCorrectButtonState(entries, words, QString::fromLatin1(c.Replace),
                                                          QString::fromLatin1(c.With));
        EXPECT_EQ(state.FirstEnabled, c.First) << c.Replace << "/" << c.With;
        EXPECT_EQ(state.SecondEnabled, c.Second) << c.Replace << "/" << c.With;
        EXPECT_EQ(S(state.Second), c.Caption) << c.Replace << "/" << c.With;
        EXPECT_EQ(state.Select, c.Select) << c.Replace << "/" << c.With;
    }
    // A word added without a replacement is its word and a TAB.
    const TListButtons added = AutoCorrectButtonState({"new\t"}, {"new"}, QStringLiteral("New"), QString());
    // The empty replacement equals the empty text after the TAB, so this is Delete, whereas
    // "wierd" without a TAB gave Replace.
    EXPECT_EQ(S(added.Second), "Delete");
    EXPECT_EQ(added.Select, 0);
}

TEST(OptionsListPages, TemplateButtons)
{
    const QStringList entries = {"tab\tA table", "td"};
    const QStringList names = {"tab", "td"};
    const QString stored = QStringLiteral("<table>\r</table>");
    // Delete needs both the description and the text to equal what is stored. One extra "x" in the
    // text, or another description, turns the caption into Replace.
    const struct {
        const char *Name, *Description;
        bool Known;
        const char *Text;
        bool First, Second;
        const char *Caption;
    } cases[] = {
        {"", "x", false, "", false, false, ""},
        {"new", "", false, "", true, false, ""},
        {"TAB", "A table", true, "<table>\r</table>", false, true, "Delete"},
        {"tab", "A table", true, "<table>\r</table>x", false, true, "Replace"},
        {"tab", "Another", true, "<table>\r</table>", false, true, "Replace"},
        {"td", "", true, "", false, true, "Replace"},
    };
    for (const auto &c : cases) {
        // A null pointer means that no text is stored under the name, which differs from a stored
        // text that is empty.
        const TListButtons state =
            TemplateButtonState(entries, names, QString::fromLatin1(c.Name), QString::fromLatin1(c.Description),
                                c.Known ? &stored : nullptr, QString::fromLatin1(c.Text));
        EXPECT_EQ(state.FirstEnabled, c.First) << c.Name << "/" << c.Text;
        EXPECT_EQ(state.SecondEnabled, c.Second) << c.Name << "/" << c.Text;
        EXPECT_EQ(S(state.Second), c.Caption) << c.Name << "/" << c.Text;
    }
}
