// Code Quick's analysis at the caret and its list.
#include "aids/codequick/code_quick.h"

#include "platform/font_names.h"
#include "platform/ini_lists.h"
#include "platform/translation.h"
#include "shell/common/tag_lookup.h"

namespace orv {

namespace {

// Tag names end at any white space, line ends included.
bool isWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool hasWhite(QStringView text)
{
    for (QChar c : text)
        if (isWhite(c))
            return true;
    return false;
}

TCodeQuickRequest build(const QString &tag, const QString &attribute, const QString &value, const char *kind)
{
    return {TCodeQuickStep::Build, tag, attribute, value, QString::fromLatin1(kind)};
}

// Five characters long, so the mid(5) calls below cut exactly this prefix off a hint.
const QString kHintPrefix = QStringLiteral("!HINT");
// RowText strips these from an entry, and Fill puts the matching one before the search text. None
// of them begins with another, so the order of the tests does not matter.
const char *const kEntryPrefixes[] = {"!FONT", "!COLOR", "!IMAGE", "!LINK"};

} // namespace

// Narrows the text to the open tag before the caret, then decides by the last white space, "=" and
// quote in it. With '<a href="x' before the caret and a quote after it, the quotes are odd and lb
// is 3, le 8 and lq 9, which gives the tag "a", the attribute "href" and the value "x".
TCodeQuickRequest AnalyseTagText(QString x, qint64 tagStart, qint64 caret)
{
    // The part before the caret, from the last ">" in it.
    QString b = x.left(qsizetype(std::max<qint64>(0, caret - tagStart)));
    const qsizetype gt = b.lastIndexOf(u'>');
    if (gt >= 0) {
        b.remove(0, gt + 1);
        x.remove(0, gt + 1);
        // The start moves on by as much as was cut, so caret - tagStart still indexes the
        // character after the caret in x.
        tagStart += gt + 1;
    }
    if (b.isEmpty() || !b.startsWith(u'<'))
        return {};

    const qsizetype at = qsizetype(caret - tagStart);
    const QChar c1 = b.back();
    // Null when the caret stands at the end of x.
    const QChar c2 = at < x.size() ? x[at] : QChar();
    const qsizetype quotes = b.count(u'"');
    // A caret in the middle of a word asks for nothing: with '<img sr' before it and "c" after it
    // no condition holds. A tag name is the exception, since text without white space passes
    // whatever follows. A quote after the caret counts only while a value is open, which the odd
    // number of quotes shows.
    const bool accepted = isWhite(c1) || !hasWhite(b) || (c1 == u'=' && c2 != u'"') ||
                          (c2 == u'"' && quotes % 2 == 1) || (!c2.isNull() && (c2 == u'>' || isWhite(c2)));
    if (!accepted)
        return {};

    if (b.size() > 1 && b[1] == u'/') {
        // Without its slash a closing tag reads like an opening one, so "</b" asks for the tag
        // names with "b" as the search text.
        b.remove(1, 1);
        if (hasWhite(b))
            return {TCodeQuickStep::Keep, {}, {}, {}, {}};
        return build(b.mid(1), {}, {}, "tag");
    }
    if (!hasWhite(b))
        return build(b.mid(1), {}, {}, "tag");

    // 1-based positions of the last white space and "=" outside quotes and of the
    // last quote; 0 for none.
    qsizetype lb = 0, le = 0, lq = 0, count = 0;
    // An odd count means the scan is inside a quoted value, where blanks and "=" belong to the
    // value and must not move lb or le.
    for (qsizetype i = 0; i < b.size(); ++i) {
        const QChar c = b[i];
        if (c == u'"') {
            ++count;
            lq = i + 1;
        } else if (count % 2 == 0) {
            if (isWhite(c))
                lb = i + 1;
            else if (c == u'=')
                le = i + 1;
        }
    }
    qsizetype nameEnd = 1;
    while (nameEnd < b.size() && !isWhite(b[nameEnd]))
        ++nameEnd;
    const QString tag = b.mid(1, nameEnd - 1);
    // A 1-based position is also the 0-based index of the character after it, so from can start
    // the cut as it is. With 3 and 8 the length is 8 - 1 - 3, four characters from index 3.
    const auto between = [&b](qsizetype from, qsizetype to) {
        return b.mid(from, std::max<qsizetype>(0, to - 1 - from)).trimmed();
    };

    // A quote is still open: the value runs from just after it to the caret. Without both a white
    // space and an "=" outside the quotes there is no attribute to name.
    if (count % 2 == 1) {
        if (le == 0 || lb == 0)
            return {};
        return build(tag, between(lb, le), b.mid(lq), "value");
    }
    // White space after the last "=" means that a new attribute has begun. In '<a href="x" ti' lb
    // is 12 and le 8, so the attribute is "ti"; right after the blank it is empty.
    if (lb > le)
        return build(tag, b.mid(lb).trimmed(), {}, "attribute");
    // lb and le are equal only when both are 0. A closing quote at the end means that the value is
    // finished.
    if (lb == le || b.endsWith(u'"') || lb == 0 || le == 0)
        return {};
    // A value without quotes: '<td width=5' has lb 4 and le 10, which gives "width" and "5".
    return build(tag, between(lb, le), b.mid(le), "value");
}

QPoint CodeQuickPopupPosition(QPoint below, int w, int h, const QRect &screen)
{
    // On a screen of 1920 by 1080 at 0, 0, a popup of 255 by 105 wanted at 1800, 1000 goes to
    // 1665, 865. The 30 pixels leave room for the caret's row between the popup and the point
    // below it.
    QPoint at = below;
    if (at.x() + w > screen.x() + screen.width())
        at.setX(screen.x() + screen.width() - w);
    if (at.y() + h > screen.y() + screen.height())
        at.setY(at.y() - h - 30);
    return at;
}

bool IsSuppressedHint(const QString &hint)
{
    return hint == QLatin1String("Done") || hint == QLatin1String("Fertig");
}

namespace {

// The first entry not less than text, by halving.
qsizetype lowerBound(const QList<TCodeQuickEntry> &items, QStringView text)
{
    // The items must be in CompareTagText order. The result is items.size() when all entries are
    // less than the text, so callers test it before they index.
    qsizetype lo = 0, hi = items.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (CompareTagText(items[mid].Text, text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

void TCodeQuickList::Add(const QString &text, const QVariant &object)
{
    // Inserting at the lower bound keeps the list sorted for the next search. An equal text is
    // dropped, and the object added first stays.
    const qsizetype lo = lowerBound(CQItems, text);
    if (lo < CQItems.size() && CompareTagText(CQItems[lo].Text, text) == 0)
        return;
    CQItems.insert(lo, TCodeQuickEntry{text, object});
}

void TCodeQuickList::clear()
{
    // The key is left alone here. The thumbnails go together with the entries because the entries'
    // objects are indexes into them.
    CQItems.clear();
    Hints.clear();
    ImageList3.clear();
}

void TCodeQuickList::Reset()
{
    // With the key emptied as well, the next Fill of whatever kind finds a difference and builds
    // its list anew.
    clear();
    CQTagName.clear();
    CQAttrName.clear();
    CQMode.clear();
}

void TCodeQuickList::addValueChild(const QString &text, bool &tall, const TIniFile &ini)
{
    // A plural line such as "!COLORS" does not become an entry: the colours, fonts, images or
    // links take its place, each under the singular prefix that RowText and drawRow look for.
    if (text.startsWith(QLatin1String("!COLORS"))) {
        // The first colour of the list is the tag dialog's "default", which [LastColors] does not hold.
        const QList<TColorListItem> colours = ReadColorList(ini);
        for (qsizetype i = 1; i < colours.size(); ++i)
            Add(QStringLiteral("!COLOR") + colours[i].name, colours[i].color);
    } else if (text.startsWith(QLatin1String("!FONTS"))) {
        for (const QString &family : PageFontNames())
            Add(QStringLiteral("!FONT") + family);
    } else if (text.startsWith(kHintPrefix)) {
        Hints << FTags.GetTagInfo(text, QStringLiteral("name")).mid(5);
    } else if (text.startsWith(QLatin1String("!IMAGES"))) {
        tall = true;
        QStringList images;
        LoadStringList(images, ini, QStringLiteral("LastImages"), QString());
        for (const QString &image : std::as_const(images))
            Add(QStringLiteral("!IMAGE") + image, -1);
    } else if (text.startsWith(QLatin1String("!LINKS"))) {
        QStringList links;
        LoadStringList(links, ini, QStringLiteral("LastLinks"), QString());
        for (const QString &link : std::as_const(links))
            Add(QStringLiteral("!LINK") + link);
    } else {
        Add(text);
    }
}

// Each kind compares the key with the request and rebuilds on a difference; otherwise the entries
// stay and just the search text and the selection are new.
TCodeQuickFill TCodeQuickList::Fill(const QString &tag, const QString &attribute, const QString &value,
                                    const QString &kind, bool keepTall, const TIniFile &ini)
{
    TCodeQuickFill fill;
    fill.TallRows = keepTall;
    const TTagTree &tree = FTags.TagTree();
    if (kind == QLatin1String("tag")) {
        if (CQTagName != QLatin1String("<")) {
            clear();
            FTags.LoadAllTagNames();
            if (!tree.IsEmpty())
                for (int child : tree.Node(0).Children)
                    Add(tree.Node(child).Text);
        }
        CQTagName = QStringLiteral("<");
        CQAttrName.clear();
        fill.SearchText = tag;
    } else if (kind == QLatin1String("attribute")) {
        // The mode is tested too, because a value list of the same tag leaves the same CQTagName
        // behind.
        if (CQTagName != tag.toLower() || CQMode != QLatin1String("attribute")) {
            clear();
            FTags.LoadTagDefinition(tag, false);
            const int tagNode = tree.IsEmpty() ? -1 : tree.FindChildNode(0, tag);
            // The early return leaves an empty list, no search text and no selection.
            if (tagNode < 0) {
                fill.Place = false;
                return fill;
            }
            for (int child : tree.Node(tagNode).Children) {
                const QString &text = tree.Node(child).Text;
                if (text.startsWith(kHintPrefix))
                    Hints << FTags.GetTagInfo(text, QStringLiteral("name")).mid(5);
                else
                    Add(text);
            }
        }
        CQTagName = tag.toLower();
        CQAttrName.clear();
        fill.SearchText = attribute;
    } else {
        QString search = value;
        if (CQAttrName != attribute.toLower() || CQMode != QLatin1String("value")) {
            clear();
            FTags.LoadTagDefinition(tag, false);
            const int tagNode = tree.IsEmpty() ? -1 : tree.FindChildNode(0, tag);
            // An attribute that takes a value is looked up with its "=", so "href" is sought as
            // "href=".
            const int attrNode = tree.FindChildNode(tagNode, attribute.toLower() + QLatin1Char('='));
            if (attrNode < 0) {
                fill.Place = false;
                return fill;
            }
            for (int child : tree.Node(attrNode).Children)
                addValueChild(tree.Node(child).Text, fill.TallRows, ini);
        }
        // The search text must carry the entries' prefix to compare with them: "Ar" becomes
        // "!FONTAr" in a list of fonts. An empty value becomes the bare prefix and so goes through
        // the search below as well.
        if (!CQItems.isEmpty()) {
            for (const char *prefix : kEntryPrefixes) {
                if (CQItems.front().Text.startsWith(QLatin1String(prefix))) {
                    search.prepend(QLatin1String(prefix));
                    break;
                }
            }
        }
        CQTagName = tag.toLower();
        CQAttrName = attribute.toLower();
        fill.SearchText = search;
    }
    if (!fill.SearchText.isEmpty()) {
        const qsizetype lo = lowerBound(CQItems, fill.SearchText);
        // An index equal to the size means that all entries sort before the text.
        fill.Selected = lo < CQItems.size() ? int(lo) : -1;
    }
    // Written last, because the tests above need the mode of the previous fill.
    CQMode = kind;
    return fill;
}

QString TCodeQuickList::HintText() const
{
    // The result is empty when no hint is left, which BuildCodeQuickList takes as no hint line.
    QStringList shown;
    for (const QString &hint : Hints)
        if (!IsSuppressedHint(hint))
            shown << hint;
    return shown.join(QLatin1Char(' ') + Translate(QStringLiteral("OR")) + QLatin1Char(' '));
}

QString TCodeQuickList::RowText(int row) const
{
    if (row < 0 || row >= CQItems.size())
        return {};
    const QString &text = CQItems[row].Text;
    for (const char *prefix : kEntryPrefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return text.mid(qsizetype(qstrlen(prefix)));
    return FTags.GetTagInfo(text, QStringLiteral("name"));
}

QString TCodeQuickList::RowHint(int row) const
{
    const TTagTree &tree = FTags.TagTree();
    if (tree.Count() <= 3 || row < 0 || row >= CQItems.size())
        return {};
    const int node = tree.FindChildNode(1, FTags.GetTagInfo(CQItems[row].Text, QStringLiteral("name")));
    if (node < 0 || tree.Node(node).Children.isEmpty())
        return {};
    const QString &first = tree.Node(tree.Node(node).Children.front()).Text;
    // Just the first child is looked at; a hint further down is not used.
    if (!first.startsWith(kHintPrefix))
        return {};
    const QString hint = FTags.GetTagInfo(first, QStringLiteral("name")).mid(5);
    return IsSuppressedHint(hint) ? QString() : hint;
}

} // namespace orv
