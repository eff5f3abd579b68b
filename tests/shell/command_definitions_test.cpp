/*
 * Checks how captions, hints, glyphs, shortcuts and user functions are looked up by command number
 * in an ini-style definitions file. Some tests read the shipped file through one shared instance,
 * to catch gaps or clashes in its data. Others write a small file into a temporary folder and read
 * it back, so that odd, empty and absent entries can be tried. The last test splits command
 * strings and needs no file.
 */
#include "shell/common/command_definitions.h"

#include "platform/key_table.h"
#include "platform/translation.h"
#include "shell/common/command_index.h"
#include "shell/common/config_folder.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The file is loaded on the first call and then shared by the tests that use it; the const
// reference keeps them from changing it for one another.
const TIniFile &shipped()
{
    static const TIniFile dat(QStringLiteral(ORV_DATA_DIR "/function.dat"));
    return dat;
}

} // namespace

// The dispatcher's built-in numbers are the index; every one needs a look on a button.
TEST(CommandDefinitions, EveryBuiltInCommandHasACaptionAndAHint)
{
    for (const TCommandInfo &c : kBuiltInCommands) {
        SCOPED_TRACE(c.number);
        EXPECT_GE(c.number, 1);
        EXPECT_LE(c.number, 702);
        EXPECT_FALSE(GetButtonCaption(c.number, shipped()).isEmpty());
        EXPECT_FALSE(GetButtonHint(c.number, shipped()).isEmpty());
    }
    EXPECT_EQ(GetButtonHint(90, shipped()), "Bold");
    EXPECT_EQ(GetButtonGlyph(90, shipped()), 9);
    // -1 is the answer for a command without a glyph.
    EXPECT_EQ(GetButtonGlyph(93, shipped()), -1);
}

TEST(CommandDefinitions, EveryCommandOnADefaultPanelHasAnEntry)
{
    for (const TDefaultPanel &p : DefaultButtonPanels())
        for (int command : p.commands) {
            SCOPED_TRACE(command);
            EXPECT_TRUE(shipped().SectionExists(QString::number(command)));
        }
    // A number without a section would give Type -1, so this also shows that the shipped file
    // defines 100000.
    EXPECT_EQ(ReadUserFunction(100000, shipped()).Type, ufInsertText);
}

TEST(CommandDefinitions, SpecialCharacterCaptionsAreTheCharactersInserted)
{
    // The 64 numbers follow the code points from U+00C0 to U+00FF: 11192 gives 0xC0, and 11255
    // gives 0xC0 + 63 = 0xFF.
    for (int n = 11192; n <= 11255; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(GetButtonCaption(n, shipped()), QString(QChar(0xC0 + (n - 11192))));
    }
}

TEST(CommandDefinitions, ShippedShortcutsAreDistinctAndDecode)
{
    const QList<TShortcutEntry> list = ReadShortcutList(shipped());
    QSet<quint16> seen;
    for (const TShortcutEntry &e : list) {
        SCOPED_TRACE(e.Command);
        // Each key code may occur once, since a lookup by key, like commandOf below, stops at the
        // first match.
        EXPECT_FALSE(seen.contains(e.ShortCut));
        seen.insert(e.ShortCut);
        EXPECT_NE(ShortCutToKey(e.ShortCut).key(), Qt::Key_unknown);
    }
    auto commandOf = [&](QKeyCombination key) {
        for (const TShortcutEntry &e : list)
            if (e.ShortCut == KeyToShortCut(key))
                return e.Command;
        // 0 means that no entry has the key.
        return 0;
    };
    EXPECT_EQ(commandOf(Qt::CTRL | Qt::Key_S), 6);
    EXPECT_EQ(commandOf(QKeyCombination(Qt::Key_F3)), 81);
    EXPECT_EQ(commandOf(Qt::SHIFT | Qt::Key_Insert), 504);
    EXPECT_EQ(commandOf(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), 21);
    // The editor's own two-stroke prefixes stay free.
    EXPECT_EQ(commandOf(Qt::CTRL | Qt::Key_K), 0);
    EXPECT_EQ(commandOf(Qt::CTRL | Qt::Key_Q), 0);
}

TEST(CommandDefinitions, LookupsTranslateAndFallBackToDefaults)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("function.dat");
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    // Shortcuts may be hexadecimal with a dollar sign or decimal: 49236 is 0xC054.
    f.write("[5]\ncaption=Close all\nhint=Close all documents\nglyphid=7\nscut=$6057\n"
            "[x]\nscut=16449\n[7]\nscut=0\n[100001]\ncaption=\nscut=49236\n");
    f.close();
    TTranslationDictionary dict;
    // The literal is split after \x9f because the e that follows is a hex digit and would be read
    // as part of the escape.
    dict.LoadFromText("[2]\nClose all=Alle schlie\xc3\x9f" "en\n");
    dict.SetLanguage(2);
    SetActiveDictionary(&dict);
    const TIniFile dat(name);
    EXPECT_EQ(GetButtonCaption(5, dat), QString::fromUtf8("Alle schließen"));
    // The dictionary has no entry for this hint, so the text comes back as it stands in the file.
    EXPECT_EQ(GetButtonHint(5, dat), "Close all documents");
    EXPECT_EQ(GetButtonGlyph(5, dat), 7);
    EXPECT_EQ(GetButtonCaption(100001, dat), "");
    // The active dictionary is a pointer to a local object, so it is reset before that object goes
    // out of scope.
    SetActiveDictionary(nullptr);
    // Section x is left out because its name is no number, and section 7 because its shortcut is
    // 0.
    EXPECT_EQ(ReadShortcutList(dat), QList<TShortcutEntry>({{5, 0x6057, 0}, {100001, 0xC054, 0}}));

    const TIniFile missing(dir.filePath("none.dat"));
    EXPECT_EQ(GetButtonGlyph(5, missing), -1);
    EXPECT_EQ(GetButtonCaption(5, missing), "");
    EXPECT_TRUE(ReadShortcutList(missing).isEmpty());
    EXPECT_EQ(ReadUserFunction(100000, missing).Type, -1);
}

TEST(CommandDefinitions, UserFunctionsOfEachKind)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("function.dat");
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write("[100000]\ntype=0\npretext=~<b>~\nposttext=~</b>~\n"
            "[100001]\ntype=0\npretext=x<br>\x7f\x7fy\nposttext=~\n"
            "[100002]\ntype=1\nsword=~needle ~\nmatchcase=1\nforward=0\nfromtop=1\n"
            "[100003]\ntype=2\nfunc=90;91\n"
            "[100004]\ntype=3\nfilename=tidy\npara=-q %1\n"
            "[100005]\ntype=4\nmacroname=tags.mcr\n"
            "[100006]\ntype=9\n");
    f.close();
    const TIniFile dat(name);
    const TUserFunction wrap = ReadUserFunction(100000, dat);
    EXPECT_EQ(wrap.PreText, "<b>");
    EXPECT_EQ(wrap.PostText, "</b>");
    const TUserFunction lines = ReadUserFunction(100001, dat);
    // The first and last characters are dropped whatever they are, here x and y, and each 0x7f
    // becomes a line break.
    EXPECT_EQ(lines.PreText, "<br>\n\n");
    EXPECT_EQ(lines.PostText, "");
    const TUserFunction search = ReadUserFunction(100002, dat);
    EXPECT_EQ(search.Type, ufSearch);
    // The enclosing marks keep the trailing blank as part of the search text.
    EXPECT_EQ(search.SearchText, "needle ");
    EXPECT_TRUE(search.MatchCase);
    EXPECT_FALSE(search.WholeWords);
    EXPECT_FALSE(search.Forward);
    EXPECT_TRUE(search.FromTop);
    EXPECT_EQ(ReadUserFunction(100003, dat).Commands, "90;91");
    EXPECT_EQ(ReadUserFunction(100004, dat).Params, "-q %1");
    const TUserFunction macro = ReadUserFunction(100005, dat);
    EXPECT_EQ(macro.MacroName, "tags.mcr");
    // Without a count in the section, the macro runs once.
    EXPECT_EQ(macro.MacroCount, 1);
    // An unknown type is passed on as read; only an absent section gives -1.
    EXPECT_EQ(ReadUserFunction(100006, dat).Type, 9);
    EXPECT_EQ(ReadUserFunction(100099, dat).Type, -1);
}

TEST(CommandDefinitions, CommandSequences)
{
    struct Case {
        const char *func;
        QList<TCommandStep> steps;
    };
    // A semicolon ends a step, so text after the last one is dropped: "90;91" yields 90 alone. A
    // step keeps its text as written, blanks included, while its number is parsed without them.
    const Case cases[] = {
        {"90;91;", {{"90", true, 90}, {"91", true, 91}}},
        {"90;91", {{"90", true, 90}}},
        {"", {}},
        {" 90 ;x;91;", {{" 90 ", true, 90}, {"x", false, 0}, {"91", true, 91}}},
        {";", {{"", false, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.func);
        EXPECT_EQ(SplitCommandSequence(c.func), c.steps);
    }
}
