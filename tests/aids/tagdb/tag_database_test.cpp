#include "../../shell/fake_shell_context.h"
#include "../../test_files.h"
#include "aids/tagdb/tag_database.h"
#include "platform/tag_file_codec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace orv::testing;

namespace {

// Opens the FIFO for writing once the deadline passes, so a reader blocked on
// it goes on (and reads its end) and the test can fail instead of hanging.
class TFifoDeadline {
public:
    TFifoDeadline(const QString &fifo, std::chrono::seconds after)
        : FPath(QFile::encodeName(fifo)), FThread([this, after] {
              std::unique_lock lock(FMutex);
              if (FDone.wait_for(lock, after, [this] { return FFinished; }))
                  return;
              Fired = true;
              const int writer = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK);
              if (writer >= 0)
                  ::close(writer);
          })
    {
    }
    ~TFifoDeadline()
    {
        {
            std::lock_guard lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        FThread.join();
    }
    std::atomic<bool> Fired = false;

private:
    QByteArray FPath;
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::thread FThread;
};

class TagDatabaseTest : public ::testing::Test {
protected:
    TFakeShellContext context;
    TTagDatabase db{context};

    QString tags(const QString &name) { return context.ConfigDir() + QStringLiteral("tags/") + name; }

    // tag.dat and its index from the definition lines; the index lists every tag line.
    void write(const QStringList &lines)
    {
        QDir().mkpath(context.ConfigDir() + QStringLiteral("tags"));
        WriteFile(tags(QStringLiteral("tag.dat")), EncodeTagDatabase(lines));
        QStringList index{QStringLiteral("all tags")};
        for (const QString &line : lines)
            if (line.startsWith(u'\t') && !line.startsWith(QLatin1String("\t\t")))
                index << line;
        WriteFile(tags(QStringLiteral("tagonly.dat")), JoinTagLines(index));
        db.Load();
    }
    void useShippedData()
    {
        QDir().mkpath(context.ConfigDir() + QStringLiteral("tags"));
        for (const char *name : {"tag.dat", "tagonly.dat"})
            QFile::copy(QStringLiteral(ORV_BUILT_TAG_FOLDER "/") + QLatin1String(name), tags(QLatin1String(name)));
        db.Load();
    }
    void setMask(int mask) { context.Ini().WriteInteger(QStringLiteral("General"), QStringLiteral("TagMask"), mask); }
    // The tree as indented lines: a TAB for each level below the first.
    QStringList treeTexts() const
    {
        const TTagTree &tree = db.TagTree();
        QStringList texts;
        for (int i = 0; i < tree.Count(); ++i) {
            int depth = 0;
            for (int p = tree.Node(i).Parent; p >= 0; p = tree.Node(p).Parent)
                ++depth;
            texts << QString(depth, u'\t') + tree.Node(i).Text;
        }
        return texts;
    }
    QStringList tagNames()
    {
        db.LoadAllTagNames();
        QStringList names;
        const TTagTree &tree = db.TagTree();
        if (!tree.IsEmpty())
            for (int child : tree.Node(0).Children)
                names << db.GetTagInfo(tree.Node(child).Text, QStringLiteral("name"));
        return names;
    }
};

const QStringList kFixture = {
    QStringLiteral("\ttable~7~~~~~1"),
    QStringLiteral("\t\t!HINTA grid of cells~7"),
    QStringLiteral("\t\tborder=~7~~Frame width~0~-1"),
    QStringLiteral("\t\t\t0~7"),
    QStringLiteral("\t\t\t1~5"),
    QStringLiteral("\t\tbgcolor=~2~~Colour~0~-1"),
    QStringLiteral("\t\t\t!COLORS~7"),
    QStringLiteral("\t\tsummary=~5~~Purpose~1~-1"),
    QStringLiteral("\ttbody~7~~~~~1"),
    QStringLiteral("\t\tid=~2~~Name~0~-1"),
    QStringLiteral("\tp~7~~~~~1"),
    QStringLiteral("\t\tclass=~7"),
    QStringLiteral("\tbr~7~~~~~1"),
    QStringLiteral("\t\tclear=~7"),
};

TEST_F(TagDatabaseTest, FieldsAreCutAtTheirTildes)
{
    write(kFixture);
    struct Case {
        const char *line, *field, *expected;
    } const cases[] = {
        {"border=~7~x~Frame width~0~-1", "name", "border="},
        {"border=~7~x~Frame width~0~-1", "support", "7"},
        {"border=~7~x~Frame width~0~-1", "hint", "Frame width"},
        {"border=~7~x~Frame width~0~-1", "long", "0"},
        {"border=~7~x~Frame width~0~-1", "spacer", "-1"},
        {"border=~7~x~Frame width~0~-1", "closingtag", ""},
        {"table~7~~~~~1", "closingtag", "1"},
        {"table~7", "hint", ""},
        {"table", "support", ""},
        {"table~7", "Support", "XXXX"},
        {"table~7", "", "XXXX"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db.GetTagInfo(QString::fromLatin1(c.line), QString::fromLatin1(c.field)),
                  QString::fromLatin1(c.expected))
            << c.line << " " << c.field;
}

// closingBR decides for "br" either way; closingP only adds one to "p".
TEST_F(TagDatabaseTest, TheClosingTagSettingsComeBeforeTheStoredField)
{
    const QString general = QStringLiteral("General");
    struct Case {
        bool closingP, closingBR;
        const char *line, *expected;
    } const cases[] = {
        {false, false, "br~7~~~~~1", "0"}, {false, true, "br~7~~~~~0", "1"}, {true, false, "p~7~~~~~0", "1"},
        {false, false, "p~7~~~~~1", "1"},  {false, false, "p~7~~~~~0", "0"}, {true, true, "pre~7~~~~~0", "0"},
        {true, true, "\tp~7~~~~~0", "0"},
    };
    for (const Case &c : cases) {
        context.Ini().WriteBool(general, QStringLiteral("closingP"), c.closingP);
        context.Ini().WriteBool(general, QStringLiteral("closingBR"), c.closingBR);
        EXPECT_EQ(db.GetTagInfo(QString::fromLatin1(c.line), QStringLiteral("closingtag")),
                  QString::fromLatin1(c.expected))
            << c.line;
    }
}

TEST_F(TagDatabaseTest, TheMaskFiltersTheDefinitionAndItsValues)
{
    write(kFixture);
    struct Case {
        int mask;
        QStringList tree;
    } const cases[] = {
        {0, {"Root", "\ttable~7~~~~~1", "\t\t!HINTA grid of cells~7", "\t\tborder=~7~~Frame width~0~-1", "\t\t\t0~7",
             "\t\t\t1~5", "\t\tbgcolor=~2~~Colour~0~-1", "\t\t\t!COLORS~7", "\t\tsummary=~5~~Purpose~1~-1"}},
        // Both bits 0 and 2: the value "1" stays, bgcolor goes with its values, summary stays after it.
        {5, {"Root", "\ttable~7~~~~~1", "\t\t!HINTA grid of cells~7", "\t\tborder=~7~~Frame width~0~-1", "\t\t\t0~7",
             "\t\t\t1~5", "\t\tsummary=~5~~Purpose~1~-1"}},
        {2, {"Root", "\ttable~7~~~~~1", "\t\t!HINTA grid of cells~7", "\t\tborder=~7~~Frame width~0~-1", "\t\t\t0~7",
             "\t\tbgcolor=~2~~Colour~0~-1", "\t\t\t!COLORS~7"}},
    };
    for (const Case &c : cases) {
        setMask(c.mask);
        EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("table"), true)) << c.mask;
        EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("table"), false)) << c.mask;
        EXPECT_EQ(treeTexts(), c.tree) << c.mask;
        db.LoadAllTagNames(); // another key, so the next mask rebuilds
    }
    // Every attribute of tbody fails mask 5: nothing to edit, though the tag passes.
    setMask(5);
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("tbody"), true));
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("tbody"), false));
    EXPECT_EQ(treeTexts(), (QStringList{QStringLiteral("Root"), QStringLiteral("\ttbody~7~~~~~1")}));
    // A tag that fails the mask is not found and leaves the tree empty.
    setMask(8);
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), true));
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("p"), false));
    EXPECT_TRUE(db.TagTree().IsEmpty());
}

TEST_F(TagDatabaseTest, ASecondLookupOfTheSameNameKeepsTheTree)
{
    write(kFixture);
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("TABLE"), false));
    const QStringList built = treeTexts();
    // Answered from the key, even with another mask now.
    setMask(8);
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("TABLE"), false));
    EXPECT_EQ(treeTexts(), built);
    EXPECT_EQ(db.TagTreeKey(), QStringLiteral("TABLE"));
    // Case counts for the key: "table" rebuilds, and mask 8 finds nothing.
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), false));
    EXPECT_TRUE(db.TagTree().IsEmpty());
    // A load resets the key, so the same name builds again.
    setMask(0);
    int resets = 0;
    db.OnLoad = [&resets] { ++resets; };
    db.Load();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("table"), false));
}

TEST_F(TagDatabaseTest, ANameOnlyBeginningALongerTagIsNotFound)
{
    write(kFixture);
    for (const char *name : {"tab", "t", "tb", "zzz", "", "bo"})
        EXPECT_FALSE(db.LoadTagDefinition(QString::fromLatin1(name), true)) << name;
    // "p" is found before "pre" would be; "br" is its own tag.
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("P"), true));
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("br"), true));
}

// Damaged lines: a support that is no number counts 0, missing fields read
// empty, and a definition with a level jump is not found.
TEST_F(TagDatabaseTest, DamagedLinesAreReadWithoutHarm)
{
    write({QStringLiteral("\tbad~x"), QStringLiteral("\t\tid="), QStringLiteral("\tjump~7"),
           QStringLiteral("\t\t\tvalue~7"), QStringLiteral("\tok~7"), QStringLiteral("\t\tname=~7")});
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("bad"), true));
    setMask(1);
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("bad"), true));
    EXPECT_EQ(tagNames(), (QStringList{QStringLiteral("jump"), QStringLiteral("ok")}));
    for (bool checkOnly : {true, false})
        EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("jump"), checkOnly));
    EXPECT_TRUE(db.TagTree().IsEmpty());
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("ok"), false));
    EXPECT_TRUE(context.Dialogs.isEmpty());
}

// Without definitions the names still come from the index; a file that cannot
// be mapped is told once per load, one whose text ends at once is only empty.
TEST_F(TagDatabaseTest, AMissingDatabaseIsToldOncePerLoadAndTheNamesStay)
{
    write(kFixture);
    struct Case {
        const char *what;
        QByteArray stored; // null: no file
        int dialogs;
    } const cases[] = {
        {"missing", QByteArray(), 1},
        {"empty", QByteArray(""), 1},
        {"a stored NUL first", QByteArray("\xff\xff"), 0},
    };
    for (const Case &c : cases) {
        QFile::remove(tags(QStringLiteral("tag.dat")));
        if (!c.stored.isNull())
            WriteFile(tags(QStringLiteral("tag.dat")), c.stored);
        context.Dialogs.clear();
        db.Load();
        EXPECT_EQ(context.Dialogs.size(), c.dialogs) << c.what;
        EXPECT_TRUE(db.Lines().isEmpty()) << c.what;
        EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), true)) << c.what;
        EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), false)) << c.what;
        EXPECT_EQ(tagNames().size(), 4) << c.what;
        EXPECT_EQ(context.Dialogs.size(), c.dialogs) << c.what;
    }
}

// The message names tag.dat and says what is wrong with it; a FIFO in its place
// is refused at once, and the window's start goes on.
TEST_F(TagDatabaseTest, AnUnreadableDatabaseIsNamedWithItsCause)
{
    write(kFixture);
    const QString file = tags(QStringLiteral("tag.dat"));
    struct Case {
        const char *what;
        std::function<void()> make;
        QStringList says;
    } const cases[] = {
        {"empty", [&] { WriteFile(file, QByteArray("")); },
         {"\"" + file + "\" is empty.", "Couldn't create map"}},
        {"folder", [&] { QDir().mkpath(file); }, {file, "folder"}},
        {"fifo", [&] { ::mkfifo(QFile::encodeName(file).constData(), 0600); }, {file, "not a regular file"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(file);
        QDir().rmdir(file);
        c.make();
        context.Dialogs.clear();
        {
            TFifoDeadline deadline(file, std::chrono::seconds(20));
            db.Load();
            EXPECT_FALSE(deadline.Fired);
        }
        ASSERT_EQ(context.Dialogs.size(), 1);
        for (const QString &part : c.says)
            EXPECT_TRUE(context.Dialogs.front().contains(part)) << context.Dialogs.front().toStdString();
        EXPECT_TRUE(db.Lines().isEmpty());
        EXPECT_EQ(tagNames().size(), 4);
    }
}

// A FIFO or a device in the index's place is refused at every lookup without
// waiting for a writer or reading without end, and told once.
TEST_F(TagDatabaseTest, AnIndexThatIsNoRegularFileIsRefusedAtOnce)
{
    write(kFixture);
    const QString index = tags(QStringLiteral("tagonly.dat"));
    QFile::remove(index);
    ASSERT_EQ(::mkfifo(QFile::encodeName(index).constData(), 0600), 0);
    {
        TFifoDeadline deadline(index, std::chrono::seconds(20));
        EXPECT_TRUE(tagNames().isEmpty());
        EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), true));
        EXPECT_FALSE(deadline.Fired);
    }
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs.front().contains(index)) << context.Dialogs.front().toStdString();
    EXPECT_TRUE(context.Dialogs.front().contains(QStringLiteral("not a regular file")));

    QFile::remove(index);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), index));
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), false));
    EXPECT_TRUE(tagNames().isEmpty());
    EXPECT_EQ(context.Dialogs.size(), 1);
}

// The index is read once per load, as tag.dat is: a lookup does not read it
// again, and the next load takes what the file holds then.
TEST_F(TagDatabaseTest, TheIndexIsReadOncePerLoad)
{
    write(kFixture);
    EXPECT_EQ(tagNames().size(), 4);
    WriteFile(tags(QStringLiteral("tagonly.dat")), JoinTagLines({QStringLiteral("all tags"), kFixture[0]}));
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("p"), false));
    EXPECT_EQ(tagNames().size(), 4);
    db.Load();
    EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("p"), false));
    EXPECT_EQ(tagNames(), QStringList{QStringLiteral("table")});
}

// A tag.dat past the limit of the program's own files is refused with the
// message those files give, before any of it is read.
TEST_F(TagDatabaseTest, ADatabasePastTheOwnFileLimitIsRefused)
{
    write(kFixture);
    const QString file = tags(QStringLiteral("tag.dat"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Sparse: the file system stores none of it.
        ASSERT_TRUE(f.resize((qint64(64) << 20) + 1));
    }
    context.Dialogs.clear();
    db.Load();
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_EQ(context.Dialogs.front(), QStringLiteral("\"%1\" is larger than 64 MiB and is not read.").arg(file));
    EXPECT_TRUE(db.Lines().isEmpty());
    EXPECT_EQ(tagNames().size(), 4);
}

TEST_F(TagDatabaseTest, AMissingIndexIsToldOncePerRunAndFindsNothing)
{
    write(kFixture);
    QFile::remove(tags(QStringLiteral("tagonly.dat")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("table"), false));
        EXPECT_FALSE(db.LoadTagDefinition(QStringLiteral("p"), true));
        EXPECT_TRUE(tagNames().isEmpty());
        db.LoadTagDefinition(QStringLiteral("br"), false);
    }
    ASSERT_EQ(context.Dialogs.size(), 1);
    EXPECT_TRUE(context.Dialogs.front().contains(QStringLiteral("tagonly.dat")));
}

// The shipped data: mask 1 (Strict) leaves out the presentational and frame
// tags, mask 4 (Frameset) keeps the frames.
TEST_F(TagDatabaseTest, TheShippedTagSetsFollowTheMask)
{
    useShippedData();
    ASSERT_FALSE(db.Lines().isEmpty());
    const QStringList hiddenByStrict = {QStringLiteral("font"), QStringLiteral("center"), QStringLiteral("iframe"),
                                        QStringLiteral("frameset")};
    const QStringList all = tagNames();
    for (const QString &tag : hiddenByStrict) {
        EXPECT_TRUE(all.contains(tag)) << tag.toStdString();
        EXPECT_TRUE(db.LoadTagDefinition(tag, true)) << tag.toStdString();
    }
    // A new mask counts once the database is loaded again, as the settings dialog does.
    setMask(1);
    db.Load();
    const QStringList strict = tagNames();
    EXPECT_TRUE(strict.contains(QStringLiteral("table")));
    for (const QString &tag : hiddenByStrict) {
        EXPECT_FALSE(strict.contains(tag)) << tag.toStdString();
        EXPECT_FALSE(db.LoadTagDefinition(tag, true)) << tag.toStdString();
    }
    setMask(4);
    db.Load();
    EXPECT_TRUE(tagNames().contains(QStringLiteral("frameset")));
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("frameset"), true));
    EXPECT_TRUE(db.LoadTagDefinition(QStringLiteral("table"), true));
}

} // namespace
