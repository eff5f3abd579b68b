// Tag text in an editor control found from the token kinds and searches: the
// tag around an offset, its partner, and the expansion of replace templates.
#include "shell/common/tag_text.h"

#include "editor/control/syntax_editor.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "shell/common/document_host.h"
#include "shell/common/html_token_kinds.h"

#include <algorithm>
#include <climits>

namespace orv {

namespace {

constexpr int kSearchSilent = 8, kSearchRegExp = 32, kSearchBackwards = 128;

QChar storedChar(TCustomSyntaxEditor &editor, qint64 offset)
{
    const QString c = editor.Store().Text(offset, offset + 1);
    return c.isEmpty() ? QChar() : c[0];
}

// The run of one token kind around the offset; empty on a row not scanned yet.
QString tokenAt(TCustomSyntaxEditor &editor, qint64 offset, qint64 &start)
{
    QString text;
    int first = 0;
    editor.GetTokenAt(int(std::clamp<qint64>(offset, -1, INT_MAX)), first, text);
    start = first;
    return text;
}

struct TSelection {
    qint64 Anchor, Caret;
};

TSelection selectionOf(TCustomSyntaxEditor &editor)
{
    return {editor.Core().SelAnchor(), editor.Core().SelCaret()};
}

void restoreSelection(TCustomSyntaxEditor &editor, const TSelection &s)
{
    editor.Core().SetSelection(s.Anchor, s.Caret, true);
}

// The scheme colours the blanks and punctuation inside a tag apart from the
// tag's own kind, so an opening run need not start at the tag's "<": the
// start is the nearest "<" of that kind before it, across runs of the tag's
// kind, blanks and punctuation.
qint64 openingTagStart(TCustomSyntaxEditor &editor, qint64 runStart, quint8 kind)
{
    constexpr quint8 kBlankKind = 15, kPunctuationKind = 0;
    constexpr qint64 kLookBack = 65536;
    const qint64 from = qMax<qint64>(0, runStart - kLookBack);
    const QString before = editor.Store().Text(from, runStart);
    for (qint64 i = runStart - 1; i >= from; --i) {
        const quint8 k = editor.GetStyleAt(i);
        if (k == kind && before[i - from] == u'<')
            return i;
        if (k != kind && k != kBlankKind && k != kPunctuationKind)
            break;
    }
    return runStart;
}

bool isWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The end (past its ">") of the tag whose "<" is at tagStart, read from the
// text alone: the colouring ends a quoted value at the line end, the tag does
// not. A comment ends at "-->"; any other tag at the first ">" outside a quoted
// value, where only a quote right after "=" and blanks opens one. A tag still
// being typed has no ">": it ends before a "<" that follows a line break
// outside quotes, or at the page's end, so the scan reads no more than the tag.
qint64 textTagEnd(const TTextStore &store, qint64 tagStart)
{
    const qint64 count = store.CharCount();
    constexpr qint64 kFirstPiece = 512;
    qint64 pieceStart = tagStart, piece = kFirstPiece;
    QString text;
    auto charAt = [&](qint64 at) -> QChar {
        if (at >= pieceStart + text.size()) {
            pieceStart = at;
            text = store.Text(at, qMin(count, at + piece));
            piece = qMin<qint64>(piece * 2, 1 << 20);
        }
        return text[at - pieceStart];
    };
    if (tagStart + 4 <= count && store.Text(tagStart, tagStart + 4) == QLatin1String("<!--")) {
        int dashes = 0;
        for (qint64 at = tagStart + 4; at < count; ++at) {
            const QChar c = charAt(at);
            if (c == u'>' && dashes >= 2)
                return at + 1;
            dashes = c == u'-' ? dashes + 1 : 0;
        }
        return count;
    }
    QChar quote;
    bool afterEquals = false, afterBreak = false;
    for (qint64 at = tagStart + 1; at < count; ++at) {
        const QChar c = charAt(at);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'>')
            return at + 1;
        if (c == u'<' && afterBreak)
            return at;
        if (isLineBreak(c))
            afterBreak = true;
        if ((c == u'"' || c == u'\'') && afterEquals)
            quote = c;
        else if (c == u'=')
            afterEquals = true;
        else if (!isWhite(c))
            afterEquals = false;
    }
    return count;
}

// The last "<" in [from, position] that opens a tag (a letter, "/" or "!"
// follows it), or -1.
qint64 lastTagOpener(const TTextStore &store, qint64 from, qint64 position)
{
    const QString text = store.Text(from, qMin(store.CharCount(), position + 2));
    for (qsizetype i = qMin<qsizetype>(position - from, text.size() - 2); i >= 0; --i) {
        const QChar next = text[i + 1];
        if (text[i] == u'<' && (next.isLetter() || next == u'/' || next == u'!'))
            return from + i;
    }
    return -1;
}

// A search from offset on (backwards: for a match that starts before it),
// which selects the match; false when there is none.
bool searchFrom(TCustomSyntaxEditor &editor, qint64 offset, const QString &pattern, bool backwards, qint64 &found)
{
    const int flags = kSearchSilent | kSearchRegExp | (backwards ? kSearchBackwards : 0);
    for (qint64 from = offset; from >= 0 && from >= offset - 1; --from) {
        editor.SetSelStart(from);
        int at = -1;
        if (!editor.SearchText(pattern, at, quint16(flags)))
            return false;
        if (!backwards || at < offset) {
            found = at;
            return true;
        }
    }
    return false;
}

} // namespace

QString GetTagAt(TCustomSyntaxEditor &editor, qint64 position, qint64 &start)
{
    start = 0;
    const qint64 count = editor.Store().CharCount();
    {
        const auto [selStart, selEnd] = editor.Core().SelRange();
        if (selEnd - selStart > 2 && storedChar(editor, selStart) == u'<' && storedChar(editor, selEnd - 1) == u'>')
            ++position;
    }
    quint8 k = editor.GetStyleAt(position);
    if (k == kWholeTokenKind) {
        QString text = tokenAt(editor, position, start);
        if (text.isEmpty())
            start = 0;
        return text;
    }
    qint64 n = position;
    while (!IsOpeningTokenKind(k) && !IsClosingTokenKind(k) && n >= 0) {
        --n;
        k = editor.GetStyleAt(n);
        if (n >= 0 && IsSelfClosingTokenKind(k)) {
            qint64 tokenStart = n;
            tokenAt(editor, n, tokenStart);
            n = qMin(n, tokenStart) - 1;
            k = editor.GetStyleAt(n);
        }
    }
    if (n < 0 || n >= count)
        return QString();
    if (IsOpeningTokenKind(k)) {
        qint64 runStart = n;
        const QString opening = tokenAt(editor, n, runStart);
        qint64 tagStart = opening.startsWith(u'<') ? runStart : openingTagStart(editor, runStart, k);

        const quint8 closing = ClosingTokenKind(k);
        if (closing != kStyleClosingKind) {
            if (storedChar(editor, tagStart) != u'<')
                return QString();
            const TTextStore &store = editor.Store();
            qint64 tagEnd = textTagEnd(store, tagStart);
            if (tagEnd <= position) {
                // Tags of one kind side by side make one run, and the colours run
                // on past a tag's end after a value over a line break: the
                // position may lie in a later tag.
                tagStart = lastTagOpener(store, tagEnd, position);
                if (tagStart < 0 || (tagEnd = textTagEnd(store, tagStart)) <= position)
                    return QString();
            }
            start = tagStart;
            return editor.TextRange(tagStart, tagEnd);
        }
        // A style element's tag text runs to its end tag.
        const qsizetype gt = opening.indexOf(u'>');
        if (gt >= 0 && runStart + gt < n - 1)
            tagStart = runStart + gt + 1;
        qint64 f = qMax<qint64>(position, 0);
        while (f < count && editor.GetStyleAt(f) != closing)
            ++f;
        qint64 tagEnd = count;
        if (f < count) {
            qint64 closeStart = f;
            const QString close = tokenAt(editor, f, closeStart);
            qsizetype from = 0;
            const qsizetype first = close.indexOf(u'>');
            if (first >= 0 && closeStart + first < f - 1)
                from = first + 1;
            const qsizetype gtEnd = close.indexOf(u'>', from);
            tagEnd = gtEnd >= 0 ? closeStart + gtEnd + 1 : closeStart + close.size();
            if (closing == kStyleClosingKind)
                ++tagEnd;
            tagEnd = qMin(tagEnd, count);
        }
        if (tagEnd <= tagStart)
            return QString();
        start = tagStart;
        return editor.TextRange(tagStart, tagEnd);
    }
    if (k == kHtmlClosingKind) {
        QString text = tokenAt(editor, position, start);
        if (text.isEmpty())
            start = 0;
        return text;
    }
    return QString();
}

bool JumpToMatchingTag(TCustomSyntaxEditor &editor, TDocumentHost &host, qint64 &caret, QString tagText,
                       qint64 tagStart, bool strip)
{
    TWaitCursor wait;
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    const TSelection remembered = selectionOf(editor);
    if (!SelectTagAt(editor, tagText, tagStart, true))
        return false;
    auto [firstStart, firstEnd] = editor.Core().SelRange();
    caret = editor.Core().SelCaret();

    const QString trimmed = tagText.trimmed();
    qsizetype nameEnd = 0;
    while (nameEnd < trimmed.size() && !isWhite(trimmed[nameEnd]))
        ++nameEnd;
    const QString name = trimmed.left(nameEnd);
    if (name.isEmpty())
        return false;
    const bool closing = name.startsWith(u'/');
    const QString p = CaseInsensitivePattern(closing ? name.mid(1) : name);
    if (p.isEmpty())
        return false;
    const QString openingPattern = QStringLiteral("(\"<\"") + p + QStringLiteral("\\s[^\\>]*[>])|(\"<\"") + p
                                   + QStringLiteral("[>])");
    const QString closingPattern = QStringLiteral("(\"</\"") + p + QStringLiteral("\\s[^\\>]*[>])|(\"</\"") + p
                                   + QStringLiteral("[>])");
    // A closing tag's partner lies before it, and closing tags between them nest.
    const QString &partnerPattern = closing ? openingPattern : closingPattern;
    const QString &nestingPattern = closing ? closingPattern : openingPattern;
    const bool backwards = closing;

    auto notFound = [&] {
        host.ShowStatusMessage(Translate(closing ? QStringLiteral("No opening tag found.")
                                                 : QStringLiteral("No closing tag found.")));
        restoreSelection(editor, remembered);
        caret = remembered.Caret;
        return false;
    };

    // Forward: from the first tag's end; backward: from before its start.
    qint64 partnerFrom = backwards ? firstStart : firstEnd;
    qint64 nestingFrom = partnerFrom;
    for (;;) {
        qint64 found = -1;
        if (!searchFrom(editor, partnerFrom, partnerPattern, backwards, found))
            return notFound();
        qint64 partnerStart = 0;
        QString partnerText = GetTagAt(editor, found, partnerStart);
        if (!SelectTagAt(editor, partnerText, partnerStart, true)) {
            restoreSelection(editor, remembered);
            return false;
        }
        const auto [pStart, pEnd] = editor.Core().SelRange();
        qint64 nested = -1;
        bool between = false;
        if (searchFrom(editor, nestingFrom, nestingPattern, backwards, nested)) {
            const auto [nStart, nEnd] = editor.Core().SelRange();
            between = backwards ? nStart >= pEnd : nEnd <= pStart;
            if (between)
                nestingFrom = backwards ? nStart : nEnd;
        }
        if (between) {
            const qint64 next = backwards ? pStart : pEnd;
            if (next == partnerFrom)
                return notFound();
            partnerFrom = next;
            continue;
        }
        if (strip) {
            // The later tag goes first, so the earlier one's offsets hold.
            const bool partnerLater = pStart > firstStart;
            const qint64 laterStart = partnerLater ? pStart : firstStart, laterEnd = partnerLater ? pEnd : firstEnd;
            const qint64 earlierStart = partnerLater ? firstStart : pStart, earlierEnd = partnerLater ? firstEnd : pEnd;
            editor.Core().SetSelection(laterStart, laterEnd);
            editor.SetSelText(u"");
            editor.Core().SetSelection(earlierStart, earlierEnd);
            editor.SetSelText(u"");
            caret = editor.Core().SelCaret();
            return true;
        }
        editor.Core().SetSelection(pStart, pEnd);
        return true;
    }
}

QString ExpandReplaceTemplate(TCustomSyntaxEditor &editor, const QString &replaceTemplate)
{
    editor.Lines().BeginUpdate();
    const TScopeExit unlock([&editor] { editor.Lines().EndUpdate(); });
    const TSelection kept = selectionOf(editor);
    TScopeExit restore([&] { restoreSelection(editor, kept); });
    return editor.ExpandReplaceText(replaceTemplate);
}

} // namespace orv
