#include "shell/common/file_types.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString iniWith(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString name = dir.filePath("ORVHTML.ini");
    QFile f(name);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return name;
}

struct TypeCase {
    const char *name;
    int type;
    bool multimedia;
    bool other;
};

} // namespace

TEST(FileTypes, DefaultListsClassifyByExtension)
{
    QTemporaryDir dir;
    const TIniFile ini(iniWith(dir, "")); // no [Filetypes]: every list has its default
    const TypeCase cases[] = {
        {"/site/index.htm", 1, false, false},
        {"/site/INDEX.HTM", 1, false, false},
        {"page.shtml", 1, false, false},
        {"style.css", 1, false, false},
        {"default.asp", 1, false, false},
        {"README", 1, false, false},               // no extension: opens as HTML
        {"/site/dir.htm/notes", 1, false, false},  // the dot is in a folder name
        {"/site/dir.x\\notes", 1, false, false},   // "\" ends a folder as "/" does
        {"script.pl", 5, false, false},
        {"/cgi-bin/form.CGI", 5, false, false},
        {"menu.js", 4, false, false},
        {"photo.JPG", 6, false, false},
        {"photo.jpeg", 6, false, false},
        {"anim.gif", 6, false, false},
        {"icon.png", 6, false, false},
        {"song.mid", -1, true, false},
        {"Sound.WAV", -1, true, false},
        {"page.html.bak", -1, false, true},
        {"x.tm", -1, false, true},                 // ".tm;" does not occur in "*.shtm;"
        {"x.ml", -1, false, true},
        {".htaccess", -1, false, true},
        {"archive.tar.gz", -1, false, true},
        {"trailing.", -1, false, true},
        {"x.jpe", -1, false, true},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileType(ini, c.name), c.type);
        EXPECT_EQ(IsMultimediaFile(ini, c.name), c.multimedia);
        EXPECT_EQ(IsOtherFile(ini, c.name), c.other);
        EXPECT_EQ(IsImageFile(c.name), c.type == 6);
    }
}

TEST(FileTypes, ANameWithoutExtensionIsTextButNeverAPictureOrMultimedia)
{
    QTemporaryDir dir;
    const TIniFile ini(iniWith(dir, ""));
    EXPECT_TRUE(IsHtmlFile(ini, "Makefile"));
    EXPECT_TRUE(IsPerlFile(ini, "Makefile"));
    EXPECT_TRUE(IsJavascriptFile(ini, "Makefile"));
    EXPECT_FALSE(IsImageFile("Makefile"));
    EXPECT_FALSE(IsMultimediaFile(ini, "Makefile"));
    EXPECT_FALSE(IsOtherFile(ini, "Makefile"));
}

TEST(FileTypes, ListsComeFromTheSettingsOnEveryCall)
{
    QTemporaryDir dir;
    const QString name = iniWith(dir, "[Filetypes]\nHTML=*.HTM;\nPerl=*.pl;*.htm;*.html;\nJavascript=\n"
                                      "Multimedia=*.MID;*.ogg;\n");
    const TIniFile ini(name);
    struct Case {
        const char *name;
        int type;
        bool multimedia;
    } cases[] = {
        {"a.htm", 1, false},   // upper-case HTML list is lowered; HTML wins over Perl
        {"a.html", 5, false},  // "*.htm;" does not hold .html
        {"a.js", -1, false},   // an empty list holds nothing
        {"a.mid", -1, false},  // the multimedia list is compared as stored
        {"a.OGG", -1, true},   // while the name's extension is lowered
        {"README", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileType(ini, c.name), c.type);
        EXPECT_EQ(IsMultimediaFile(ini, c.name), c.multimedia);
    }
    // The reader gives the lists as stored, and the default of a missing key.
    EXPECT_EQ(ReadFileTypeList(ini, TFileTypeList::Html), QStringLiteral("*.HTM;"));
    EXPECT_EQ(ReadFileTypeList(ini, TFileTypeList::Javascript), QString());
    EXPECT_EQ(ReadFileTypeList(ini, TFileTypeList::Multimedia), QStringLiteral("*.MID;*.ogg;"));
    // A change of the settings file counts at the next call.
    TIniFile(name).WriteString("Filetypes", "Javascript", "*.js;*.json;");
    EXPECT_EQ(GetFileType(ini, "data.json"), 4);
    EXPECT_EQ(ReadFileTypeList(ini, TFileTypeList::Javascript), QStringLiteral("*.js;*.json;"));
    TIniFile(name).DeleteKey("Filetypes", "Perl");
    EXPECT_EQ(ReadFileTypeList(ini, TFileTypeList::Perl), QStringLiteral("*.pl;*.cgi;"));
}

TEST(FileTypes, FileFilterJoinsDescriptionsAndMasks)
{
    QTemporaryDir dir;
    struct Case {
        const char *ini;
        const char *filter;
        QStringList qt;
    } cases[] = {
        {"", "", {}},
        {"[Filters]\nnum=0\n1=*.htm;\n[FiltersDesc]\n1=HTML\n", "", {}},
        {"[Filters]\nnum=1\n1=*.htm;*.html\n[FiltersDesc]\n1=HTML files\n", "HTML files (*.htm;*.html)|*.htm;*.html",
         {"HTML files (*.htm *.html)"}},
        {"[Filters]\nnum=2\n1=*.htm;*.html;\n2=*.*;\n[FiltersDesc]\n1=HTML files\n2=All files\n",
         "HTML files (*.htm;*.html;)|*.htm;*.html;|All files (*.*;)|*.*;",
         {"HTML files (*.htm *.html)", "All files (*.*)"}},
        // A missing mask or description reads as empty; a filter without masks is no Qt filter.
        {"[Filters]\nnum=2\n2=*.js;\n[FiltersDesc]\n1=Nothing\n", "Nothing ()|| (*.js;)|*.js;", {" (*.js)"}},
        // A damaged count stops at the highest filter present.
        {"[Filters]\nnum=2000000000\n1=*.pl;\n[FiltersDesc]\n1=Perl\n", "Perl (*.pl;)|*.pl;", {"Perl (*.pl)"}},
        {"[Filters]\nnum=-3\n1=*.pl;\n", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        const TIniFile ini(iniWith(dir, c.ini));
        EXPECT_EQ(BuildFileFilter(ini), c.filter);
        EXPECT_EQ(BuildQtFileFilters(ini), c.qt);
    }
}
