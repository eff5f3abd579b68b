// Reading, expanding and checking the tag database's source text.
#include "aids/tag_data/tag_source.h"

#include "platform/text_codec.h"

#include <QHash>
#include <QRegularExpression>

namespace orv {

namespace {

// Past this many the rest are most likely one fault seen again.
constexpr int kMaxErrors = 200;

// HTML 4.01 Strict, Transitional, Frameset and the current standard.
constexpr int kDocumentTypeBits = 1 | 2 | 4 | 8;

// At most nine digits, so the largest value, 999999999, fits an int and toInt() cannot overflow on
// a checked field. The pattern is static so that it is compiled once.
const QRegularExpression &supportPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
    return re;
}

// As supportPattern(), but a minus sign may stand in front.
const QRegularExpression &spacerPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,9}$"));
    return re;
}

// Tests only the beginning, in any case, so "!hint" and longer names such as "!HINT2" count as
// hints too.
bool isHint(const QString &name)
{
    return name.startsWith(QLatin1String("!HINT"), Qt::CaseInsensitive);
}

// Compares exactly, unlike isHint(): "!colors" is not a keyword and is reported as unknown.
bool isValueKeyword(const QString &name)
{
    for (const char *k : {"!COLORS", "!FONTS", "!IMAGES", "!LINKS"})
        if (name == QLatin1String(k))
            return true;
    return false;
}

// The name is everything before the first "~", or the whole text when there is none.
QString nameOf(const QString &text)
{
    const qsizetype tilde = text.indexOf(u'~');
    return tilde < 0 ? text : text.left(tilde);
}

// The support field of a line whose fields were checked.
int supportOf(const QString &text)
{
    // Gives 0 when the field is missing or is no number, which looks the same as a real support of
    // 0. Callers therefore look at Entry::bad before they rely on the result.
    return text.section(u'~', 1, 1).toInt();
}

// One line of the tree: a tag at depth 1, an attribute at 2, a value at 3.
struct Entry {
    QString text; // without its TABs
    int depth = 0;
    // Stays the line in the source even for a copy that a group use brought in, so messages point
    // at the text to be edited.
    int line = 0;
    QString via; // which group uses brought it here, for messages
    // Set when checkFields() refused the line. Such a line stays in the tree to hold the structure
    // together, but its support is not used.
    bool bad = false;
};

// Its entries are already expanded: a group used inside another is copied in, so a use never has
// to look further down.
struct Group {
    int line = 0;
    QList<Entry> entries;
};

// Source lines split at CR, LF or CR LF, as bytes, so that each can be judged
// on its own; a leading UTF-8 BOM is dropped.
QList<QByteArray> splitBytes(const QByteArray &bytes)
{
    // Blank lines are kept, because the index in this list plus one is the line number in
    // messages.
    QList<QByteArray> lines;
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (qsizetype i = start; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        // Passes over the LF of a CR LF pair, which would otherwise count as an empty line and
        // shift every later line number.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end is still taken; a line end at the very end adds no empty
    // line.
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

// Reads the source in two passes. readLine() checks each line alone and expands group uses,
// collecting the result in FTags; checkTree() then checks how those lines fit together. One object
// reads one source, since its groups and tags are not cleared between calls.
class SourceReader {
public:
    explicit SourceReader(TTagSource &out) : FOut(out) {}

    // Errors are collected rather than ending the read, so one run reports as many as possible.
    // Lines is filled only at the end and only when ok() holds.
    void read(const QByteArray &bytes)
    {
        const QList<QByteArray> lines = splitBytes(bytes);
        // One line may add several errors, so the count can pass the limit before the loop sees
        // it; that is why the tests compare with < and >= rather than for equality.
        for (qsizetype i = 0; i < lines.size() && FOut.Errors.size() < kMaxErrors; ++i)
            readLine(lines[i], int(i) + 1);
        // The last group has no line after it that would end it, so an empty one would go
        // unreported without this call.
        endGroup();
        if (FOut.Errors.size() < kMaxErrors)
            checkTree();
        // Errors of checkTree() come after all those of reading, so they are sorted into line
        // order. The sort is stable, which keeps errors of one line in the order they were found.
        std::stable_sort(FOut.Errors.begin(), FOut.Errors.end(),
                         [](const TTagSourceError &a, const TTagSourceError &b) { return a.Line < b.Line; });
        // Added after the sort, with the line number of the last error, so that it stays at the
        // end.
        if (FOut.Errors.size() >= kMaxErrors)
            FOut.Errors.append({FOut.Errors.last().Line, QStringLiteral("too many errors; the rest are not shown")});
        if (FOut.ok())
            for (const Entry &e : std::as_const(FTags))
                FOut.Lines.append(QString(e.depth, u'\t') + e.text);
    }

private:
    // Does not look at the limit itself; the callers in read() do.
    void error(int line, const QString &message) { FOut.Errors.append({line, message}); }

    // A line refused by the early returns leaves the depth state alone, so the next line is judged
    // against the last one that was accepted.
    void readLine(const QByteArray &raw, int n)
    {
        if (!IsValidUtf8(raw.constData(), raw.size())) {
            error(n, QStringLiteral("the line is not UTF-8"));
            return;
        }
        const QString line = DecodeUtf8(raw.constData(), raw.size());
        if (line.contains(QChar(0))) {
            error(n, QStringLiteral("the line holds a NUL character, which would end the stored text"));
            return;
        }
        // Covers lines of nothing but TABs or blanks as well. They do not change the depth state,
        // so they may stand anywhere.
        if (line.trimmed().isEmpty())
            return;
        int depth = 0;
        while (depth < line.size() && line[depth] == u'\t')
            ++depth;
        const QString rest = line.mid(depth);
        if (depth == 0) {
            readDirective(rest, n);
            return;
        }
        if (rest.startsWith(u' ')) {
            error(n, QStringLiteral("a blank after the leading TABs would count as one more level"));
            return;
        }
        if (depth > 3) {
            error(n, QStringLiteral("%1 TABs: a definition line has one to three").arg(depth));
            return;
        }
        // Groups hold attribute and value lines only, so a tag line ends an open group. This has
        // to come before the level check, as endGroup() sets the previous depth back to 0.
        if (depth == 1)
            endGroup();
        // A line may go only one level deeper than the one before, but any number back up: 3 after
        // 1 is a jump, 1 after 3 is not. The line is still read, so its fields are checked too.
        if (depth > FPrevDepth + 1)
            error(n, FPrevDepth == 0 ? QStringLiteral("level jump: a line of %1 TABs with no tag line above it").arg(depth)
                                     : QStringLiteral("level jump: a line of %1 TABs after one of %2")
                                           .arg(depth)
                                           .arg(FPrevDepth));
        else if (depth == 3 && FAfterUse)
            error(n, QStringLiteral("a value line right after a group use has no attribute of its own"));
        FPrevDepth = depth;
        FAfterUse = false;

        if (rest.startsWith(u'@')) {
            if (depth == 2)
                useGroup(rest.mid(1), n);
            else
                error(n, QStringLiteral("a group is used on a line of two TABs, where attributes stand"));
            // Set even when the use was refused, since a value line below it would have no
            // attribute either way.
            FAfterUse = true;
            return;
        }
        // A faulty line is appended with its bad mark instead of being dropped; otherwise the
        // lines below it would seem to belong to the line above.
        Entry e{rest, depth, n, QString(), !checkFields(rest, depth, n)};
        append(e);
    }

    void readDirective(const QString &rest, int n)
    {
        // Returns before FAfterUse is cleared, so a comment between a group use and a value line
        // does not hide the error.
        if (rest.startsWith(u'#'))
            return;
        // The word ends at the first blank and is compared exactly, so a line that begins with a
        // blank has an empty word and is reported.
        const QString word = rest.section(u' ', 0, 0);
        const QString value = rest.mid(word.size()).trimmed();
        if (word == QLatin1String("root")) {
            endGroup();
            // The next definition line must be a tag line, as after the start of the source.
            FPrevDepth = 0;
            if (value.isEmpty())
                error(n, QStringLiteral("the root line needs a text"));
            else if (value.contains(u'\t'))
                error(n, QStringLiteral("the root line may hold no TAB"));
            else
                FOut.Root = value;
        } else if (word == QLatin1String("group")) {
            // Stores the group before this one first, so that the search below finds it if the
            // name is repeated.
            endGroup();
            // A group refused here still takes its lines, so that they are checked
            // and do not read as lines without a tag.
            FGroupName = value;
            if (value.isEmpty() || value.contains(u' ') || value.contains(u'~') || value.contains(u'\t')) {
                error(n, QStringLiteral("a group needs a name without blanks, TABs or \"~\""));
                FGroupName.clear();
            } else if (const auto it = FGroups.constFind(value); it != FGroups.cend()) {
                error(n, QStringLiteral("group %1 is defined twice (first on line %2)").arg(value).arg(it->line));
                FGroupName.clear();
            }
            FGroup = Group{n, {}};
            FInGroup = true;
            // The group line stands in for a tag, so the lines of a group begin at two TABs.
            FPrevDepth = 1;
        } else {
            error(n, QStringLiteral("a definition line begins with a TAB; other lines are \"root\", \"group\" or "
                                    "comments beginning with \"#\""));
        }
        FAfterUse = false;
    }

    // Does nothing when no group is open, so callers need not test for it. A group becomes known
    // only here, which is why it cannot use itself.
    void endGroup()
    {
        if (!FInGroup)
            return;
        FInGroup = false;
        FPrevDepth = 0;
        // An empty name marks a refused group, whose lines were checked but are now dropped.
        if (FGroupName.isEmpty())
            return;
        if (FGroup.entries.isEmpty())
            error(FGroup.line, QStringLiteral("group %1 holds no lines").arg(FGroupName));
        // An empty group is stored as well, so that its uses do not also report it as unknown.
        FGroups.insert(FGroupName, FGroup);
    }

    // Checks the fields the program requires of a line; false when one is wrong.
    bool checkFields(const QString &text, int depth, int n)
    {
        const QStringList fields = text.split(u'~');
        const QString &name = fields[0];
        // The error count at the start tells at the end whether this line added any.
        const int before = int(FOut.Errors.size());
        if (depth == 1) {
            // Returns at once, because the support check below reads fields[1].
            if (fields.size() < 2) {
                error(n, QStringLiteral("no \"~\" after the tag name"));
                return false;
            }
            if (name.isEmpty())
                error(n, QStringLiteral("a tag line needs a name"));
            else if (name != name.toLower())
                error(n, QStringLiteral("tag name %1 is not in lower case").arg(name));
            else if (name.contains(u' '))
                error(n, QStringLiteral("tag name \"%1\" holds a blank").arg(name));
        } else {
            if (fields.size() < 2) {
                error(n, QStringLiteral("no \"~\" and support field after %1").arg(name));
                return false;
            }
            if (name.isEmpty())
                error(n, QStringLiteral("a line of %1 TABs needs a name").arg(depth));
            else if (depth == 2 && name.startsWith(u'!') && !isHint(name))
                error(n, QStringLiteral("%1 belongs under an attribute, not under a tag").arg(name));
            else if (depth == 3 && name.startsWith(u'!') && !isHint(name) && !isValueKeyword(name))
                error(n, QStringLiteral("unknown keyword %1").arg(name));
        }
        if (!supportPattern().match(fields[1]).hasMatch())
            error(n, QStringLiteral("support \"%1\" is not a decimal number").arg(fields[1]));
        // The fields are numbered from 0, so the sixth, spacer, is fields[5]. Hint lines are
        // exempt and need only a name and support.
        if (depth == 2 && !isHint(name)) {
            if (fields.size() < 6)
                error(n, QStringLiteral("an attribute line needs six fields, up to spacer; it has %1").arg(fields.size()));
            else if (!spacerPattern().match(fields[5]).hasMatch())
                error(n, QStringLiteral("spacer \"%1\" is not a decimal number").arg(fields[5]));
        }
        return FOut.Errors.size() == before;
    }

    // Copies the lines of a stored group to the place of use. Under a tag with support 8, a group
    // line with support 12 is written with 8, and one with 7 is left out because 7 and 8 share no
    // bit.
    void useGroup(const QString &name, int n)
    {
        const auto it = FGroups.constFind(name);
        if (it == FGroups.cend()) {
            error(n, QStringLiteral("unknown group %1 (a group is defined before its first use)").arg(name));
            return;
        }
        const QString via = QStringLiteral("group %1, used on line %2").arg(name).arg(n);
        // Under a tag the group's lines are narrowed to the tag's support.
        int mask = -1;
        // Inside a group the tag is not known yet, so lines are copied in full; they are narrowed
        // when the outer group is used under a tag.
        if (!FInGroup && !FTags.isEmpty()) {
            // The reference is read before append() is called, which may move the list's entries.
            const Entry &tag = FTags[FCurrentTag];
            if (!tag.bad)
                mask = supportOf(tag.text);
        }
        // A line left with no bit is not the tag's, nor are the lines below it.
        int droppedDepth = 0;
        for (Entry e : it->entries) {
            // Skips the deeper lines below a dropped one; the first line at the same depth or
            // higher ends the skipping.
            if (droppedDepth && e.depth > droppedDepth)
                continue;
            droppedDepth = 0;
            e.via = e.via.isEmpty() ? via : e.via + QStringLiteral("; ") + via;
            // A bad line is copied unchanged, since it may have no support field to narrow.
            if (mask >= 0 && !e.bad) {
                QStringList fields = e.text.split(u'~');
                const int support = fields[1].toInt() & mask;
                // A line whose own support is 0 has lost nothing by narrowing, so it is kept.
                if (support == 0 && fields[1].toInt() != 0) {
                    droppedDepth = e.depth;
                    continue;
                }
                fields[1] = QString::number(support);
                e.text = fields.join(u'~');
            }
            append(e);
        }
    }

    void append(const Entry &e)
    {
        if (FInGroup) {
            FGroup.entries.append(e);
            return;
        }
        // Taken before the append, when the size is the index the tag is about to get. An index
        // stays correct when the list grows, which a pointer would not.
        if (e.depth == 1)
            FCurrentTag = FTags.size();
        FTags.append(e);
    }

    // Gives nothing for a line written directly, so messages can always append it.
    QString where(const Entry &e) const { return e.via.isEmpty() ? QString() : QStringLiteral(" (") + e.via + u')'; }

    // What the lines say together: names given once, support within the
    // line above, and the first line under an attribute as its readers take it.
    void checkTree()
    {
        // The tables map a name to its first line and differ in how long they last: tagLines for
        // the whole run, attributeLines for one tag, valueLines for one attribute.
        QHash<QString, int> tagLines;
        // These pointers, and those in children, point into FTags, so nothing may be appended to
        // it while this method runs.
        const Entry *tag = nullptr;
        const Entry *attribute = nullptr;
        QHash<QString, int> attributeLines, valueLines;
        QList<const Entry *> children;
        bool underTagHint = false;

        // The lines under an attribute can be judged together only once all are known, so this
        // runs when the next tag or attribute begins and once more after the loop.
        auto endAttribute = [&] {
            if (attribute)
                checkAttributeChildren(*attribute, children);
            attribute = nullptr;
            children.clear();
            valueLines.clear();
        };
        // Support is a set of bits, and a line may have none that its parent lacks: 15 under 7
        // leaves bit 8 outside. With no parent, or with a bad line on either side, there is
        // nothing reliable to compare.
        auto checkWithin = [&](const Entry &e, const Entry *parent) {
            if (!parent || parent->bad || e.bad)
                return;
            const int outside = supportOf(e.text) & ~supportOf(parent->text);
            if (outside)
                error(e.line, QStringLiteral("%1 has support %2, wider than the %3 above it%4")
                                  .arg(nameOf(e.text))
                                  .arg(supportOf(e.text))
                                  .arg(supportOf(parent->text))
                                  .arg(where(e)));
        };

        for (const Entry &e : std::as_const(FTags)) {
            const QString name = nameOf(e.text);
            if (e.depth == 1) {
                endAttribute();
                underTagHint = false;
                tag = &e;
                attributeLines.clear();
                // 0 is an element obsolete in the current standard that HTML 4.01 never had.
                if (!e.bad && supportOf(e.text) != 0 && (supportOf(e.text) & kDocumentTypeBits) == 0)
                    error(e.line, QStringLiteral("tag %1 has support %2: it needs bit 8 (HTML, the current standard) "
                                                 "or a bit of HTML 4.01 (1, 2, 4)")
                                      .arg(name)
                                      .arg(supportOf(e.text)));
                // Only the first line is stored, so a third definition also refers to the first.
                if (const auto it = tagLines.constFind(name); it != tagLines.cend())
                    error(e.line, QStringLiteral("tag %1 is defined twice (first on line %2)").arg(name).arg(*it));
                else
                    tagLines.insert(name, e.line);
            } else if (e.depth == 2) {
                endAttribute();
                checkWithin(e, tag);
                underTagHint = isHint(name);
                // A hint of the tag is no attribute: attribute stays null after endAttribute(),
                // and value lines below it are reported.
                if (underTagHint)
                    continue;
                attribute = &e;
                // "hidden" and "hidden=" are one attribute, with and without a value.
                QString key = name.toLower();
                if (key.endsWith(u'='))
                    key.chop(1);
                if (const auto it = attributeLines.constFind(key); it != attributeLines.cend())
                    error(e.line, QStringLiteral("attribute %1 is given twice in tag %2 (first on line %3)%4")
                                      .arg(name, tag ? nameOf(tag->text) : QString())
                                      .arg(*it)
                                      .arg(where(e)));
                else
                    attributeLines.insert(key, e.line);
            } else {
                if (underTagHint) {
                    error(e.line, QStringLiteral("%1 stands under a hint of the tag, not under an attribute%2")
                                      .arg(name, where(e)));
                    continue;
                }
                checkWithin(e, attribute);
                children.append(&e);
                // Hints are kept among the children but not in the table of values, so a repeated
                // hint is not reported as a duplicate.
                if (isHint(name))
                    continue;
                // Values keep their case: an ordered list's types a and A differ.
                if (const auto it = valueLines.constFind(name); it != valueLines.cend())
                    error(e.line, QStringLiteral("%1 is given twice under %2 (first on line %3)%4")
                                      .arg(name, attribute ? nameOf(attribute->text) : QString())
                                      .arg(*it)
                                      .arg(where(e)));
                else
                    valueLines.insert(name, e.line);
            }
        }
        // The last attribute has no line after it to end it.
        endAttribute();
    }

    // The tag dialog takes an attribute whose first line is "!COLORS" for a
    // colour, and one whose first line is a "!HINT" for a plain edit; Code
    // Quick shows the first line's hint when it is one.
    void checkAttributeChildren(const Entry &attribute, const QList<const Entry *> &children)
    {
        const QString name = nameOf(attribute.text);
        // Only the first of each kind is kept, which is enough to see that they are mixed and to
        // report it once.
        const Entry *firstHint = nullptr, *firstOther = nullptr;
        for (qsizetype i = 0; i < children.size(); ++i) {
            const Entry &c = *children[i];
            const QString childName = nameOf(c.text);
            if (isHint(childName)) {
                if (!firstHint)
                    firstHint = &c;
                continue;
            }
            if (!firstOther)
                firstOther = &c;
            // An attribute that takes a value has a name ending in "=". Hints have been passed
            // over by now, so they may stand under either kind.
            if (!name.endsWith(u'='))
                error(c.line, QStringLiteral("%1 takes no value, so %2 has no place under it%3")
                                  .arg(name, childName, where(c)));
            // The index counts hints too, so a "!HINT" line before "!COLORS" is reported as well.
            if (childName == QLatin1String("!COLORS") && i > 0)
                error(c.line, QStringLiteral("!COLORS must be the first line under %1%2").arg(name, where(c)));
        }
        if (firstHint && firstOther)
            error(firstHint->line, QStringLiteral("a !HINT line under %1, which has value lines: its hint belongs in "
                                                  "the attribute's hint field%2")
                                       .arg(name, where(*firstHint)));
    }

    TTagSource &FOut;
    // Holds finished groups only; the one being read is in FGroup.
    QHash<QString, Group> FGroups;
    QList<Entry> FTags;
    // Index in FTags of the tag that group uses are narrowed to; it has no meaning while FTags is
    // empty.
    qsizetype FCurrentTag = 0;
    QString FGroupName;
    Group FGroup;
    bool FInGroup = false;
    bool FAfterUse = false;
    int FPrevDepth = 0;
};

} // namespace

// Gives the root text and then the tag lines, recognised by exactly one leading TAB.
QStringList TTagSource::TagOnlyLines() const
{
    QStringList lines{Root};
    for (const QString &line : Lines)
        if (line.startsWith(u'\t') && !line.startsWith(QLatin1String("\t\t")))
            lines.append(line);
    return lines;
}

// The reader fills source through a reference and exists only for this call. The caller has to
// look at the errors, since Root may be set even when Lines is empty.
TTagSource ReadTagSource(const QByteArray &bytes)
{
    TTagSource source;
    SourceReader(source).read(bytes);
    return source;
}

QString FormatTagSourceError(const QString &fileName, const TTagSourceError &error)
{
    return QStringLiteral("%1:%2: %3").arg(fileName).arg(error.Line).arg(error.Message);
}

} // namespace orv
