/*
 * Runs the link collector over a small site of real files in a temporary folder, then checks on
 * plain strings how a link as written becomes a target and how an offset becomes a line number.
 * The collecting tests change pages, settings or open texts first, then call collect(), which
 * builds a new collector and flattens its result into strings that can be compared. The collector
 * talks back through host callbacks, which record markers and errors in the fixture. These records
 * are not emptied between runs, so a test that runs several times has to clear them itself.
 */
#include "../test_files.h"
#include "shell/common/link_collection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orv;

namespace {

// The braces fill the options by position, so the order here has to match the order of the members
// in TLinkCollectOptions.
TLinkCollectOptions opts(bool addresses, bool pictures, bool other, const char *defaultName = "index.htm")
{
    return {addresses, pictures, other, QString::fromLatin1(defaultName)};
}

class LinkCollection : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the settings object goes before the folder that its
    // file name points into.
    QTemporaryDir site;
    std::unique_ptr<TIniFile> ini;
    QStringList markers, errors;
    // Keyed by the full path, since that is what the collector passes to OpenDocumentText; tests
    // insert with path().
    QHash<QString, QString> openTexts; // documents open in a tab

    // Writes no settings, so the collector works with its default pairs and file types until a
    // test writes to ini.
    void SetUp() override
    {
        ini = std::make_unique<TIniFile>(site.filePath(QStringLiteral("settings.ini")));
        // 49 CR LF lines, so that the last link stands on line 50.
        QByteArray index = "<a href=\"quoted.htm\">q</a> <img src=unquoted.gif> <img src='single.gif'>\r\n"
                           "<img\tsrc=\"tab.gif\">\r\n"
                           "<p><img\r\n"
                           "src=\"newline.gif\">\r\n"
                           "<a href=\"page.htm#top\">t</a><A HREF=\"page.htm?x=1\">x</A>\r\n"
                           "<a href=\"sub/\">s</a>\r\n"
                           "<img src=\"a.gif\"><img src=\"A.GIF\">\r\n"
                           "<a href=\"http://example.com/far.htm\">h</a> <a href=\"mailto:me@example.com\">m</a>\r\n"
                           "<a href=\"my%20page.htm\">p</a> <a href=\"javascript:go()\">j</a>\r\n"
                           "<a href=\"b.htm\">b</a> <a href=\"missing.htm\">m</a>\r\n";
        for (int line = 11; line < 50; ++line)
            index += "text\r\n";
        index += "<a href=\"fifty.htm\">f</a>\r\n";
        put(QStringLiteral("index.htm"), index);
        // Starts a chain for the level tests: index links to b, b to c and c to d, one level
        // further each time. The link back to index.htm makes a cycle that the collector has to
        // survive.
        put(QStringLiteral("b.htm"), "<a href=\"index.htm\">back</a>\n<a href=\"c.htm\">c</a>\n");
        put(QStringLiteral("c.htm"), "<a href=\"d.htm\">d</a>");
        put(QStringLiteral("d.htm"), "");
        // The pictures and missing.htm are left out on purpose: a target is listed whether or not
        // its file exists.
        for (const char *page : {"my page.htm", "quoted.htm", "page.htm", "fifty.htm"})
            put(QString::fromLatin1(page), "");
        QDir(site.path()).mkpath(QStringLiteral("sub"));
        put(QStringLiteral("sub/index.htm"), "");
    }
    QString path(const QString &name) const { return site.filePath(name); }
    void put(const QString &name, const QByteArray &bytes) { WriteFile(path(name), bytes); }

    // Each call builds a new collector, so settings that a test wrote to ini beforehand are in
    // place when it starts.
    std::unique_ptr<TLinkCollector> collector()
    {
        TLinkCollectorHost host;
        host.OpenDocumentText = [this](const QString &fileName, QString &text) {
            // False tells the collector that the document is not open, and it then reads the file
            // from disk.
            if (!openTexts.contains(fileName))
                return false;
            text = openTexts.value(fileName);
            return true;
        };
        host.AddMarker = [this](const QString &line) { markers << line; };
        host.ReportError = [this](const QString &message) { errors << message; };
        return std::make_unique<TLinkCollector>(*ini, std::move(host));
    }

    // "target:line" for each entry, the site folder left out.
    QStringList collect(int levels, const TLinkCollectOptions &options, const QString &start = QStringLiteral("index.htm"))
    {
        // Both lists start empty on every call, so no run knows the targets of an earlier one.
        TLinkList result, known;
        collector()->CollectLinksRecursive(path(start), levels, result, known, options);
        QStringList entries;
        for (int i = 0; i < result.Count(); ++i) {
            const TMsgInfo &info = result.Objects(i);
            // The start page was reached through no link, so its Target is empty; every other
            // entry repeats its own line there.
            EXPECT_EQ(info.Target, i == 0 ? QString() : result.Lines()[i]);
            // Adds the page that holds the link, as in "b.htm:10<index.htm". An address does not
            // contain the site folder and so stays whole.
            entries << QString(result.Lines()[i]).replace(site.path() + QLatin1Char('/'), QString()) + QLatin1Char(':')
                           + QString::number(info.Line) + QLatin1Char('<')
                           + QFileInfo(info.Source).fileName();
        }
        return entries;
    }
};

TEST_F(LinkCollection, OneLevelFindsEveryFormOfLinkOnceWithItsLine)
{
    const QStringList expected{
        // The start entry, then the pairs in their order, each in text order.
        "index.htm:0<index.htm",
        "quoted.htm:1<index.htm",
        "page.htm:5<index.htm",      // fragment and query cut: once
        "sub/index.htm:6<index.htm", // a folder gets the default name
        "my page.htm:9<index.htm",   // percent-decoded
        "b.htm:10<index.htm",
        "missing.htm:10<index.htm",
        "fifty.htm:50<index.htm",    // lines counted over CR LF
        "unquoted.gif:1<index.htm",
        "single.gif:1<index.htm",    // without its quotes
        "tab.gif:2<index.htm",       // after a TAB
        "newline.gif:3<index.htm",   // after a line end: the line of the tag
        "a.gif:7<index.htm",
        "A.GIF:7<index.htm",         // letter case counts
    };
    EXPECT_EQ(collect(0, {}), expected);
    // missing.htm is listed without a marker, since level 0 opens no page but the start page.
    EXPECT_TRUE(markers.isEmpty()) << markers.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LinkCollection, TheFiltersAndAddressesChooseWhatIsKept)
{
    struct Case {
        const char *what;
        TLinkCollectOptions options;
        QStringList present, absent;
    };
    const Case cases[] = {
        {"no pictures", opts(false, false, true), {"quoted.htm:1<index.htm"}, {"a.gif:7<index.htm", "tab.gif:2<index.htm"}},
        {"addresses, as written",
         opts(true, true, true),
         {"http://example.com/far.htm:8<index.htm", "mailto:me@example.com:8<index.htm", "javascript:go():9<index.htm"},
         {}},
        {"another default name", opts(false, true, true, "home.html"), {"sub/home.html:6<index.htm"},
         {"sub/index.htm:6<index.htm"}},
    };
    // Looks for single entries instead of comparing whole lists, so a case names only what its
    // options change.
    for (const Case &c : cases) {
        const QStringList entries = collect(0, c.options);
        for (const QString &p : c.present)
            EXPECT_TRUE(entries.contains(p)) << c.what << " " << p.toStdString();
        for (const QString &a : c.absent)
            EXPECT_FALSE(entries.contains(a)) << c.what << " " << a.toStdString();
    }
    // Other files off: a document goes; pages and style sheets (HTML types by default) stay.
    put(QStringLiteral("style.htm"), "<link rel=stylesheet href=\"site.css\"><a href=\"notes.pdf\"><a href=\"x.htm\">");
    // site.css stands first in the text but comes last in the result, because the link/href pair
    // is searched after a/href.
    const QStringList noOther = collect(0, opts(false, true, false), QStringLiteral("style.htm"));
    EXPECT_EQ(noOther, (QStringList{"style.htm:0<style.htm", "x.htm:1<style.htm", "site.css:1<style.htm"}));
}

TEST_F(LinkCollection, LevelsFollowPagesButNeverAddressesAndReportMissingPages)
{
    const TLinkCollectOptions withAddresses = opts(true, true, true);
    // Compares only the start of an entry, so a target is found whatever its line and source page
    // are.
    const auto has = [](const QStringList &entries, const char *prefix) {
        for (const QString &e : entries)
            if (e.startsWith(QLatin1String(prefix)))
                return true;
        return false;
    };
    QStringList level0 = collect(0, withAddresses);
    EXPECT_FALSE(has(level0, "c.htm"));
    EXPECT_TRUE(markers.isEmpty());

    QStringList level1 = collect(1, withAddresses);
    EXPECT_TRUE(level1.contains("c.htm:2<b.htm"));
    EXPECT_FALSE(has(level1, "d.htm"));
    // The cycle back to the start adds nothing; the address is not scanned.
    EXPECT_EQ(level1.filter(QStringLiteral("index.htm:")).size(), 2) << level1.join(u' ').toStdString(); // start, sub/
    EXPECT_FALSE(has(level1, "http://example.com/index.htm"));
    // The pictures have no files either but give no marker, so only pages are opened and reported
    // as missing.
    EXPECT_EQ(markers, QStringList{QStringLiteral("3~") + path(QStringLiteral("missing.htm")) + QStringLiteral(": File Not Found")});

    // The next run meets missing.htm again and reports it anew; without this the count would be 2.
    markers.clear();
    QStringList level2 = collect(2, withAddresses);
    EXPECT_TRUE(level2.contains("d.htm:1<c.htm"));
    EXPECT_EQ(markers.size(), 1);
}

TEST_F(LinkCollection, OpenDocumentsAreReadFromTheirEditorsAndUnreadablePagesAreReported)
{
    // The editor's text (CR line ends) wins over the file.
    openTexts.insert(path(QStringLiteral("index.htm")), QStringLiteral("x\r<a href=\"edited.htm\">\r"));
    EXPECT_EQ(collect(0, {}), (QStringList{"index.htm:0<index.htm", "edited.htm:2<index.htm"}));

    // A page that is a folder, and one that may not be read, give a line each; the run goes on.
    QDir(site.path()).mkpath(QStringLiteral("folder.htm"));
    put(QStringLiteral("locked.htm"), "<a href=\"x.htm\">");
    QFile::setPermissions(path(QStringLiteral("locked.htm")), QFileDevice::Permissions());
    // Tries the file instead of trusting the permissions, because a privileged account can still
    // open it; the checks on the second marker depend on the answer.
    const bool locked = !QFile(path(QStringLiteral("locked.htm"))).open(QIODevice::ReadOnly); // root reads anyway
    put(QStringLiteral("start.htm"), "<a href=\"folder.htm\"><a href=\"locked.htm\"><a href=\"d.htm\">");
    const QStringList entries = collect(1, {}, QStringLiteral("start.htm"));
    EXPECT_TRUE(entries.contains("d.htm:1<start.htm"));
    ASSERT_GE(markers.size(), 1);
    EXPECT_EQ(markers[0], QStringLiteral("3~") + path(QStringLiteral("folder.htm")) + QStringLiteral(": Is a folder"));
    if (locked) {
        ASSERT_EQ(markers.size(), 2);
        EXPECT_TRUE(markers[1].startsWith(QStringLiteral("3~") + path(QStringLiteral("locked.htm")) + QStringLiteral(": ")));
        // The wording after the colon is left open; it only has to be there.
        EXPECT_GT(markers[1].size(), (QStringLiteral("3~") + path(QStringLiteral("locked.htm")) + QStringLiteral(": ")).size());
    }
    QFile::setPermissions(path(QStringLiteral("locked.htm")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(LinkCollection, ABadPairIsSkippedWithOneMessageAndTheOthersServe)
{
    // Pairs are separated by semicolons, tag and attribute by a comma. The middle one has no
    // attribute and is the bad one; the pairs on both sides of it must still work.
    ini->WriteString(QStringLiteral("General"), QStringLiteral("LinkedFiles"), QStringLiteral("a,href;img;img,src"));
    const QStringList entries = collect(0, {});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QLatin1String("\"img\""))) << errors[0].toStdString();
    EXPECT_TRUE(entries.contains("quoted.htm:1<index.htm"));
    EXPECT_TRUE(entries.contains("a.gif:7<index.htm"));
}

TEST_F(LinkCollection, KnownTargetsAndCharactersAboveLatin1)
{
    put(QStringLiteral("wide.htm"), QString::fromUtf8("<img src=ünï€.gif alt=x><img src=\"€uro.gif\"><a href=q.htm>")
                                        .toUtf8());
    // Calls the collector directly, because collect() has no way to pass in targets that are known
    // beforehand.
    TLinkList result, known;
    known.Add(path(QStringLiteral("q.htm")), {});
    collector()->CollectLinksRecursive(path(QStringLiteral("wide.htm")), 0, result, known, {});
    // q.htm is missing because it was already in known. The unquoted name ends at the space before
    // alt, with its wide characters whole.
    EXPECT_EQ(result.Lines(), (QStringList{path(QStringLiteral("wide.htm")), path(QString::fromUtf8("ünï€.gif")),
                                           path(QString::fromUtf8("€uro.gif"))}));
}

TEST(LinkTargets, FragmentQueryEscapesAndFolders)
{
    const QString doc = QStringLiteral("/site/dir/page.htm");
    struct Case {
        const char *link;
        const char *target;
    };
    // None of these paths exist, so the result comes from the text alone: "sub" counts as a folder
    // by its name. In "%41%zz.htm" the valid escape becomes "A" and the other stays. A link with
    // only a fragment or a query has no target.
    const Case cases[] = {
        {"#top", ""},
        {"?x=1", ""},
        {"a.htm?x=1#y", "/site/dir/a.htm"},
        {"../up.htm", "/site/up.htm"},
        {"my%20page.htm", "/site/dir/my page.htm"},
        {"100%.htm", "/site/dir/100%.htm"},
        {"%41%zz.htm", "/site/dir/A%zz.htm"},
        {"caf%e9.htm", "/site/dir/caf%e9.htm"}, // no UTF-8: as written
        {"sub", "/site/dir/sub/index.htm"},
        {"/abs/", "/abs/index.htm"},
        {"http://host/dir", "http://host/dir"},
        // Protocol-relative: an address on another host, as a browser reads it from a local page.
        {"//cdn.test/lib/x.js?v=2", "https://cdn.test/lib/x.js"},
        {"//fonts.test/css", "https://fonts.test/css"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TLinkCollector::LinkTarget(doc, QString::fromLatin1(c.link), QStringLiteral("index.htm")),
                  QString::fromLatin1(c.target))
            << c.link;
}

TEST(LinkTargets, LinesCountEveryFormOfLineEndOnce)
{
    // Offsets count from 0 and lines from 1.
    struct Case {
        const char *text;
        qsizetype offset;
        int line;
    };
    const Case cases[] = {
        {"abc", 2, 1}, {"a\r\nb", 3, 2}, {"a\nb", 2, 2}, {"a\rb", 2, 2}, {"a\n\rb", 3, 2},
        {"a\r\n\r\nb", 5, 3}, {"a\n\nb", 3, 3}, {"a\r\rb", 3, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LineOfOffset(LineStarts(QString::fromLatin1(c.text)), c.offset), c.line) << c.text;
}

} // namespace
