/*
 * Checks how plug-in rows are read from an ini file, how a menu name splits into group, caption
 * and placement, how a tag becomes a prefix, and how a library name leads to a file beside the
 * program. The library files made here are empty, so names and places alone are judged.
 */
#include "shell/common/plugin_table.h"

#include "platform/plugin_library.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

TEST(PluginTable, ReadsTheFirstRunTable)
{
    const QList<TPluginRow> rows = ReadPluginTable(TIniFile(ORV_TEST_DATA "/first_run/ORVHTML.ini"));
    ASSERT_EQ(rows.size(), 18);
    // The keys in the file count from 1 and the list from 0, so this is the row of ID3.
    EXPECT_EQ(rows[2].ID, 5003);
    EXPECT_EQ(rows[2].Group, "&Standard experts");
    EXPECT_EQ(rows[2].Caption, "&Link expert...");
    EXPECT_EQ(rows[2].Placement, 0);
    EXPECT_EQ(rows[2].ImgIndex, 22);
    EXPECT_EQ(rows[2].Ftype, 1);
    EXPECT_EQ(rows[5].Tag, "a href=\"mailto:");
    EXPECT_EQ(rows[0].ImgIndex, -1);
    EXPECT_EQ(rows[12].Placement, 1);
    for (const TPluginRow &r : rows) {
        EXPECT_TRUE(r.PlacementOk) << r.Row;
        EXPECT_EQ(r.Dll, "libPelkor.so");
    }
}

TEST(PluginTable, MenuNamesAndTagPrefixes)
{
    struct Case {
        const char *menuName, *group, *caption;
        bool ok;
        int placement;
    };
    // Group and caption are filled even when the placement is missing or no number. The -1 in
    // those rows is not compared.
    const Case cases[] = {
        {"&Forms|&Form expert...|1", "&Forms", "&Form expert...", true, 1},
        {"G|C|2|extra", "G", "C", false, -1},
        {"G|C|", "G", "C", false, -1},
        {"G|C", "G", "C", false, -1},
        {"", "", "", false, -1},
        {"G||0", "G", "", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuName);
        QString group, caption;
        qint32 placement = 99;
        EXPECT_EQ(SplitMenuName(c.menuName, group, caption, placement), c.ok);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(caption, c.caption);
        if (c.ok) {
            EXPECT_EQ(placement, c.placement);
        }
    }
    // Prefixes are in lower case, and a bare name gets a blank behind it.
    EXPECT_EQ(PluginTagPrefix("A HREF"), "a href");
    EXPECT_EQ(PluginTagPrefix("img"), "img ");
    EXPECT_EQ(PluginTagPrefix("a"), "a ");
}

TEST(PluginTable, ADamagedRowCountStopsAtTheLastRow)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("s.ini"));
    f.open(QIODevice::WriteOnly);
    f.write("[Plugins]\nExpertCount=99999999\nID1=5001\nDll1=pelkor.dll\nID2=5002\n");
    f.close();
    const QList<TPluginRow> rows = ReadPluginTable(TIniFile(dir.filePath("s.ini")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].ID, 5002);
    // The second row has no menu name, so it is kept but its placement is marked as bad.
    EXPECT_FALSE(rows[1].PlacementOk);
}

TEST(PluginTable, LibrariesAreFoundBesideTheProgramOnly)
{
    QTemporaryDir program;
    QFile(program.filePath("libPelkor.so")).open(QIODevice::WriteOnly);
    QFile(program.filePath("libOther.so")).open(QIODevice::WriteOnly);
    struct Case {
        const char *name, *found;
    };
    // A .dll name is matched without regard to case, and a name with a folder in it finds nothing.
    const Case cases[] = {
        {"libPelkor.so", "libPelkor.so"}, {"pelkor.dll", "libPelkor.so"}, {"PELKOR.DLL", "libPelkor.so"},
        {"Other.dll", "libOther.so"},      {"missing.dll", ""},            {"../libPelkor.so", ""},
        {"/usr/lib/libc.so.6", ""},        {"sub\\pelkor.dll", ""},        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString found = ResolvePluginLibrary(program.path(), c.name);
        EXPECT_EQ(found, *c.found ? program.filePath(c.found) : QString());
    }
}
