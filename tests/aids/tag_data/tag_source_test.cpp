/*
 * Checks the tag data at three levels: ReadTagSource fed with short literal texts, the shipped
 * source parsed by it, and the command-line tool run as a separate process, with its files and
 * output compared to the parser's result. The content tests turn the flat, TAB-indented lines into
 * a tree of tags, attributes and children through tagsOf, then look at single fields split at "~".
 * Paths of the source, the tool and the built folder come from ORV_ macros, so the build must
 * define them and must have written the tag files before the tests run. Each test builds its own
 * tree; the tests share no mutable state in memory.
 */
#include "aids/tag_data/tag_source.h"
#include "platform/tag_file_codec.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using namespace orv;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file. Callers therefore
// need a check that fails on empty content, such as the ASSERT on an empty tree or the floor on
// the line count.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE leaves the function by a plain return. A failed open thus ends
// only this helper, marks the test as failed and lets the caller go on. The file is closed when f
// goes out of scope, so the bytes are on disk before a tool started afterwards reads them.
void writeAll(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Fields count from 0, and leading TABs are trimmed away, so raw lines and lines already cut work
// alike. In "\ta~7~~~~~1" field 0 is "a", field 1 is "7", fields 2 to 5 are empty and field 6 is
// "1". An index past the end gives an empty string, which toInt() turns into 0.
QString field(const QString &line, int index)
{
    return line.trimmed().section(u'~', index, index);
}

// The number of leading TABs tells the kind of line: one for a tag, two for an attribute or a hint
// of the tag, three for a value or keyword under an attribute.
int depthOf(const QString &line)
{
    int d = 0;
    while (d < line.size() && line[d] == u'\t')
        ++d;
    return d;
}

// Puts one formatted error on each line, for the message of a failed expectation. The word
// "source" takes the place of a file name, since the text comes from memory.
QString errorsText(const TTagSource &s)
{
    QString text;
    for (const TTagSourceError &e : s.Errors)
        text += FormatTagSourceError(QStringLiteral("source"), e) + u'\n';
    return text;
}

// The shipped data as a tree: each tag's lines below it, each attribute's below that.
struct Attribute {
    // The text without its TABs but with its fields still joined, such as
    // "dir=~7~~Direction~0~-1"; field() takes it apart where needed.
    QString line;
    QStringList children; // without TABs
};
struct Tag {
    QString line;
    // Only the !HINT lines two TABs deep. A !HINT line three TABs deep belongs to an attribute and
    // lands in that attribute's children.
    QStringList hints;
    QList<Attribute> attributes;
    // The name must match field 0 exactly, including the "=" of an attribute that takes a value:
    // "hidden" doesn't find "hidden=". The result points into the attributes list, so it lives no
    // longer than that list's data, and it is null when the name isn't there.
    const Attribute *find(const QString &name) const
    {
        for (const Attribute &a : attributes)
            if (field(a.line, 0) == name)
                return &a;
        return nullptr;
    }
};

// Expects lines in the order ReadTagSource and DecodeTagDatabase give them: parent before child
// and no root line. A tag line must come first and an attribute line before its values, because
// the branches below use the latest tag and the latest attribute without checking that there is
// one.
QHash<QString, Tag> tagsOf(const QStringList &lines)
{
    QHash<QString, Tag> tags;
    // Points into the hash, where an insertion may move the entries. That does no harm here, since
    // the one place that inserts also sets the pointer anew before it is used again.
    Tag *tag = nullptr;
    for (const QString &line : lines) {
        const int d = depthOf(line);
        const QString text = line.mid(d);
        if (d == 1) {
            // The entry is made on first sight. Two lines with the same tag name would fall into
            // one entry, with the later line kept and the attributes of both gathered; the parser
            // refuses such a source before it gets here.
            tag = &tags[field(text, 0)];
            tag->line = text;
        } else if (d == 2 && text.startsWith(QLatin1String("!HINT"))) {
            tag->hints.append(text);
        } else if (d == 2) {
            tag->attributes.append({text, {}});
        } else {
            // Takes whatever is neither one nor two TABs deep, which in well-formed data means the
            // values and keywords at three TABs.
            tag->attributes.last().children.append(text);
        }
    }
    return tags;
}

QHash<QString, Tag> shippedTags()
{
    // Parse errors aren't reported here. A refused source has no Lines, so the tree comes back
    // empty and the lookups in the tests fail; the first test below prints the errors themselves.
    return tagsOf(ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE))).Lines);
}

// What the program reads: the tag database the build wrote.
QHash<QString, Tag> builtTags()
{
    // Goes through the stored bytes and not through ReadTagSource, so tests on this tree also
    // cover the encoding step of the build. The file has to be decoded first, as its content is
    // stored complemented.
    return tagsOf(DecodeTagDatabase(readAll(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tag.dat"))));
}

// The order counts. The ordering test takes the first 4 (id= to title=), the first 6 (adding lang=
// and dir=) or all 16 and compares them with a run of the tag's attributes, so a name moved or
// inserted here changes what is expected of the tags.
const QStringList kSharedAttributes{"id=",          "class=",       "style=",      "title=",       "lang=",
                                    "dir=",         "onclick=",     "ondblclick=", "onmousedown=", "onmouseup=",
                                    "onmouseover=", "onmousemove=", "onmouseout=", "onkeypress=",  "onkeydown=",
                                    "onkeyup="};

struct ToolRun {
    // Stays -1 when the tool didn't start, didn't finish in time or crashed. The tests expect 0, 1
    // or 2, so none of these cases can pass as a regular exit.
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ORV_TAGDB_TOOL), args);
    ToolRun r;
    // False on a failed start as well as after two minutes. Leaving early destroys p, which kills
    // a process still running, and gives back the defaults: -1 and no output.
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Both channels were collected by QProcess during the wait, so a tool with much to print isn't
    // stuck on a full pipe before it can exit.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

TEST(TagSource, TheShippedSourcePassesTheCheck)
{
    const TTagSource s = ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE)));
    EXPECT_TRUE(s.ok()) << errorsText(s).toStdString();
    // A floor, not an exact count, so the source may grow freely. It also fails when the path
    // couldn't be read and the parser was handed an empty text, whatever ok() says to that.
    EXPECT_GT(s.Lines.size(), 1000);
}

TEST(TagSource, TheShippedTagsAndTheirSupport)
{
    const QHash<QString, Tag> tags = shippedTags();
    // The number fits the tables further down: 113 elements of the current standard, the 14
    // obsolete ones listed in the test of HTML 4.01's support, rb and the comment entry "!--" make
    // 129. Adding an element means changing this count, the mask counts and the table it belongs
    // to.
    EXPECT_EQ(tags.size(), 129) << "the elements of HTML and of HTML 4.01, rb, and the comment";

    struct Case {
        const char *tag;
        // Field 1 and field 6 of the tag line. Support is a set of bits: 1, 2 and 4 belong to HTML
        // 4.01 and 8 to the current standard, so 15 is in all of them, 6 is 2 + 4 and 8 is new. In
        // closingtag, 1 means the element gets a closing tag.
        int support, closingtag;
    };
    const Case cases[] = {
        {"!--", 15, 0},   {"a", 15, 1},       {"p", 15, 1},      {"br", 15, 0},      {"img", 15, 0},
        {"input", 15, 0}, {"col", 15, 0},     {"table", 15, 1},  {"td", 15, 1},      {"script", 15, 1},
        {"font", 6, 1},   {"basefont", 6, 0}, {"center", 6, 1},  {"iframe", 14, 1},  {"isindex", 6, 0},
        {"noframes", 6, 1}, {"frameset", 4, 1}, {"frame", 4, 0}, {"html", 15, 1},   {"h6", 15, 1},
        {"u", 14, 1},     {"menu", 14, 1},    {"acronym", 7, 1}, {"tt", 7, 1},       {"param", 7, 0},
        {"section", 8, 1}, {"video", 8, 1},   {"source", 8, 0},  {"wbr", 8, 0},      {"search", 8, 1},
        {"rb", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        // Needed before the lookup: tags is const, so operator[] inserts nothing for an unknown
        // name but returns an empty Tag, whose fields would read as 0. ASSERT ends the whole test
        // here, not just this round.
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
    // The counts follow from the support values. 92 entries have a bit of HTML 4.01, and all of
    // those have bit 4. Without frame and frameset, which have no other bit, 90 are left for bit
    // 2. Another 12, such as font and iframe, lack bit 1, which leaves 78. Bit 8 has the 113
    // current elements and the comment entry, 114.
    for (const MaskCase &m : {MaskCase{1, 78}, MaskCase{2, 90}, MaskCase{4, 92}, MaskCase{8, 114}}) {
        int passing = 0;
        for (const Tag &t : tags)
            passing += (field(t.line, 1).toInt() & m.mask) == m.mask;
        EXPECT_EQ(passing, m.tags) << "mask " << m.mask;
    }
}

// The index of elements of the current standard: each element with the
// attributes the standard gives it, all of them with bit 8, and the global
// ones besides.
TEST(TagSource, TheElementsOfTheCurrentStandardWithTheirAttributes)
{
    const QHash<QString, Tag> tags = shippedTags();
    struct Case {
        const char *tag;
        bool closes; // false for void elements
        // Names as they stand in the data: with "=" when the attribute takes a value, such as
        // "preload=", and bare when it doesn't, such as "autoplay". Each name listed must be
        // there; further attributes on the tag, such as obsolete ones, don't fail the test.
        QStringList attributes;
    };
    const Case cases[] = {
        {"a", true, {"href=", "target=", "download=", "ping=", "rel=", "hreflang=", "type=", "referrerpolicy="}},
        {"abbr", true, {}},
        {"address", true, {}},
        {"area", false, {"alt=", "coords=", "shape=", "href=", "target=", "download=", "ping=", "rel=", "referrerpolicy="}},
        {"article", true, {}},
        {"aside", true, {}},
        {"audio", true, {"src=", "crossorigin=", "preload=", "autoplay", "loop", "muted", "controls"}},
        {"b", true, {}},
        {"base", false, {"href=", "target="}},
        {"bdi", true, {}},
        {"bdo", true, {}},
        {"blockquote", true, {"cite="}},
        {"body", true, {"onload=", "onunload=", "onpageshow=", "onbeforeunload=", "onhashchange=", "onmessage="}},
        {"br", false, {}},
        {"button", true, {"command=", "commandfor=", "disabled", "form=", "formaction=", "formenctype=", "formmethod=", "formnovalidate", "formtarget=", "name=", "popovertarget=", "popovertargetaction=", "type=", "value="}},
        {"canvas", true, {"width=", "height="}},
        {"caption", true, {}},
        {"cite", true, {}},
        {"code", true, {}},
        {"col", false, {"span="}},
        {"colgroup", true, {"span="}},
        {"data", true, {"value="}},
        {"datalist", true, {}},
        {"dd", true, {}},
        {"del", true, {"cite=", "datetime="}},
        {"details", true, {"name=", "open"}},
        {"dfn", true, {}},
        {"dialog", true, {"closedby=", "open"}},
        {"div", true, {}},
        {"dl", true, {}},
        {"dt", true, {}},
        {"em", true, {}},
        {"embed", false, {"src=", "type=", "width=", "height="}},
        {"fieldset", true, {"disabled", "form=", "name="}},
        {"figcaption", true, {}},
        {"figure", true, {}},
        {"footer", true, {}},
        {"form", true, {"accept-charset=", "action=", "autocomplete=", "enctype=", "method=", "name=", "novalidate", "rel=", "target="}},
        {"h1", true, {}},
        {"h2", true, {}},
        {"h3", true, {}},
        {"h4", true, {}},
        {"h5", true, {}},
        {"h6", true, {}},
        {"head", true, {}},
        {"header", true, {}},
        {"hgroup", true, {}},
        {"hr", false, {}},
        {"html", true, {}},
        {"i", true, {}},
        {"iframe", true, {"src=", "srcdoc=", "name=", "sandbox=", "allow=", "allowfullscreen", "width=", "height=", "referrerpolicy=", "loading="}},
        {"img", false, {"alt=", "src=", "srcset=", "sizes=", "crossorigin=", "usemap=", "ismap", "width=", "height=", "referrerpolicy=", "decoding=", "loading=", "fetchpriority="}},
        {"input", false, {"accept=", "alt=", "autocomplete=", "checked", "dirname=", "disabled", "form=", "formaction=", "formenctype=", "formmethod=", "formnovalidate", "formtarget=", "height=", "list=", "max=", "maxlength=", "min=", "minlength=", "multiple", "name=", "pattern=", "placeholder=", "popovertarget=", "popovertargetaction=", "readonly", "required", "size=", "src=", "step=", "type=", "value=", "width="}},
        {"ins", true, {"cite=", "datetime="}},
        {"kbd", true, {}},
        {"label", true, {"for="}},
        {"legend", true, {}},
        {"li", true, {"value="}},
        {"link", false, {"href=", "crossorigin=", "rel=", "media=", "integrity=", "hreflang=", "type=", "referrerpolicy=", "sizes=", "imagesrcset=", "imagesizes=", "as=", "blocking=", "color=", "disabled", "fetchpriority="}},
        {"main", true, {}},
        {"map", true, {"name="}},
        {"mark", true, {}},
        {"menu", true, {}},
        {"meta", false, {"name=", "http-equiv=", "content=", "charset=", "media="}},
        {"meter", true, {"value=", "min=", "max=", "low=", "high=", "optimum="}},
        {"nav", true, {}},
        {"noscript", true, {}},
        {"object", true, {"data=", "type=", "name=", "form=", "width=", "height="}},
        {"ol", true, {"reversed", "start=", "type="}},
        {"optgroup", true, {"disabled", "label="}},
        {"option", true, {"disabled", "label=", "selected", "value="}},
        {"output", true, {"for=", "form=", "name="}},
        {"p", true, {}},
        {"picture", true, {}},
        {"pre", true, {}},
        {"progress", true, {"value=", "max="}},
        {"q", true, {"cite="}},
        {"rp", true, {}},
        {"rt", true, {}},
        {"ruby", true, {}},
        {"s", true, {}},
        {"samp", true, {}},
        {"script", true, {"src=", "type=", "nomodule", "async", "defer", "blocking=", "crossorigin=", "fetchpriority=", "integrity=", "referrerpolicy="}},
        {"search", true, {}},
        {"section", true, {}},
        {"select", true, {"autocomplete=", "disabled", "form=", "multiple", "name=", "required", "size="}},
        {"selectedcontent", true, {}},
        {"slot", true, {"name="}},
        {"small", true, {}},
        {"source", false, {"type=", "media=", "src=", "srcset=", "sizes=", "width=", "height="}},
        {"span", true, {}},
        {"strong", true, {}},
        {"style", true, {"media=", "blocking="}},
        {"sub", true, {}},
        {"summary", true, {}},
        {"sup", true, {}},
        {"table", true, {}},
        {"tbody", true, {}},
        {"td", true, {"colspan=", "rowspan=", "headers="}},
        {"template", true, {"shadowrootmode=", "shadowrootdelegatesfocus", "shadowrootclonable", "shadowrootserializable", "shadowrootcustomelementregistry"}},
        {"textarea", true, {"autocomplete=", "cols=", "dirname=", "disabled", "form=", "maxlength=", "minlength=", "name=", "placeholder=", "readonly", "required", "rows=", "wrap="}},
        {"tfoot", true, {}},
        {"th", true, {"colspan=", "rowspan=", "headers=", "scope=", "abbr="}},
        {"thead", true, {}},
        {"time", true, {"datetime="}},
        {"title", true, {}},
        {"tr", true, {}},
        {"track", false, {"default", "kind=", "label=", "src=", "srclang="}},
        {"u", true, {}},
        {"ul", true, {}},
        {"var", true, {}},
        {"video", true, {"src=", "crossorigin=", "poster=", "preload=", "autoplay", "playsinline", "loop", "muted", "controls", "width=", "height="}},
        {"wbr", false, {}},
    };
    // Guards the table, not the data: a row lost while editing would otherwise just mean one
    // element fewer to check.
    EXPECT_EQ(std::size(cases), 113u);
    // Expected on each of the 113 elements, even where an element has an own attribute list of {}.
    // A name belongs here only if the source gives it to all of them; an event kept to body, such
    // as onpageshow=, goes into body's row instead, and the check on div after the loop makes sure
    // it hasn't spread.
    const QStringList global{"id=",         "class=",      "style=",       "title=",       "lang=",      "dir=",
                             "accesskey=",  "tabindex=",   "hidden=",      "inert",        "autofocus",  "draggable=",
                             "contenteditable=", "spellcheck=", "translate=", "inputmode=", "enterkeyhint=",
                             "popover=",    "itemprop=",   "nonce=",       "slot=",        "role=",      "aria-label=",
                             "aria-hidden=", "aria-live=",  "onclick=",     "oninput=",     "onfocus=",   "onblur=",
                             "onkeydown=",  "onscroll=",   "onwheel=",     "onload=",      "onerror=",
                             "onpointercancel=", "onpointerdown=", "onpointerenter=", "onpointerleave=",
                             "onpointermove=", "onpointerout=", "onpointerover=", "onpointerup=",
                             "ongotpointercapture=", "onlostpointercapture=", "part=", "exportparts=",
                             "virtualkeyboardpolicy="};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(tags.contains(c.tag));
        const Tag &t = tags[c.tag];
        // Only bit 8 is looked at, so elements with 8, 14 or 15 pass alike: 14 & 8 is 8, while 6 &
        // 8 is 0. The exact lower bits are checked in the test of HTML 4.01's support.
        EXPECT_EQ(field(t.line, 1).toInt() & 8, 8);
        EXPECT_EQ(field(t.line, 6), c.closes ? "1" : "0");
        for (const QStringList &names : {c.attributes, global})
            for (const QString &name : names) {
                const Attribute *a = t.find(name);
                // EXPECT and not ASSERT, so one run names all the attributes that are absent or
                // lack bit 8. The pointer is tested first because find gives null for an unknown
                // name.
                EXPECT_TRUE(a && (field(a->line, 1).toInt() & 8)) << name.toStdString();
            }
    }
    // The window's events stand on body alone.
    EXPECT_FALSE(tags["div"].find("onpageshow="));
}

// Code Quick writes the closing tag of every element but the void ones: the
// current standard's void elements, and the empty elements of HTML 4.01 it
// made obsolete.
TEST(TagSource, EveryElementIsVoidExactlyWhenTheStandardSaysSo)
{
    // The first two rows are the 13 void elements of the current standard, the last row the 4
    // empty ones left from HTML 4.01. An element in neither group must have "1" in field 6.
    const QSet<QString> voidElements{"area",  "base", "br",   "col",   "embed",    "hr",      "img",
                                     "input", "link", "meta", "source", "track",   "wbr",
                                     "basefont", "frame", "isindex", "param"};
    const QHash<QString, Tag> tags = shippedTags();
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        // The comment entry has 0 in field 6 too but isn't an element, so it would fail for not
        // being in the set.
        if (it.key() == QLatin1String("!--"))
            continue;
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(field(it->line, 6), voidElements.contains(it.key()) ? "0" : "1");
    }
    // The loop above walks the tags that exist and can't notice a void element that is gone from
    // the source; this one covers that direction.
    for (const QString &name : voidElements)
        EXPECT_TRUE(tags.contains(name)) << name.toStdString();
}

// What the current standard added lately: the values of the new global
// attributes, autocomplete's section and contact tokens, and the roles of the
// digital publishing module; rb, which it made obsolete, is in no document type.
TEST(TagSource, TheLatelyAddedValuesAreThere)
{
    const QHash<QString, Tag> tags = shippedTags();
    struct Case {
        const char *tag, *attribute;
        // Each value with its support, as the child line reads after its TABs: "auto~8" is the
        // value auto with bit 8 alone. Comparing the whole line checks name and bits in one go.
        QStringList values;
    };
    const Case cases[] = {
        {"div", "virtualkeyboardpolicy=", {"auto~8", "manual~8"}},
        {"input", "autocomplete=", {"shipping~8", "billing~8", "home~8", "work~8", "mobile~8", "fax~8",
                                    "pager~8", "tel-local-prefix~8", "tel-local-suffix~8"}},
        {"select", "autocomplete=", {"shipping~8", "tel-local-suffix~8"}},
        {"textarea", "autocomplete=", {"billing~8", "pager~8", "tel-local-prefix~8"}},
        {"section", "role=", {"doc-abstract~8", "doc-chapter~8", "doc-endnotes~8", "doc-noteref~8", "doc-toc~8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attribute);
        // tags is const, so operator[] returns a copy of the Tag. The pointer stays good after
        // that copy is gone because Qt's containers share their data: it points into the list that
        // the hash still holds. A container that copies its elements at once would leave it
        // dangling.
        const Attribute *a = tags[c.tag].find(c.attribute);
        ASSERT_TRUE(a);
        for (const QString &value : c.values)
            EXPECT_TRUE(a->children.contains(value)) << value.toStdString();
    }
    // Has to come with the check on the attributes below: an entry that doesn't exist would have
    // no attributes either, but its field 1 would be empty and not "0".
    EXPECT_EQ(field(tags["rb"].line, 1), "0");
    EXPECT_TRUE(tags["rb"].attributes.isEmpty());
}

// The tag database as the program reads it: section- starts a token the author
// completes, so it is no value of its own; and what the standard added since.
TEST(TagSource, TheBuiltDatabaseHasTheNewEntriesAndNoSectionPrefix)
{
    const QHash<QString, Tag> tags = builtTags();
    // The loop below passes without checking a thing when there are no tags, as after a database
    // that couldn't be read, so an empty tree must stop the test here.
    ASSERT_FALSE(tags.isEmpty());
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        if (const Attribute *a = it->find("autocomplete=")) {
            // Children are kept without TABs, so "^" stands at the start of the value itself.
            // filter returns the values that match, and the list has to be empty on each tag that
            // has autocomplete=.
            EXPECT_TRUE(a->children.filter(QRegularExpression(QStringLiteral("^section-"))).isEmpty())
                << it.key().toStdString();
        }

    ASSERT_TRUE(tags.contains("selectedcontent"));
    EXPECT_EQ(field(tags["selectedcontent"].line, 1), "8");
    EXPECT_EQ(field(tags["selectedcontent"].line, 6), "1");
    EXPECT_TRUE(tags["selectedcontent"].find("class="));
    EXPECT_TRUE(tags["selectedcontent"].find("role="));
    // Unlike tag.dat this file is plain UTF-8 and needs no decoding. Its lines keep their TAB,
    // which is why the one looked for below starts with "\t"; it has support 8 in field 1 and the
    // closing tag's 1 in field 6.
    const QStringList index = SplitTagLines(QString::fromUtf8(readAll(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tagonly.dat"))));
    EXPECT_TRUE(index.contains(QStringLiteral("\tselectedcontent~8~~~~~1")));

    struct Case {
        const char *tag, *attribute;
        QStringList values; // empty: valueless or free text
    };
    const Case cases[] = {
        {"input", "alpha", {}},
        {"input", "colorspace=", {"limited-srgb", "display-p3"}},
        {"div", "aria-braillelabel=", {}},
        {"p", "aria-brailleroledescription=", {}},
        {"selectedcontent", "aria-braillelabel=", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attribute);
        const Attribute *a = tags[c.tag].find(c.attribute);
        ASSERT_TRUE(a);
        EXPECT_EQ(field(a->line, 1), "8");
        // Hint lines are left out so that the rest can be compared exactly, in order and without
        // extras: for colorspace= that is "limited-srgb~8", then "display-p3~8".
        QStringList values;
        for (const QString &child : a->children)
            if (!child.startsWith(QLatin1String("!HINT")))
                values.append(child);
        QStringList wanted;
        for (const QString &v : c.values)
            wanted.append(v + "~8");
        EXPECT_EQ(values, wanted);
        // Free text and valueless attributes carry a hint to show on hovering.
        if (c.values.isEmpty()) {
            // With no values found by the comparison above, the one child counted here can only be
            // a !HINT line.
            EXPECT_EQ(a->children.size(), 1);
        }
    }
    // Three kinds of element stand for the rest: a plain one, an interactive one and the newly
    // added one. The roles are looked up one by one, so others may stand among them in any order.
    for (const char *tag : {"div", "button", "selectedcontent"}) {
        const Attribute *role = tags[tag].find("role=");
        ASSERT_TRUE(role) << tag;
        for (const char *r : {"mark", "graphics-document", "graphics-object", "graphics-symbol"})
            EXPECT_TRUE(role->children.contains(QStringLiteral("%1~8").arg(r))) << tag << " " << r;
    }
}

// The elements HTML 4.01 has are all still there with their bits of HTML
// 4.01; those the current standard made obsolete have no bit 8, nor has any
// of their attributes or values.
TEST(TagSource, TheElementsOfHtml401KeepTheirSupport)
{
    const QHash<QString, Tag> tags = shippedTags();
    struct Case {
        const char *tag;
        int support;
    };
    // Holds only the three lower bits, since the comparison below cuts off bit 8: iframe has 14 in
    // the data, and 14 & 7 is 6. An element that gains or loses bit 8 therefore still passes here.
    const Case cases[] = {
        {"!--", 7}, {"a", 7}, {"abbr", 7}, {"acronym", 7}, {"address", 7}, {"applet", 6}, {"area", 7}, {"b", 7},
        {"base", 7}, {"basefont", 6}, {"bdo", 7}, {"big", 7}, {"blockquote", 7}, {"body", 7}, {"br", 7},
        {"button", 7}, {"caption", 7}, {"center", 6}, {"cite", 7}, {"code", 7}, {"col", 7}, {"colgroup", 7},
        {"dd", 7}, {"del", 7}, {"dfn", 7}, {"dir", 6}, {"div", 7}, {"dl", 7}, {"dt", 7}, {"em", 7},
        {"fieldset", 7}, {"font", 6}, {"form", 7}, {"frame", 4}, {"frameset", 4}, {"h1", 7}, {"h2", 7},
        {"h3", 7}, {"h4", 7}, {"h5", 7}, {"h6", 7}, {"head", 7}, {"hr", 7}, {"html", 7}, {"i", 7},
        {"iframe", 6}, {"img", 7}, {"input", 7}, {"ins", 7}, {"isindex", 6}, {"kbd", 7}, {"label", 7},
        {"legend", 7}, {"li", 7}, {"link", 7}, {"map", 7}, {"menu", 6}, {"meta", 7}, {"noframes", 6},
        {"noscript", 7}, {"object", 7}, {"ol", 7}, {"optgroup", 7}, {"option", 7}, {"p", 7}, {"param", 7},
        {"pre", 7}, {"q", 7}, {"s", 6}, {"samp", 7}, {"script", 7}, {"select", 7}, {"small", 7}, {"span", 7},
        {"strike", 6}, {"strong", 7}, {"style", 7}, {"sub", 7}, {"sup", 7}, {"table", 7}, {"tbody", 7},
        {"td", 7}, {"textarea", 7}, {"tfoot", 7}, {"th", 7}, {"thead", 7}, {"title", 7}, {"tr", 7}, {"tt", 7},
        {"u", 6}, {"ul", 7}, {"var", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(tags.contains(c.tag));
        EXPECT_EQ(field(tags[c.tag].line, 1).toInt() & 7, c.support);
    }
    // These 14 names all stand in the table above too, where their presence is asserted. That
    // matters, because an empty Tag returned for an unknown name would have 0 for its support and
    // pass the checks below.
    for (const char *obsolete : {"acronym", "applet", "basefont", "big", "center", "dir", "font", "frame", "frameset",
                                 "isindex", "noframes", "param", "strike", "tt"}) {
        SCOPED_TRACE(obsolete);
        const Tag &t = tags[obsolete];
        EXPECT_EQ(field(t.line, 1).toInt() & 8, 0);
        for (const Attribute &a : t.attributes) {
            EXPECT_EQ(field(a.line, 1).toInt() & 8, 0) << a.line.toStdString();
            for (const QString &child : a.children) {
                // Works for hint lines as well as for values, since both carry their support in
                // the second field: "!HINTName~6" gives 6, and 6 & 8 is 0.
                EXPECT_EQ(field(child, 1).toInt() & 8, 0) << child.toStdString();
            }
        }
    }
    // What the current standard dropped from an element it kept.
    for (const auto &[tag, attribute] : {std::pair{"a", "name="}, std::pair{"td", "bgcolor="},
                                         std::pair{"table", "summary="}, std::pair{"img", "longdesc="},
                                         std::pair{"script", "language="}, std::pair{"br", "clear="}}) {
        const Attribute *a = tags[tag].find(attribute);
        ASSERT_TRUE(a) << tag << " " << attribute;
        EXPECT_EQ(field(a->line, 1).toInt() & 8, 0) << tag << " " << attribute;
        // The second half of the rule: dropped by the current standard doesn't mean removed. A
        // support of 6 or 7 passes both checks, 0 fails this one and 14 or 15 the one before.
        EXPECT_NE(field(a->line, 1).toInt() & 7, 0) << tag << " " << attribute;
    }
}

TEST(TagSource, EveryShippedLineHasTheFieldsItsReadersTake)
{
    const QHash<QString, Tag> tags = shippedTags();
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        const Tag &t = it.value();
        SCOPED_TRACE(it.key().toStdString());
        // Six "~" make the seven fields 0 to 6, with the closing tag's flag as the last. Because
        // field() gives an empty string for a field that isn't there, a line cut short would
        // otherwise go by as one with empty fields.
        EXPECT_EQ(t.line.count(u'~'), 6);
        if (it.key() == QLatin1String("!--"))
            EXPECT_TRUE(t.hints.isEmpty() && t.attributes.isEmpty());
        else
            EXPECT_EQ(t.hints.size(), 1);
        const int tagSupport = field(t.line, 1).toInt();
        for (const Attribute &a : t.attributes) {
            const QString name = field(a.line, 0);
            SCOPED_TRACE(name.toStdString());
            // Attribute lines have one field fewer than tag lines: in "dir=~7~~Direction~0~-1" the
            // support is field 1, the hint field 3, the long-row flag field 4 and the spacer field
            // 5.
            EXPECT_EQ(a.line.count(u'~'), 5);
            EXPECT_FALSE(field(a.line, 3).isEmpty()) << "every attribute has a hint";
            // style=, title= and alt= are matched by name and the event attributes by their "on".
            // A new attribute whose name starts with "on" thus has to carry 1 in field 4 even if
            // it is no event.
            const bool longRow = name == QLatin1String("style=") || name == QLatin1String("title=")
                                 || name == QLatin1String("alt=") || name.startsWith(QLatin1String("on"));
            EXPECT_EQ(field(a.line, 4), longRow ? "1" : "0");
            EXPECT_EQ(field(a.line, 5), "-1");
            // No attribute may claim a bit its tag lacks. With tag support 6, an attribute of 7
            // leaves 7 & ~6 = 1 and fails; one of 6 under a tag of 15 leaves 0.
            EXPECT_EQ(field(a.line, 1).toInt() & ~tagSupport, 0);
            // Without values or keywords, the hint again as a !HINT line for Code Quick's hover.
            if (a.children.isEmpty() || a.children.first().startsWith(QLatin1String("!HINT"))) {
                // The copy must agree in text and support: hint "Direction" with support 6 calls
                // for the single child "!HINTDirection~6". An attribute with no children at all
                // comes in here too and fails, since one line is expected.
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
        // Three cases. 0 wants each child to have the attribute's own support, a positive number
        // wants that number, as with the values of rel= that have 8 under an attribute of 15, and
        // -1 skips the check because the values differ among themselves; some of those are checked
        // one by one after the loop.
        int childSupport = 0; // 0: the attribute's
    };
    const QStringList inputTypes{"text",  "password", "checkbox", "radio",          "submit", "reset",
                                 "file",  "hidden",   "image",    "button",         "search", "tel",
                                 "url",   "email",    "date",     "month",          "week",   "time",
                                 "datetime-local",    "number",   "range",          "color"};
    // Children must match completely and in order. A row with a keyword such as !COLORS expects
    // that line alone, with no values after it, and a row with a !HINT text expects the hint word
    // for word.
    const Case cases[] = {
        {"body", "bgcolor=", 6, {"!COLORS"}},
        {"font", "color=", 6, {"!COLORS"}},
        {"font", "face=", 6, {"!FONTS"}},
        {"basefont", "face=", 6, {"!FONTS"}},
        {"img", "src=", 15, {"!IMAGES"}},
        {"input", "src=", 15, {"!IMAGES"}},
        {"video", "poster=", 8, {"!IMAGES"}},
        {"body", "background=", 6, {"!IMAGES"}},
        {"a", "href=", 15, {"!LINKS"}},
        {"link", "href=", 15, {"!LINKS"}},
        {"form", "action=", 15, {"!LINKS"}},
        {"frame", "src=", 4, {"!LINKS"}},
        {"iframe", "src=", 14, {"!LINKS"}},
        {"script", "src=", 15, {"!LINKS"}},
        {"source", "src=", 8, {"!LINKS"}},
        {"a", "target=", 14, {"_blank", "_self", "_parent", "_top"}},
        {"ol", "type=", 14, {"1", "a", "A", "i", "I"}},
        {"ul", "type=", 6, {"disc", "square", "circle"}},
        {"input", "type=", 15, inputTypes, -1},
        {"button", "type=", 15, {"submit", "button", "reset"}},
        {"form", "method=", 15, {"get", "post", "dialog"}, -1},
        {"form", "enctype=", 15, {"application/x-www-form-urlencoded", "multipart/form-data", "text/plain"}, 8},
        {"form", "autocomplete=", 8, {"on", "off"}},
        {"a", "rel=", 15, {"alternate", "author", "bookmark", "external", "help", "license", "next", "nofollow",
                           "noopener", "noreferrer", "opener", "prev", "privacy-policy", "search", "tag",
                           "terms-of-service"}, 8},
        {"img", "loading=", 8, {"lazy", "eager"}},
        {"iframe", "loading=", 8, {"lazy", "eager"}},
        {"img", "decoding=", 8, {"sync", "async", "auto"}},
        {"img", "crossorigin=", 8, {"anonymous", "use-credentials"}},
        {"script", "referrerpolicy=", 8, {"no-referrer", "no-referrer-when-downgrade", "same-origin", "origin",
                                          "strict-origin", "origin-when-cross-origin",
                                          "strict-origin-when-cross-origin", "unsafe-url"}},
        {"video", "preload=", 8, {"none", "metadata", "auto"}},
        {"span", "translate=", 8, {"yes", "no"}},
        {"span", "hidden=", 8, {"hidden", "until-found"}},
        {"span", "inputmode=", 8, {"none", "text", "decimal", "numeric", "tel", "search", "email", "url"}},
        {"span", "enterkeyhint=", 8, {"enter", "done", "go", "next", "previous", "search", "send"}},
        {"track", "kind=", 8, {"subtitles", "captions", "descriptions", "chapters", "metadata"}},
        {"td", "align=", 7, {"left", "center", "right", "justify", "char"}},
        {"td", "valign=", 7, {"top", "middle", "bottom", "baseline"}},
        {"table", "frame=", 7, {"void", "above", "below", "hsides", "lhs", "rhs", "vsides", "box", "border"}},
        {"frame", "scrolling=", 4, {"yes", "no", "auto"}},
        {"p", "dir=", 15, {"ltr", "rtl", "auto"}, -1},
        {"u", "dir=", 14, {"ltr", "rtl", "auto"}, -1},
        {"font", "dir=", 6, {"ltr", "rtl"}},
        {"frameset", "title=", 4, {"!HINTAdvisory title, often shown as a tooltip"}},
        {"td", "nowrap", 6, {"!HINTNo automatic line breaks in the cell"}},
        {"basefont", "id=", 6, {"!HINTA name for the element, unique in the document"}},
        {"section", "id=", 8, {"!HINTA name for the element, unique in the document"}},
        {"video", "controls", 8, {"!HINTThe browser shows its playing controls"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attribute);
        const Attribute *a = tags[c.tag].find(c.attribute);
        ASSERT_TRUE(a);
        EXPECT_EQ(field(a->line, 1).toInt(), c.support);
        QStringList names;
        for (const QString &child : a->children) {
            // For a value this is its name, for a keyword or hint line the whole text up to "~",
            // including the "!".
            names.append(field(child, 0));
            if (c.childSupport >= 0) {
                EXPECT_EQ(field(child, 1).toInt(), c.childSupport ? c.childSupport : c.support) << child.toStdString();
            }
        }
        EXPECT_EQ(names, c.children);
    }
    // Values HTML 4.01 had keep its bits; those it did not have only bit 8.
    for (const auto &[tag, attribute, value, support] :
         {std::tuple{"input", "type=", "text", 15}, std::tuple{"input", "type=", "email", 8},
          std::tuple{"form", "method=", "post", 15}, std::tuple{"form", "method=", "dialog", 8},
          std::tuple{"p", "dir=", "rtl", 15}, std::tuple{"p", "dir=", "auto", 8}}) {
        const Attribute *a = tags[tag].find(attribute);
        ASSERT_TRUE(a);
        // The "^" and the "~" hold the match to the whole name, so "text" can't match a longer
        // value that merely starts with it. Comparing the result with a list of one line also
        // fails on a value given twice.
        const QStringList matching = a->children.filter(QRegularExpression(QStringLiteral("^%1~").arg(value)));
        EXPECT_EQ(matching, QStringList{QStringLiteral("%1~%2").arg(value).arg(support)});
    }
    // role with the roles of WAI-ARIA, and the aria- states and properties.
    const Attribute *role = tags["div"].find("role=");
    ASSERT_TRUE(role);
    QStringList roles;
    for (const QString &child : role->children)
        roles.append(field(child, 0));
    // Looks for each role on its own, so the source may have more of them and in another order.
    // The aria- values below are stricter: they must match exactly.
    for (const char *r : {"alert", "banner", "button", "checkbox", "dialog", "grid", "heading", "link", "listbox",
                          "main", "menu", "navigation", "none", "presentation", "region", "search", "switch", "tab",
                          "tablist", "tabpanel", "textbox", "tree", "treeitem"})
        EXPECT_TRUE(roles.contains(QLatin1String(r))) << r;
    struct Aria {
        const char *attribute;
        QStringList values; // empty: free text
    };
    const Aria aria[] = {
        {"aria-label=", {}},
        {"aria-labelledby=", {}},
        {"aria-describedby=", {}},
        {"aria-controls=", {}},
        {"aria-valuenow=", {}},
        {"aria-hidden=", {"true", "false", "undefined"}},
        {"aria-expanded=", {"true", "false", "undefined"}},
        {"aria-live=", {"off", "polite", "assertive"}},
        {"aria-checked=", {"true", "false", "mixed", "undefined"}},
        {"aria-current=", {"page", "step", "location", "date", "time", "true", "false"}},
        {"aria-haspopup=", {"false", "true", "menu", "listbox", "tree", "grid", "dialog"}},
        {"aria-sort=", {"ascending", "descending", "none", "other"}},
    };
    for (const Aria &x : aria) {
        SCOPED_TRACE(x.attribute);
        const Attribute *a = tags["button"].find(x.attribute);
        ASSERT_TRUE(a);
        // Plain equality, not a test of one bit: the aria- attributes have bit 8 and nothing from
        // HTML 4.01, even on button, which has the older bits itself.
        EXPECT_EQ(field(a->line, 1).toInt(), 8);
        QStringList values;
        for (const QString &child : a->children)
            if (!child.startsWith(QLatin1String("!HINT")))
                values.append(field(child, 0));
        // Hints were left out above, so for a free-text attribute both lists are empty, and a
        // value that crept in would show.
        EXPECT_EQ(values, x.values);
    }
}

TEST(TagSource, OwnAttributesComeFirstThenTheSharedOnesTheTagTakes)
{
    const QHash<QString, Tag> tags = shippedTags();
    struct Case {
        const char *tag;
        // Only the start of the tag's own attributes; more of them may follow before the shared
        // ones, as align= and valign= do on td.
        QStringList first; // the tag's own, in order
        // A count taken from the front of kSharedAttributes: 4 gives id=, class=, style= and
        // title=, 6 adds lang= and dir=, 16 is all of them. html takes just lang= and dir=, which
        // aren't the front of the list, and is handled apart in the loop.
        qsizetype shared;  // how many of the shared ones follow, in their order
        // False for font and frame, which lack bit 8. After their shared attributes nothing more
        // may follow.
        bool current = true;
    };
    const Case cases[] = {
        {"span", {}, 16},
        {"a", {"charset=", "type=", "name=", "href="}, 16},
        {"td", {"abbr=", "axis=", "headers=", "scope="}, 16},
        {"br", {"clear="}, 4},
        {"font", {"size=", "color=", "face="}, 6, false},
        {"frame", {"longdesc=", "name=", "src="}, 4, false},
        {"bdo", {}, 6},
        {"html", {"version="}, 2},
        {"section", {}, 16},
        {"video", {"src=", "crossorigin=", "poster="}, 16},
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
        // Those of the current standard alone follow them, on the elements it has.
        const qsizetype at = names.indexOf(shared.first());
        // The run is found by its first name and not by the length of first, because own
        // attributes not listed in the table may stand in between. From there on it must be
        // unbroken and in order.
        EXPECT_EQ(names.mid(at, shared.size()), shared);
        if (c.current) {
            // aria-valuetext= closes the attributes of the current standard, so finding it at the
            // end shows that they come after the shared ones. A name added behind it in the source
            // changes this expectation.
            EXPECT_EQ(names.last(), "aria-valuetext=");
        } else {
            EXPECT_EQ(at + shared.size(), names.size());
        }
        // html is the telling row: its shared run has no id=, so the one found comes from the
        // current standard's attributes. On the others a second id= would mean that both sets gave
        // one.
        EXPECT_EQ(names.count(QStringLiteral("id=")), 1);
    }
}

TEST(TagSource, BadSourcesAreRefusedNamingTheLine)
{
    struct Case {
        const char *name;
        // A QByteArray and not a plain literal, so that the row with the NUL can give its length
        // of 11; without it the text would end at the NUL and the fault would never reach the
        // parser.
        QByteArray source;
        int line;
        const char *message;
    };
    // Each row is meant to break one rule while the lines around it are well formed. Several rows
    // fix what counts as the same: a tag repeated with other fields is still the same tag, ID=
    // equals id=, and hidden equals hidden=, since one attribute can't be both with and without a
    // value. The checks on double attributes also work between a tag's own line and a group, and
    // between two groups.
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
        {"attribute with and without a value", "\ta~15~~~~~1\n\t\thidden~8~~h~0~-1\n\t\thidden=~8~~h~0~-1\n", 3,
         "attribute hidden= is given twice in tag a (first on line 2)"},
        {"attribute twice through two groups",
         "group g\n\t\tid=~15~~~0~-1\ngroup h\n\t\tid=~8~~~0~-1\n\ta~15~~~~~1\n\t\t@g\n\t\t@h\n", 4,
         "attribute id= is given twice in tag a (first on line 2) (group h, used on line 7)"},
        // (0 marks an element obsolete now that HTML 4.01 never had.)
        {"tag of no document type", "\ta~16~~~~~1\n", 1, "tag a has support 16: it needs bit 8"},
        {"tag of other bits only", "\tx~48~~~~~1\n", 1, "tag x has support 48"},
        {"values after a free-text hint", "\ta~7~~~~~1\n\t\tc=~7~~h~0~-1\n\t\t\tred~7\n\t\t\t!HINTh~7\n", 4,
         "has value lines"},
        {"values on a group's free-text attribute", "group g\n\t\tc=~7~~h~0~-1\n\t\t\t!HINTh~7\n\t\t\tred~7\n"
         "\ta~7~~~~~1\n\t\t@g\n", 3, "has value lines"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TTagSource s = ReadTagSource(c.source);
        EXPECT_FALSE(s.ok());
        // One error withholds the whole result, also the tags that were read without trouble, so a
        // caller can't write half a database.
        EXPECT_TRUE(s.Lines.isEmpty()) << "nothing to write from a bad source";
        // Line and text must fit in the same error. Other errors beside it are allowed, and on
        // failure all of them are printed.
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
    // Mixes what editors leave behind: a byte order mark, CR LF on some lines and LF on others, a
    // line with just a CR, an empty line and one of blanks. None of it may show in the result. The
    // group all uses core, which is defined before it; a group can't use itself.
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
    // A group's lines stand where it was used, with those of the inner group first. Support is cut
    // to the tag's bits, for children too: under center, 7 & 6 gives 6 for id=, its hint, dir= and
    // ltr; under b the same id= keeps its 7.
    const QStringList expected{
        "\tcenter~6~~~~~1", "\t\t!HINTCentred~6",    "\t\tid=~6~~Its name~0~-1", "\t\t\t!HINTIts name~6",
        "\t\tdir=~6~~Direction~0~-1", "\t\t\tltr~6", "\tb~7~~~~~1",             "\t\tid=~7~~Its name~0~-1",
        "\t\t\t!HINTIts name~7",
    };
    EXPECT_EQ(s.Lines, expected);
    // The root text comes first and appears only here, not in Lines. Then follow the tag lines
    // unchanged, without hints or attributes.
    EXPECT_EQ(s.TagOnlyLines(), (QStringList{"My tags", "\tcenter~6~~~~~1", "\tb~7~~~~~1"}));
}

// A group's line that keeps no bit of the tag is not the tag's: it goes, with
// the lines below it, and takes no place of another attribute.
TEST(TagSource, GroupLinesOfNoneOfTheTagsBitsAreLeftOut)
{
    // Differs from a tag's own lines, where a support wider than the tag's is an error: lines from
    // a group are narrowed in silence, so that one group can serve old and new tags.
    const TTagSource s = ReadTagSource("group g\n"
                                       "\t\tdir=~15~~Direction~0~-1\n"
                                       "\t\t\tltr~15\n"
                                       "\t\t\tauto~8\n"
                                       "\t\trole=~8~~Role~0~-1\n"
                                       "\t\t\tbutton~8\n"
                                       "\t\tid=~15~~Name~0~-1\n"
                                       "\t\t\t!HINTName~15\n"
                                       "\tfont~6~~~~~1\n"
                                       "\t\t@g\n"
                                       "\tsection~8~~~~~1\n"
                                       "\t\t@g\n");
    ASSERT_TRUE(s.ok()) << errorsText(s).toStdString();
    // For font, 15 & 6 leaves 6 on dir=, ltr, id= and its hint, while 8 & 6 is 0, so auto goes,
    // and role= goes together with its button. For section, 15 & 8 and 8 & 8 are both 8, so the
    // whole group stays.
    const QStringList expected{
        "\tfont~6~~~~~1",          "\t\tdir=~6~~Direction~0~-1", "\t\t\tltr~6",    "\t\tid=~6~~Name~0~-1",
        "\t\t\t!HINTName~6",       "\tsection~8~~~~~1",         "\t\tdir=~8~~Direction~0~-1", "\t\t\tltr~8",
        "\t\t\tauto~8",            "\t\trole=~8~~Role~0~-1",    "\t\t\tbutton~8",  "\t\tid=~8~~Name~0~-1",
        "\t\t\t!HINTName~8",
    };
    EXPECT_EQ(s.Lines, expected);
}

TEST(TagSource, ManyErrorsStopAtACap)
{
    QByteArray source;
    for (int i = 0; i < 1000; ++i)
        source += "\tA~7~~~~~1\n";
    const TTagSource s = ReadTagSource(source);
    // Each of the 1000 lines has an upper-case tag name and is wrong by itself. The bound leaves
    // room for 200 errors and the closing notice, which must be the last entry.
    EXPECT_LE(s.Errors.size(), 201);
    EXPECT_TRUE(s.Errors.last().Message.contains("too many errors"));
}

TEST(TagDbTool, EncodeWritesBothFilesThatDecodeToTheSourceLines)
{
    QTemporaryDir dir;
    // A folder inside the temporary one that the test doesn't create; the tool has to. All of it
    // is removed when dir goes out of scope.
    const QString out = dir.filePath("tags");
    const ToolRun encode = runTool({"encode", ORV_TAG_SOURCE, out});
    // The rest reads the files written here, so a failed run ends the test and shows what the tool
    // said.
    ASSERT_EQ(encode.exitCode, 0) << encode.err.toStdString();
    EXPECT_TRUE(encode.err.isEmpty());

    const TTagSource s = ReadTagSource(readAll(QStringLiteral(ORV_TAG_SOURCE)));
    const QByteArray stored = readAll(out + "/tag.dat");
    EXPECT_EQ(DecodeTagDatabase(stored), s.Lines);
    // The shipped source has a tag a, so a file stored as plain text would contain these bytes.
    EXPECT_FALSE(stored.contains("\ta~")) << "tag.dat is stored complemented";
    const QStringList index = SplitTagLines(QString::fromUtf8(readAll(out + "/tagonly.dat")));
    EXPECT_EQ(index, s.TagOnlyLines());
    // Every tag line of tag.dat stands in tagonly.dat, byte for byte.
    for (const QString &line : s.Lines)
        if (depthOf(line) == 1) {
            EXPECT_TRUE(index.contains(line)) << line.toStdString();
        }

    // Two ways to the same text: decode starts from the file just written, expand from the source
    // without a file in between. Equal bytes show that storing and reading back loses nothing.
    const ToolRun decode = runTool({"decode", out + "/tag.dat"});
    const ToolRun expand = runTool({"expand", ORV_TAG_SOURCE});
    ASSERT_EQ(decode.exitCode, 0);
    ASSERT_EQ(expand.exitCode, 0);
    EXPECT_EQ(decode.out, expand.out);
    // SkipEmptyParts drops the empty piece that a newline at the end would leave behind the last
    // line.
    EXPECT_EQ(QString::fromUtf8(decode.out).split(u'\n', Qt::SkipEmptyParts), s.Lines);
    EXPECT_EQ(runTool({"check", ORV_TAG_SOURCE}).exitCode, 0);
}

TEST(TagDbTool, ABadSourceFailsNamingTheLineAndWritesNothing)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray source;
        // Begins right after the file name, as the tool is expected to print the path, the line
        // and the message together: "bad.tags:2: level jump".
        const char *message;
    };
    const Case cases[] = {
        {"level jump", "\ta~7~~~~~1\n\t\t\tv~7\n", ":2: level jump"},
        {"repeated tag line", "\ta~7~~~~~1\n\ta~7~~~~~1\n", ":2: tag a is defined twice"},
        {"non-numeric support", "\ta~7~~~~~1\n\t\tb=~x~~~0~-1\n", ":2: support \"x\""},
        {"attribute twice after the groups",
         "group g\n\t\thidden=~8~~h~0~-1\n\t\t\tuntil-found~8\n\ta~15~~~~~1\n\t\thidden~15~~h~0~-1\n\t\t@g\n",
         ":2: attribute hidden= is given twice in tag a (first on line 5)"},
        {"tag of no document type", "\ta~16~~~~~1\n", ":1: tag a has support 16"},
        {"values on a free-text attribute", "\ta~8~~~~~1\n\t\tb=~8~~h~0~-1\n\t\t\t!HINTh~8\n\t\t\tv~8\n",
         ":3: a !HINT line under b=, which has value lines"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same path for each case; writeAll truncates it, so nothing of a longer earlier
        // source is left at the end.
        const QString source = dir.filePath("bad.tags");
        writeAll(source, c.source);
        const QString out = dir.filePath("out");
        for (const char *command : {"check", "encode"}) {
            QStringList args{command, source};
            // Only encode takes a target folder; check gets the source alone. Both must refuse the
            // source with the same message.
            if (QByteArray(command) == "encode")
                args << out;
            const ToolRun r = runTool(args);
            // 1 stands for a source that was read and refused. The calls after the loop expect 2
            // for a source that doesn't exist, a command without its file and an unknown command,
            // so a build script can tell the two apart.
            EXPECT_EQ(r.exitCode, 1) << command;
            EXPECT_TRUE(r.err.contains((source + c.message).toUtf8())) << r.err.toStdString();
        }
        // Neither file may be there, not even one of the pair. The folder is the same for all
        // cases, so a file written by an earlier case would show up here as well.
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
    // Fails when the files in the built folder are older than the source as well as when they are
    // wrong. tag.dat is compared after decoding, line by line.
    EXPECT_EQ(DecodeTagDatabase(readAll(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tag.dat"))), s.Lines);
    // Compared as raw bytes against JoinTagLines, so the line ends count here too, unlike in the
    // checks that split the file into lines first.
    EXPECT_EQ(readAll(QStringLiteral(ORV_BUILT_TAG_FOLDER "/tagonly.dat")), JoinTagLines(s.TagOnlyLines()));
}
