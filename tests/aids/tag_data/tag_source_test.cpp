#include "aids/tag_data/tag_source.h"
#include "platform/tag_file_codec.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

namespace {

QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString field(const QString &line, int index)
{
    return line.trimmed().section(u'~', index, index);
}

int depthOf(const QString &line)
{
    int d = 0;
    while (d < line.size() && line[d] == u'\t')
        ++d;
    return d;
}

QString errorsText(const TTagSource &s)
{
    QString text;
    for (const TTagSourceError &e : s.Errors)
        text += FormatTagSourceError(QStringLiteral("source"), e) + u'\n';
    return text;
}

// The shipped data as a tree: each tag's lines below it, each attribute's below that.
struct Attribute {
    QString line;
    QStringList children; // without TABs
};
struct Tag {
    QString line;
    QStringList hints;
    QList<Attribute> attributes;
    const Attribute *find(const QString &name) const
    {
        for (const Attribute &a : attributes)
            if (field(a.line, 0) == name)
                return &a;
        return nullptr;
    }
};

QHash<QString, Tag> shippedTags()
{
    const TTagSource s = ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE)));
    QHash<QString, Tag> tags;
    Tag *tag = nullptr;
    for (const QString &line : s.Lines) {
        const int d = depthOf(line);
        const QString text = line.mid(d);
        if (d == 1) {
            tag = &tags[field(text, 0)];
            tag->line = text;
        } else if (d == 2 && text.startsWith(QLatin1String("!HINT"))) {
            tag->hints.append(text);
        } else if (d == 2) {
            tag->attributes.append({text, {}});
        } else {
            tag->attributes.last().children.append(text);
        }
    }
    return tags;
}

const QStringList kSharedAttributes{"id=",          "class=",       "style=",      "title=",       "lang=",
                                    "dir=",         "onclick=",     "ondblclick=", "onmousedown=", "onmouseup=",
                                    "onmouseover=", "onmousemove=", "onmouseout=", "onkeypress=",  "onkeydown=",
                                    "onkeyup="};

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ORV_TAGDB_TOOL), args);
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(TagSource, TheShippedSourcePassesTheCheck)
{
    const TTagSource s = ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE)));
    EXPECT_TRUE(s.ok()) << errorsText(s).toStdString();
    EXPECT_GT(s.Lines.size(), 1000);
}

TEST(TagSource, TheShippedTagsAndTheirSupport)
{
    const QHash<QString, Tag> tags = shippedTags();
    EXPECT_EQ(tags.size(), 92) << "the elements of the three document types and the comment";

    struct Case {
        const char *tag;
        int support, closingtag;
    };
    const Case cases[] = {
        {"!--", 7, 0},    {"a", 7, 1},       {"p", 7, 0},     {"br", 7, 0},        {"img", 7, 0},
        {"input", 7, 0},  {"col", 7, 0},     {"table", 7, 1}, {"td", 7, 1},        {"script", 7, 1},
        {"font", 6, 1},   {"basefont", 6, 0}, {"center", 6, 1}, {"iframe", 6, 1},  {"isindex", 6, 0},
        {"noframes", 6, 1}, {"frameset", 4, 1}, {"frame", 4, 0}, {"html", 7, 1},   {"h6", 7, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(tags.contains(c.tag));
        const QString &line = tags[c.tag].line;
        EXPECT_EQ(field(line, 1).toInt(), c.support);
        EXPECT_EQ(field(line, 6).toInt(), c.closingtag);
    }

    // What each tag-set mask of Code Quick leaves: (mask AND support) = mask.
    struct MaskCase {
        int mask;
        int tags;
    };
    for (const MaskCase &m : {MaskCase{1, 78}, MaskCase{2, 90}, MaskCase{4, 92}}) {
        int passing = 0;
        for (const Tag &t : tags)
            passing += (field(t.line, 1).toInt() & m.mask) == m.mask;
        EXPECT_EQ(passing, m.tags) << "mask " << m.mask;
    }
}

TEST(TagSource, EveryShippedLineHasTheFieldsItsReadersTake)
{
    const QHash<QString, Tag> tags = shippedTags();
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        const Tag &t = it.value();
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(t.line.count(u'~'), 6);
        if (it.key() == QLatin1String("!--"))
            EXPECT_TRUE(t.hints.isEmpty() && t.attributes.isEmpty());
        else
            EXPECT_EQ(t.hints.size(), 1);
        const int tagSupport = field(t.line, 1).toInt();
        for (const Attribute &a : t.attributes) {
            const QString name = field(a.line, 0);
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(a.line.count(u'~'), 5);
            EXPECT_FALSE(field(a.line, 3).isEmpty()) << "every attribute has a hint";
            const bool longRow = name == QLatin1String("style=") || name == QLatin1String("title=")
                                 || name == QLatin1String("alt=") || name.startsWith(QLatin1String("on"));
            EXPECT_EQ(field(a.line, 4), longRow ? "1" : "0");
            EXPECT_EQ(field(a.line, 5), "-1");
            EXPECT_EQ(field(a.line, 1).toInt() & ~tagSupport, 0);
            // Without values or keywords, the hint again as a !HINT line for Code Quick's hover.
            if (a.children.isEmpty() || a.children.first().startsWith(QLatin1String("!HINT"))) {
                EXPECT_EQ(a.children, QStringList{"!HINT" + field(a.line, 3) + u'~' + field(a.line, 1)});
            }
        }
    }
}

TEST(TagSource, TheShippedAttributesWithTheirValuesAndKeywords)
{
    const QHash<QString, Tag> tags = shippedTags();
    struct Case {
        const char *tag, *attribute;
        int support;
        QStringList children; // names only
    };
    const Case cases[] = {
        {"body", "bgcolor=", 6, {"!COLORS"}},
        {"font", "color=", 6, {"!COLORS"}},
        {"font", "face=", 6, {"!FONTS"}},
        {"basefont", "face=", 6, {"!FONTS"}},
        {"img", "src=", 7, {"!IMAGES"}},
        {"input", "src=", 7, {"!IMAGES"}},
        {"body", "background=", 6, {"!IMAGES"}},
        {"a", "href=", 7, {"!LINKS"}},
        {"link", "href=", 7, {"!LINKS"}},
        {"form", "action=", 7, {"!LINKS"}},
        {"frame", "src=", 4, {"!LINKS"}},
        {"iframe", "src=", 6, {"!LINKS"}},
        {"script", "src=", 7, {"!LINKS"}},
        {"a", "target=", 6, {"_blank", "_self", "_parent", "_top"}},
        {"ol", "type=", 6, {"1", "a", "A", "i", "I"}},
        {"input", "type=", 7, {"text", "password", "checkbox", "radio", "submit", "reset", "file", "hidden", "image", "button"}},
        {"form", "method=", 7, {"get", "post"}},
        {"td", "align=", 7, {"left", "center", "right", "justify", "char"}},
        {"td", "valign=", 7, {"top", "middle", "bottom", "baseline"}},
        {"table", "frame=", 7, {"void", "above", "below", "hsides", "lhs", "rhs", "vsides", "box", "border"}},
        {"frame", "scrolling=", 4, {"yes", "no", "auto"}},
        {"p", "dir=", 7, {"ltr", "rtl"}},
        {"u", "dir=", 6, {"ltr", "rtl"}},
        {"frameset", "title=", 4, {"!HINTAdvisory title, often shown as a tooltip"}},
        {"td", "nowrap", 6, {"!HINTNo automatic line breaks in the cell"}},
        {"basefont", "id=", 6, {"!HINTA name for the element, unique in the document"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attribute);
        const Attribute *a = tags[c.tag].find(c.attribute);
        ASSERT_TRUE(a);
        EXPECT_EQ(field(a->line, 1).toInt(), c.support);
        QStringList names;
        for (const QString &child : a->children) {
            names.append(field(child, 0));
            EXPECT_EQ(field(child, 1).toInt(), c.support) << child.toStdString();
        }
        EXPECT_EQ(names, c.children);
    }
}

TEST(TagSource, OwnAttributesComeFirstThenTheSharedOnesTheTagTakes)
{
    const QHash<QString, Tag> tags = shippedTags();
    struct Case {
        const char *tag;
        QStringList first; // the tag's own, in order
        qsizetype shared;  // how many of the shared ones follow, in their order
    };
    const Case cases[] = {
        {"span", {}, 16},
        {"a", {"charset=", "type=", "name=", "href="}, 16},
        {"td", {"abbr=", "axis=", "headers=", "scope="}, 16},
        {"br", {"clear="}, 4},
        {"font", {"size=", "color=", "face="}, 6},
        {"frame", {"longdesc=", "name=", "src="}, 4},
        {"bdo", {}, 6},
        {"html", {"version="}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        QStringList names;
        for (const Attribute &a : tags[c.tag].attributes)
            names.append(field(a.line, 0));
        EXPECT_EQ(names.mid(0, c.first.size()), c.first);
        QStringList shared = kSharedAttributes.mid(0, c.shared);
        if (c.tag == QLatin1String("html"))
            shared = {"lang=", "dir="};
        EXPECT_EQ(names.mid(names.size() - shared.size()), shared);
        EXPECT_EQ(names.count(QStringLiteral("id=")), c.shared ? 1 : 0);
    }
}

TEST(TagSource, BadSourcesAreRefusedNamingTheLine)
{
    struct Case {
        const char *name;
        QByteArray source;
        int line;
        const char *message;
    };
    const Case cases[] = {
        {"level jump", "root R\n\ta~7~~~~~1\n\t\t\tv~7\n", 3, "level jump"},
        {"attribute without a tag", "\t\tb=~7~~~0~-1\n", 1, "no tag line above"},
        {"repeated tag line", "\ta~7~~~~~1\n\t\tb=~7~~~0~-1\n\ta~7~~~~~1\n", 3, "tag a is defined twice (first on line 1)"},
        {"same tag, other fields", "\ta~7~~~~~1\n\ta~6~~~~~1\n", 2, "defined twice"},
        {"non-numeric support", "\ta~seven~~~~~1\n", 1, "support \"seven\" is not a decimal number"},
        {"missing support", "\ta~~~~~~1\n", 1, "support \"\""},
        {"no ~ after the tag name", "\ta\n", 1, "no \"~\" after the tag name"},
        {"no ~ after a value", "\ta~7~~~~~1\n\t\tb=~7~~~0~-1\n\t\t\tv\n", 3, "no \"~\""},
        {"non-numeric spacer", "\ta~7~~~~~1\n\t\tb=~7~~h~0~wide\n", 2, "spacer \"wide\""},
        {"attribute line cut short", "\ta~7~~~~~1\n\t\tb=~7~~h\n", 2, "six fields"},
        {"upper-case tag name", "\tA~7~~~~~1\n", 1, "lower case"},
        {"blank after the TABs", "\ta~7~~~~~1\n\t\t b=~7~~~0~-1\n", 2, "blank"},
        {"four TABs", "\ta~7~~~~~1\n\t\tb=~7~~~0~-1\n\t\t\tv~7\n\t\t\t\tw~7\n", 4, "4 TABs"},
        {"NUL", QByteArray("\ta~7\0~~~~1\n", 11), 1, "NUL"},
        {"not UTF-8", "\ta~7~~~~~1\n\t\tb=~7~~caf\xE9~0~-1\n", 2, "not UTF-8"},
        {"unknown line", "\ta~7~~~~~1\ntag b\n", 2, "begins with a TAB"},
        {"unknown group", "\ta~7~~~~~1\n\t\t@nothing\n", 2, "unknown group nothing"},
        {"group used in itself", "group g\n\t\t@g\n\t\tx=~7~~~0~-1\n", 2, "unknown group g"},
        {"group defined twice", "group g\n\t\tx=~7~~~0~-1\ngroup g\n\t\ty=~7~~~0~-1\n", 3, "defined twice"},
        {"group name with a blank", "group g h\n\t\tx=~7~~~0~-1\n", 1, "a group needs a name"},
        {"group used as a value", "\ta~7~~~~~1\n\t\tb=~7~~~0~-1\n\t\t\t@g\n", 3, "two TABs"},
        {"empty group", "group g\n\ta~7~~~~~1\n", 1, "holds no lines"},
        {"value after a group use", "group g\n\t\tx=~7~~~0~-1\n\ta~7~~~~~1\n\t\t@g\n\t\t\tv~7\n", 5,
         "right after a group use"},
        {"attribute twice, once from a group", "group g\n\t\tid=~7~~~0~-1\n\ta~7~~~~~1\n\t\tID=~7~~~0~-1\n\t\t@g\n", 2,
         "attribute id= is given twice in tag a (first on line 4) (group g, used on line 5)"},
        {"value twice", "\ta~7~~~~~1\n\t\tb=~7~~~0~-1\n\t\t\tv~7\n\t\t\tv~7\n", 4, "v is given twice under b="},
        {"support wider than the tag", "\ta~6~~~~~1\n\t\tb=~7~~~0~-1\n", 2, "wider than the 6 above it"},
        {"value wider than its attribute", "\ta~7~~~~~1\n\t\tb=~6~~~0~-1\n\t\t\tv~7\n", 3, "wider"},
        {"!COLORS not first", "\ta~7~~~~~1\n\t\tc=~7~~~0~-1\n\t\t\tred~7\n\t\t\t!COLORS~7\n", 4, "must be the first line"},
        {"!HINT beside values", "\ta~7~~~~~1\n\t\tc=~7~~h~0~-1\n\t\t\t!HINTh~7\n\t\t\tred~7\n", 3, "has value lines"},
        {"value of a valueless attribute", "\ta~7~~~~~1\n\t\tnowrap~7~~~0~-1\n\t\t\tyes~7\n", 3, "takes no value"},
        {"unknown keyword", "\ta~7~~~~~1\n\t\tc=~7~~~0~-1\n\t\t\t!COLOURS~7\n", 3, "unknown keyword !COLOURS"},
        {"keyword under a tag", "\ta~7~~~~~1\n\t\t!LINKS~7\n", 2, "belongs under an attribute"},
        {"value under a tag's hint", "\ta~7~~~~~1\n\t\t!HINTx~7\n\t\t\tv~7\n", 3, "under a hint of the tag"},
        {"root with no text", "root\n", 1, "needs a text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TTagSource s = ReadTagSource(c.source);
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.Lines.isEmpty()) << "nothing to write from a bad source";
        bool found = false;
        for (const TTagSourceError &e : s.Errors)
            found = found || (e.Line == c.line && e.Message.contains(QString::fromUtf8(c.message)));
        EXPECT_TRUE(found) << "expected line " << c.line << ": " << c.message << "\ngot:\n"
                           << errorsText(s).toStdString();
    }
    // A refused group's lines are still read as a group's, not as lines without a tag.
    const TTagSource twice = ReadTagSource("group g\n\t\tx=~7~~~0~-1\ngroup g\n\t\ty=~7~~~0~-1\n\t\t\tv~7\n");
    EXPECT_EQ(twice.Errors.size(), 1) << errorsText(twice).toStdString();
}

TEST(TagSource, GroupsExpandNarrowedToTheTagsSupport)
{
    const QByteArray source = "\xEF\xBB\xBF# a comment\r\n"
                              "root My tags\r\n"
                              "\r"
                              "group core\n"
                              "\t\tid=~7~~Its name~0~-1\n"
                              "\t\t\t!HINTIts name~7\n"
                              "group all\n"
                              "\t\t@core\n"
                              "\t\tdir=~7~~Direction~0~-1\n"
                              "\t\t\tltr~7\n"
                              "\n"
                              "\tcenter~6~~~~~1\n"
                              "\t\t!HINTCentred~6\n"
                              "\t\t@all\n"
                              "   \n"
                              "\tb~7~~~~~1\n"
                              "\t\t@core\n";
    const TTagSource s = ReadTagSource(source);
    ASSERT_TRUE(s.ok()) << errorsText(s).toStdString();
    EXPECT_EQ(s.Root, "My tags");
    const QStringList expected{
        "\tcenter~6~~~~~1", "\t\t!HINTCentred~6",    "\t\tid=~6~~Its name~0~-1", "\t\t\t!HINTIts name~6",
        "\t\tdir=~6~~Direction~0~-1", "\t\t\tltr~6", "\tb~7~~~~~1",             "\t\tid=~7~~Its name~0~-1",
        "\t\t\t!HINTIts name~7",
    };
    EXPECT_EQ(s.Lines, expected);
    EXPECT_EQ(s.TagOnlyLines(), (QStringList{"My tags", "\tcenter~6~~~~~1", "\tb~7~~~~~1"}));
}

TEST(TagSource, ManyErrorsStopAtACap)
{
    QByteArray source;
    for (int i = 0; i < 1000; ++i)
        source += "\tA~7~~~~~1\n";
    const TTagSource s = ReadTagSource(source);
    EXPECT_LE(s.Errors.size(), 201);
    EXPECT_TRUE(s.Errors.last().Message.contains("too many errors"));
}

TEST(TagDbTool, EncodeWritesBothFilesThatDecodeToTheSourceLines)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("tags");
    const ToolRun encode = runTool({"encode", ORV_TAG_SOURCE, out});
    ASSERT_EQ(encode.exitCode, 0) << encode.err.toStdString();
    EXPECT_TRUE(encode.err.isEmpty());

    const TTagSource s = ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE)));
    const QByteArray stored = readAll(out + "/tag.dat");
    EXPECT_EQ(DecodeTagDatabase(stored), s.Lines);
    EXPECT_FALSE(stored.contains("\ta~")) << "tag.dat is stored complemented";
    const QStringList index = SplitTagLines(QString::fromUtf8(readAll(out + "/tagonly.dat")));
    EXPECT_EQ(index, s.TagOnlyLines());
    // Every tag line of tag.dat stands in tagonly.dat, byte for byte.
    for (const QString &line : s.Lines)
        if (depthOf(line) == 1) {
            EXPECT_TRUE(index.contains(line)) << line.toStdString();
        }

    const ToolRun decode = runTool({"decode", out + "/tag.dat"});
    const ToolRun expand = runTool({"expand", ORV_TAG_SOURCE});
    ASSERT_EQ(decode.exitCode, 0);
    ASSERT_EQ(expand.exitCode, 0);
    EXPECT_EQ(decode.out, expand.out);
    EXPECT_EQ(QString::fromUtf8(decode.out).split(u'\n', Qt::SkipEmptyParts), s.Lines);
    EXPECT_EQ(runTool({"check", ORV_TAG_SOURCE}).exitCode, 0);
}

TEST(TagDbTool, ABadSourceFailsNamingTheLineAndWritesNothing)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray source;
        const char *message;
    };
    const Case cases[] = {
        {"level jump", "\ta~7~~~~~1\n\t\t\tv~7\n", ":2: level jump"},
        {"repeated tag line", "\ta~7~~~~~1\n\ta~7~~~~~1\n", ":2: tag a is defined twice"},
        {"non-numeric support", "\ta~7~~~~~1\n\t\tb=~x~~~0~-1\n", ":2: support \"x\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath("bad.tags");
        writeAll(source, c.source);
        const QString out = dir.filePath("out");
        for (const char *command : {"check", "encode"}) {
            QStringList args{command, source};
            if (QByteArray(command) == "encode")
                args << out;
            const ToolRun r = runTool(args);
            EXPECT_EQ(r.exitCode, 1) << command;
            EXPECT_TRUE(r.err.contains((source + c.message).toUtf8())) << r.err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(out + "/tag.dat"));
        EXPECT_FALSE(QFile::exists(out + "/tagonly.dat"));
    }
    EXPECT_EQ(runTool({"encode", dir.filePath("missing.tags"), dir.filePath("out")}).exitCode, 2);
    EXPECT_EQ(runTool({"decode"}).exitCode, 2);
    EXPECT_EQ(runTool({"pack", ORV_TAG_SOURCE}).exitCode, 2);
}

TEST(TagDbTool, TheBuildWroteTheTagFilesBesideTheProgram)
{
    const TTagSource s = ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE)));
    EXPECT_EQ(DecodeTagDatabase(readAll(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tag.dat"))), s.Lines);
    EXPECT_EQ(readAll(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tagonly.dat")), JoinTagLines(s.TagOnlyLines()));
}
