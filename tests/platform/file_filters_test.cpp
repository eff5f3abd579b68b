/*
 * Checks which names count as pictures, how a filter text is built from the settings, and how that
 * text becomes Qt name filters. A filter text is a row of pairs, description|masks, with the masks
 * parted by semicolons. Some texts expected from the building step are the input of the Qt step,
 * so a change of the form touches both tables.
 */
#include "platform/file_filters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

// Lets gtest show a QString as readable text in a failure message. It stands outside any namespace
// because gtest looks it up in the namespace of the type.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Every call writes over the same file in the folder, so no keys of an earlier row remain. The
// QFile closes on return, which puts the bytes in the file before the caller reads it.
QString iniWith(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString name = dir.filePath("ORVHTML.ini");
    QFile f(name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return name;
}

} // namespace

TEST(FileFilters, PicturesByTheFixedList)
{
    // Only the part after the last dot of the file's own name counts, without regard to case:
    // a.png.txt and x.gif/a are no pictures.
    struct Case {
        const char *name;
        bool image;
    } cases[] = {
        {"a.jpg", true},   {"/p/A.JPEG", true}, {"a.gif", true},      {"a.PNG", true},
        {"a.jpe", false},  {"a.bmp", false},    {"gif", false},       {"Makefile", false}, // no extension: no picture
        {"a.", false},     {"", false},         {"x.gif/a", false},   {"a.png.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsImageFile(c.name), c.image);
    }
}

TEST(FileFilters, GifAndJpegByExtension)
{
    struct Case {
        const char *name;
        bool gif, jpeg;
    } cases[] = {
        {"a.gif", true, false}, {"/p/A.GIF", true, false}, {"a.jpg", false, true}, {"a.JPEG", false, true},
        {"a.gif.txt", false, false}, {"gif", false, false}, {"a.jpe", false, false}, {"x.gif/a", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsGifFile(c.name), c.gif);
        EXPECT_EQ(IsJpegFile(c.name), c.jpeg);
    }
}

TEST(FileFilters, FilterTextFromTheSettings)
{
    QTemporaryDir dir;
    // The masks appear twice, in the description's brackets and after the bar. With num=2 and no
    // mask 1, the first pair is "Nothing ()" with empty masks, so two bars meet before the second
    // pair.
    struct Case {
        const char *ini;
        const char *filter;
    } cases[] = {
        {"", ""},
        {"[Filters]\nnum=0\n1=*.htm;\n[FiltersDesc]\n1=HTML\n", ""},
        {"[Filters]\nnum=1\n1=*.htm;*.html\n[FiltersDesc]\n1=HTML files\n", "HTML files (*.htm;*.html)|*.htm;*.html"},
        {"[Filters]\nnum=2\n1=*.htm;*.html;\n2=*.*;\n[FiltersDesc]\n1=HTML files\n2=All files\n",
         "HTML files (*.htm;*.html;)|*.htm;*.html;|All files (*.*;)|*.*;"},
        // A missing mask or description reads as empty.
        {"[Filters]\nnum=2\n2=*.js;\n[FiltersDesc]\n1=Nothing\n", "Nothing ()|| (*.js;)|*.js;"},
        // A damaged count stops at the highest filter present.
        {"[Filters]\nnum=2000000000\n1=*.pl;\n[FiltersDesc]\n1=Perl\n", "Perl (*.pl;)|*.pl;"},
        {"[Filters]\nnum=-3\n1=*.pl;\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(BuildFileFilter(TIniFile(iniWith(dir, c.ini))), c.filter);
    }
}

TEST(FileFilters, QtFormOfAFilterText)
{
    // Qt wants the masks in brackets, parted by blanks. Brackets that repeat the pair's masks are
    // replaced, while "Pages (old)" does not repeat *.htm, so it is kept and (*.htm) is added.
    struct Case {
        const char *filter;
        QStringList qt;
    } cases[] = {
        {"", {}},
        {"HTML files (*.htm;*.html)|*.htm;*.html", {"HTML files (*.htm *.html)"}},
        {"HTML files (*.htm;*.html;)|*.htm;*.html;|All files (*.*;)|*.*;",
         {"HTML files (*.htm *.html)", "All files (*.*)"}},
        // A pair without masks is left out; an empty description stays empty.
        {"Nothing ()|| (*.js;)|*.js;", {" (*.js)"}},
        // Blanks around masks and empty masks go.
        {"Pictures (*.gif; ;*.png )|*.gif; ;*.png ", {"Pictures (*.gif *.png)"}},
        // A description written without its masks is kept whole.
        {"Pages|*.htm", {"Pages (*.htm)"}},
        {"Pages (old)|*.htm", {"Pages (old) (*.htm)"}},
        // A lone description without its masks is no filter.
        {"Pages (*.htm)", {}},
        {"A (*.a)|*.a|B (*.b)", {"A (*.a)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(QtFileFilters(c.filter), c.qt);
    }
}
