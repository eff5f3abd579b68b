// Key pair lines, the list pages' button states and sorted lists, and the
// two-column delegate.
#include "editor/control/options_list_pages.h"

#include <QPainter>

using namespace orv;

// The two blanks between the brackets are part of a fixed layout: ParseKeyPairLine steps over them
// by a constant offset, so a change to the spacing here must be made there too.
QString KeyPairText(const TKeyPair &pair)
{
    const QString second = pair.Second ? ShortCutToText(pair.Second) : QStringLiteral("<none>");
    return QLatin1Char('[') + ShortCutToText(pair.First) + QStringLiteral("]  [") + second + QLatin1Char(']');
}

TKeyPair ParseKeyPairLine(const QString &line)
{
    TKeyPair pair;
    const QString body = line.mid(1);
    // A line without a closing bracket gives back the default pair, with both strokes 0.
    qsizetype close = body.indexOf(u']');
    if (close < 0)
        return pair;
    // A key whose text ends in "]" ("]" itself, "Ctrl+]") closes one further.
    if (close + 1 < body.size() && body.at(close + 1) == u']')
        ++close;
    pair.First = TextToShortCut(body.left(close));
    // From the closing bracket, 4 skips "]", two blanks and "[". For "[Ctrl+K]  [B]" the body is
    // "Ctrl+K]  [B]", close is 6, the second text starts at 10, and its length is 12 - 1 - 10 = 1,
    // which leaves "B".
    const qsizetype secondStart = close + 4;
    const QString second = secondStart < body.size() ? body.mid(secondStart, body.size() - 1 - secondStart) : QString();
    if (second != QLatin1String("<none>"))
        pair.Second = TextToShortCut(second);
    return pair;
}

bool ContainsWord(const QStringList &sorted, const QString &word)
{
    return sorted.contains(word, Qt::CaseInsensitive);
}

int EntryOfWord(const QStringList &entries, const QString &word)
{
    for (int n = 0; n < entries.size(); ++n) {
        const QString &entry = entries.at(n);
        const qsizetype tab = entry.indexOf(u'\t');
        // An entry without a TAB is compared whole. The comparison covers the full part before the
        // TAB, so "te" does not find "teh".
        if (QStringView(entry).left(tab < 0 ? entry.size() : tab).compare(word, Qt::CaseInsensitive) == 0)
            return n;
    }
    return -1;
}

int InsertSorted(QStringList &sorted, const QString &text)
{
    int n = 0;
    // Passing over equal texts puts a duplicate after the ones already there: "b" inserted into
    // "A", "B", "C" goes to index 2. The list must already be in this order for the index to be
    // right.
    while (n < sorted.size() && sorted.at(n).compare(text, Qt::CaseInsensitive) <= 0)
        ++n;
    sorted.insert(n, text);
    return n;
}

bool RemoveWord(QStringList &sorted, const QString &word)
{
    for (int n = 0; n < sorted.size(); ++n) {
        if (sorted.at(n).compare(word, Qt::CaseInsensitive) == 0) {
            sorted.removeAt(n);
            return true;
        }
    }
    return false;
}

QString EntryText(const QString &word, const QString &text)
{
    return text.isEmpty() ? word : word + u'\t' + text;
}

TListButtons AutoCorrectButtonState(const QStringList &entries, const QStringList &words, const QString &replace,
                                    const QString &with)
{
    TListButtons state;
    // An empty word is never added: the lists would hold an entry no key can reach.
    if (replace.isEmpty())
        return state;
    if (!ContainsWord(words, replace)) {
        state.FirstEnabled = true;
        state.Second = QString();
        return state;
    }
    // The TAB closes the word, so a longer word with the same beginning cannot match the key.
    const QString key = replace.toLower() + u'\t';
    if (!with.isEmpty()) {
        state.SecondEnabled = true;
        // With the entry "teh", TAB, "the", typing "Teh" and "the" finds the whole entry and
        // offers Delete, while "Teh" and "then" offers Replace.
        state.Second = entries.contains(key + with, Qt::CaseInsensitive) ? QStringLiteral("Delete")
                                                                         : QStringLiteral("Replace");
        return state;
    }
    if (words.isEmpty())
        return state;
    // With no replacement typed yet, the first entry of the word is reported for selection; Select
    // stays -1 if no entry starts with the key.
    for (int n = 0; n < entries.size(); ++n) {
        if (entries.at(n).startsWith(key, Qt::CaseInsensitive)) {
            state.Select = n;
            break;
        }
    }
    state.SecondEnabled = true;
    state.Second = entries.contains(key, Qt::CaseInsensitive) ? QStringLiteral("Delete") : QStringLiteral("Replace");
    return state;
}

TListButtons TemplateButtonState(const QStringList &entries, const QStringList &names, const QString &name,
                                 const QString &description, const QString *storedText, const QString &editorText)
{
    TListButtons state;
    if (name.isEmpty())
        return state;
    if (!ContainsWord(names, name)) {
        state.FirstEnabled = true;
        return state;
    }
    state.SecondEnabled = true;
    const QString key = name.toLower() + u'\t' + description;
    // Delete is offered only when name, description and template text all agree with what is
    // stored. The entry is compared without letter case but the text with it, and a null
    // storedText counts as an empty text.
    if (!entries.contains(key, Qt::CaseInsensitive))
        state.Second = QStringLiteral("Replace");
    else
        state.Second = (storedText ? *storedText : QString()) != editorText ? QStringLiteral("Replace")
                                                                            : QStringLiteral("Delete");
    return state;
}

// ---- the delegate -------------------------------------------------------------------

QSize TTwoColumnDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is replaced; the width stays the one the base class worked out.
    size.setHeight(option.fontMetrics.boundingRect(QStringLiteral("Wy")).height() + 2);
    return size;
}

// The base class's paint is not called, so background, text colour and both columns are drawn here
// from the option's palette. What a style would add, such as an icon or a focus frame, does not
// appear.
void TTwoColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const qsizetype tab = text.indexOf(u'\t');
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    painter->save();
    painter->fillRect(r, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    // In an item 300 pixels wide the split is 100: the first text gets 98 pixels from 2, the
    // second 198 pixels from 102.
    const int split = r.width() / 3;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(QRect(r.left() + 2, r.top(), split - 2, r.height()), flags,
                      tab < 0 ? text : text.left(tab));
    if (tab >= 0)
        painter->drawText(QRect(r.left() + split + 2, r.top(), r.width() - split - 2, r.height()), flags,
                          text.mid(tab + 1));
    // The lines come last, because the fill above covers the whole item and would wipe them out.
    painter->setPen(QColor(0xC0, 0xC0, 0xC0));
    painter->drawLine(r.left() + split, r.top(), r.left() + split, r.bottom());
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
}
