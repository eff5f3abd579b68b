/*
 * Checks how string lists and colour lists are stored in and read from an ini file, including
 * files with missing entries or a wrong count. Each test fills one file in its own temporary
 * folder with raw bytes and opens it as a TIniFile.
 */
#include "platform/ini_lists.h"

#include "platform/colour_text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The QFile is destroyed on return, which flushes the bytes before the caller opens the path. A
// second call with the same folder replaces the file.
QString iniWith(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString name = dir.filePath("lists.ini");
    QFile f(name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return name;
}

} // namespace

TEST(IniLists, StringListEntriesSurviveBlanksAndQuotes)
{
    QTemporaryDir dir;
    TIniFile ini(iniWith(dir, ""));
    const QStringList entries{"  leading", "trailing  ", "\"quoted\"", "'single'", "", "a=b;c", "~tilde~"};
    SaveStringList(entries, ini, "find", "lastsword");
    // Loading appends, so "kept" must still come first in the result.
    QStringList back{"kept"};
    LoadStringList(back, ini, "find", "lastsword");
    EXPECT_EQ(back, QStringList{"kept"} + entries);
    EXPECT_EQ(ini.ReadString("find", "lastsword1", QString()), "~  leading~");
}

TEST(IniLists, StoredEntriesLoseTheirFirstAndLastCharacter)
{
    QTemporaryDir dir;
    const TIniFile ini(iniWith(dir, "[p]\nQnum=5\nQ1=plain\nQ2=~x~\nQ3=y\nQ5=~z~\nQ9=~beyond count~\n"));
    QStringList list;
    // The ends are cut whether or not they are tildes: "plain" gives "lai", and the single "y"
    // gives an empty entry.
    LoadStringList(list, ini, "p", "Q");
    // Q4 is missing and reads as "~~"; Q9 lies above the count and is ignored.
    EXPECT_EQ(list, QStringList({"lai", "x", "", "", "z"}));
}

TEST(IniLists, ADamagedCountStopsAtTheLastEntryPresent)
{
    QTemporaryDir dir;
    // Reading must end after entry 2 instead of adding blanks up to the count.
    const TIniFile ini(iniWith(dir, "[p]\nnum=2000000000\n1=~a~\n2=~b~\n"));
    QStringList list;
    LoadStringList(list, ini, "p", "");
    EXPECT_EQ(list, QStringList({"a", "b"}));
    const TIniFile negative(iniWith(dir, "[p]\nnum=-4\n1=~a~\n"));
    list.clear();
    LoadStringList(list, negative, "p", "");
    EXPECT_TRUE(list.isEmpty());
}

TEST(IniLists, ColourListLoadsDefaultFirstAndSkipsWhatDoesNotConvert)
{
    QTemporaryDir dir;
    const TIniFile ini(iniWith(dir, "[LastColors]\nnum=5\nc1=clBlue\ncn1=blue\nc2=nonsense\ncn2=broken\n"
                                    "c3=$00112233\ncn3=mine\nc4=clRed\ncn4=BLUE\nc5=clWhite\ncn5=Default\n"));
    // Red sits in the low byte, so clBlue is 0xFF0000. Entries 4 and 5 drop out because their
    // names repeat "blue" and "default" in another case.
    const QList<TColorListItem> expected{
        {"default", 0xFFFFFF}, {"blue", 0xFF0000}, {"mine", 0x112233}};
    EXPECT_EQ(ReadColorList(ini), expected);
}

TEST(IniLists, SixtyColoursLoadAndTheFirstFortyNineSaveBack)
{
    QTemporaryDir dir;
    QByteArray bytes = "[LastColors]\nnum=60\n";
    for (int i = 1; i <= 60; ++i)
        bytes += "c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\ncn" + QByteArray::number(i)
                 + "=colour " + QByteArray::number(i) + "\n";
    TIniFile ini(iniWith(dir, bytes));
    const QList<TColorListItem> loaded = ReadColorList(ini);
    ASSERT_EQ(loaded.size(), 61);
    EXPECT_EQ(loaded[60], (TColorListItem{"colour 60", 60}));

    // The built-in default at index 0 is not written, so c1 holds loaded[1]. Reloading gives that
    // default plus 49 saved colours, hence mid(0, 50).
    WriteColorList(ini, loaded);
    EXPECT_EQ(ini.ReadInteger("LastColors", "num", 0), 49);
    EXPECT_EQ(ini.ReadString("LastColors", "c1", QString()), "$00000001");
    EXPECT_EQ(ini.ReadString("LastColors", "cn49", QString()), "colour 49");
    // Keys above the new count stay and are ignored.
    EXPECT_EQ(ini.ReadString("LastColors", "cn60", QString()), "colour 60");
    const QList<TColorListItem> reloaded = ReadColorList(ini);
    EXPECT_EQ(reloaded, loaded.mid(0, 50));
}
