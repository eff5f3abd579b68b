/*
 * Checks how a link is written from a document to a target file, and how a link found in a
 * document is turned back into a file path. Addresses with a scheme are recognised first, because
 * both directions leave them unchanged. The tables cover each direction alone, a later test chains
 * the two to confirm that they undo each other, and the last one reads the options that control
 * the writing.
 */
#include "platform/link_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

// Lets GoogleTest print QString values as text in failure messages. It is found by
// argument-dependent lookup in the namespace of QString, which is the global one here, so it would
// no longer be found inside the unnamed namespace below.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The defaults match those the last test expects from an ini file without entries. The braces fill
// the fields by position, so the two bools must stay in this order.
TLinkPathOptions style(int pathStyle, bool lower = false, bool convSlash = true)
{
    return {pathStyle, lower, convSlash};
}

} // namespace

// A scheme is an ASCII letter followed by letters, digits, "+", "-" or "." up to a colon. A slash
// before the colon rules it out, which keeps "../img/x:y.gif" a file name. The http test accepts
// both http and https in either case, but not a longer scheme such as "httpx:".
TEST(LinkPaths, UrlIsAnySchemeHttpOnlyHttp)
{
    struct Case {
        const char *text;
        bool url, http;
    } cases[] = {
        {"http://example.org/", true, true},
        {"HTTPS://example.org/a.htm", true, true},
        {"ftp://host/file", true, false},
        {"mailto:me@example.org", true, false},
        {"javascript:void(0)", true, false},
        {"data:image/png;base64,AAAA", true, false},
        {"tel:+1-555", true, false},
        {"news:comp.lang", true, false},
        {"git+ssh://host/repo", true, false},
        {"x-my.app:open", true, false},
        {"httpx:", true, false},
        {"http", false, false},
        {"img/a.gif", false, false},
        {"../img/x:y.gif", false, false},
        {"/abs/a:b.gif", false, false},
        {"1abc:x", false, false},   // a scheme begins with a letter
        {"a b:c", false, false},
        {":x", false, false},
        {"", false, false},
        {"\xc3\xa9t\xc3\xa9:x", false, false}, // letters are ASCII letters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsUrl(QString::fromUtf8(c.text)), c.url);
        EXPECT_EQ(IsHttpUrl(QString::fromUtf8(c.text)), c.http);
    }
}

TEST(LinkPaths, MakeLinkPathByPathStyle)
{
    // Style 0 keeps the file name alone, 1 gives a path relative to the document's folder and 2
    // the full path. For style 1 the shared leading folders are dropped and each folder left on
    // the document's side adds one "../": from /site/a/b to /other/x.gif nothing is shared, so
    // three are needed. The last part of the target counts as a file name, so "/site" seen from
    // /site/a becomes "../../site".
    struct Case {
        const char *document, *target;
        TLinkPathOptions options;
        const char *link;
    } cases[] = {
        {"/site/index.htm", "/site/img/a.gif", style(1), "img/a.gif"},
        {"/site/sub/b.htm", "/site/img/a.gif", style(1), "../img/a.gif"},
        {"/site/a/b/c.htm", "/other/x.gif", style(1), "../../../other/x.gif"},
        {"/site/a.htm", "/site/b.gif", style(1), "b.gif"},
        {"/site/img/index.htm", "/site/Img/a.gif", style(1), "../Img/a.gif"}, // folder names compare exactly
        {"/site/a/index.htm", "/site", style(1), "../../site"},
        {"/index.htm", "/img/a.gif", style(1), "img/a.gif"},
        {"/a/index.htm", "/b.gif", style(1), "../b.gif"},
        // A relative target is taken from the document's folder.
        {"/site/sub/b.htm", "../img/a.gif", style(1), "../img/a.gif"},
        {"/site/sub/b.htm", "./x/../a.gif", style(1), "a.gif"},
        {"/site/sub/../b.htm", "img/a.gif", style(1), "img/a.gif"},
        {"/site/index.htm", "/site/img/a.gif", style(0), "a.gif"},
        {"/site/sub/b.htm", "../img/a.gif", style(0), "a.gif"},
        {"/site/index.htm", "/site/img/../img/a.gif", style(2), "/site/img/a.gif"},
        {"/site/sub/b.htm", "../img/a.gif", style(2), "/site/img/a.gif"},
        {"/site/sub/b.htm", "../img/./a.gif", style(7), "../img/./a.gif"}, // unknown style: as passed
        {"/site/index.htm", "/site/IMG/Photo.GIF", style(1, true), "img/photo.gif"},
        {"/site/index.htm", "/site/IMG/Photo.GIF", style(2, true), "/site/img/photo.gif"},
        {"/site/index.htm", "/site/a\\b.gif", style(1, false, true), "a/b.gif"},
        {"/site/index.htm", "/site/a\\b.gif", style(1, false, false), "a\\b.gif"},
        // Addresses pass through unchanged, whatever the options.
        {"/site/index.htm", "MAILTO:Me@Example.ORG", style(1, true), "MAILTO:Me@Example.ORG"},
        {"/site/index.htm", "HTTP://Example.org/A\\B.htm", style(2, true, true), "HTTP://Example.org/A\\B.htm"},
        {"/site/index.htm", "javascript:Go('A')", style(1, true), "javascript:Go('A')"},
        {"/site/index.htm", "data:text/plain,Hi", style(0), "data:text/plain,Hi"},
        {"/site/index.htm", "tel:+123", style(2), "tel:+123"},
        {"/site/index.htm", "news:comp.x", style(1, true), "news:comp.x"},
        {"/site/index.htm", "", style(1), ""},
        // An untitled document passes its virtual folder + "nil.htm".
        {"/site/new/nil.htm", "/site/img/a.gif", style(1), "../img/a.gif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.document) + " -> " + c.target + " style " + std::to_string(c.options.PathStyle));
        EXPECT_EQ(MakeLinkPath(c.document, c.target, c.options), c.link);
    }
}

// The host's own examples with POSIX paths: "/" throughout, so AutoConvSlash
// off changes nothing here.
TEST(LinkPaths, HostExamplesInPosixForm)
{
    // "/Web/IMG/A.GIF" shows the order of steps: folders are compared before lower-casing, so
    // "Web" differs from "web" and the link is "../web/img/a.gif". Lower-casing first would give
    // "img/a.gif".
    struct Case {
        const char *target;
        TLinkPathOptions options;
        const char *link;
    } cases[] = {
        {"/web/img/a.gif", style(1), "img/a.gif"},
        {"/web/img/a.gif", style(1, false, false), "img/a.gif"},
        {"/other/b.htm", style(1), "../other/b.htm"},
        {"HTTP://Example.org/A.htm", style(1), "HTTP://Example.org/A.htm"},
        {"HTTP://Example.org/A.htm", style(0, true, false), "HTTP://Example.org/A.htm"},
        {"HTTP://Example.org/A.htm", style(2, true, true), "HTTP://Example.org/A.htm"},
        {"https://example.org/a.htm", style(0), "https://example.org/a.htm"},
        {"/web/img/a.gif", style(0), "a.gif"},
        {"/Web/IMG/A.GIF", style(1, true), "../web/img/a.gif"},
        {"/Web/IMG/A.GIF", style(0, true), "a.gif"},
        {"/Web/IMG/A.GIF", style(2, true), "/web/img/a.gif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " style " + std::to_string(c.options.PathStyle));
        EXPECT_EQ(MakeLinkPath("/web/index.htm", c.target, c.options), c.link);
    }
}

TEST(LinkPaths, RelativeNamesAreTakenFromTheCurrentFolder)
{
    // The expected values are built from the working folder, so the test does not depend on where
    // it is started.
    const QString here = QDir::currentPath();
    EXPECT_EQ(MakeLinkPath("index.htm", here + "/img/a.gif", style(1)), "img/a.gif");
    // Two steps apply here: the document is placed in the current folder, then the target in the
    // document's folder, which gives sub/a.gif below it.
    EXPECT_EQ(MakeLinkPath("sub/index.htm", "a.gif", style(2)), QDir::cleanPath(here + "/sub/a.gif"));
    EXPECT_EQ(ResolveLinkPath("sub/index.htm", "../a.gif"), QDir::cleanPath(here + "/a.gif"));
}

TEST(LinkPaths, ResolveLinkPathAgainstTheDocument)
{
    // Relative links are joined to the document's folder and cleaned, and surplus "../" parts stop
    // at the root. A path that is already absolute only has its backslashes turned, so
    // "/img/../x.gif" keeps its dots. A leading "//" names a host and gains "https:". Backslashes
    // inside an address are left alone, as the javascript row shows.
    struct Case {
        const char *document, *link, *file;
    } cases[] = {
        {"/site/a/index.htm", "../img/x.gif", "/site/img/x.gif"},
        {"/site/a/index.htm", "..\\img\\x.gif", "/site/img/x.gif"}, // "\" reads as "/", as in a browser
        {"/site/a/index.htm", "x.gif", "/site/a/x.gif"},
        {"/site/a/index.htm", "//cdn.test/x.gif", "https://cdn.test/x.gif"}, // protocol-relative: another host
        {"/site/a/index.htm", "/x.gif", "/x.gif"},
        {"/site/a/index.htm", "./sub/./x.gif", "/site/a/sub/x.gif"},
        {"/site/a/index.htm", "sub/", "/site/a/sub"},
        {"/site/a/index.htm", "../../../../x.gif", "/x.gif"},
        {"/index.htm", "img/x.gif", "/img/x.gif"},
        {"/site/a/index.htm", "img/2024:05.gif", "/site/a/img/2024:05.gif"}, // a colon is part of the name
        {"/site/a/index.htm", "../../D:/img/x.gif", "/D:/img/x.gif"},
        {"/site/a/../b/index.htm", "x.gif", "/site/b/x.gif"},
        {"/site/new/nil.htm", "x.gif", "/site/new/x.gif"},
        // Absolute paths and addresses stay as they are.
        {"/site/a/index.htm", "/img/../x.gif", "/img/../x.gif"},
        {"/site/a/index.htm", "\\img\\x.gif", "/img/x.gif"},
        {"/site/a/index.htm", "http://example.org/a/../b.htm", "http://example.org/a/../b.htm"},
        {"/site/a/index.htm", "mailto:me@example.org", "mailto:me@example.org"},
        {"/site/a/index.htm", "javascript:go('..\\x')", "javascript:go('..\\x')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.document) + " + " + c.link);
        EXPECT_EQ(ResolveLinkPath(c.document, c.link), c.file);
    }
}

TEST(LinkPaths, MadeLinksResolveBackToTheirTarget)
{
    // The targets are already clean absolute paths; otherwise the cleaned result could differ from
    // the text it is compared with.
    const char *targets[] = {"/site/img/a.gif", "/site/a.gif", "/other/deep/x y.png", "/b.htm", "/site/sub/c/d.htm"};
    const char *documents[] = {"/site/index.htm", "/site/sub/c/page.htm", "/index.htm", "/elsewhere/x/y/z.htm"};
    for (const char *document : documents)
        for (const char *target : targets) {
            SCOPED_TRACE(std::string(document) + " -> " + target);
            // Style 0 is left out because it drops the folder, which resolving cannot restore.
            // With style 1, /site/a.gif seen from /site/sub/c/page.htm becomes "../../a.gif" and
            // resolves back to /site/a.gif.
            for (int pathStyle : {1, 2})
                EXPECT_EQ(ResolveLinkPath(document, MakeLinkPath(document, target, style(pathStyle))), target);
        }
}

TEST(LinkPaths, OptionsReadFromGeneralWithTheirDefaults)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("ORVHTML.ini");
    // The file does not exist yet, so these values can only be the built-in defaults.
    const TLinkPathOptions defaults = ReadLinkPathOptions(TIniFile(name));
    EXPECT_EQ(defaults.PathStyle, 1);
    EXPECT_FALSE(defaults.LowerAllFiles);
    EXPECT_TRUE(defaults.AutoConvSlash);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each value differs from its default, so a key that was not read would show up.
    f.write("[General]\nPathstyle=2\nLowerAllFiles=1\nAutoConvSlash=0\n");
    // Flushes the buffered text to disk before the new TIniFile opens the same name.
    f.close();
    const TLinkPathOptions read = ReadLinkPathOptions(TIniFile(name));
    EXPECT_EQ(read.PathStyle, 2);
    EXPECT_TRUE(read.LowerAllFiles);
    EXPECT_FALSE(read.AutoConvSlash);
}
