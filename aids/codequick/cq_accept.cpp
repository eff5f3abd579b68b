// Accepting a Code Quick entry: the tag, attribute or value written at the caret.
#include "aids/codequick/cq_accept.h"

#include "editor/control/syntax_editor.h"
#include "editor/text/row_blocks.h"
#include "platform/link_paths.h"
#include "platform/tag_attributes.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_edits.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_lookup.h"
#include "shell/common/tag_text.h"

namespace orv {

namespace {

// A word after the caret with no end counts as reaching this far.
constexpr qint64 kNoEnd = 300000;

QChar storedChar(TSyntaxEditor &editor, qint64 offset)
{
    if (offset < 0 || offset >= editor.Store().CharCount())
        return {};
    return editor.Store().Text(offset, offset + 1).front();
}

// The 1-based place of the first character of text that ends a tag name, kNoEnd for none.
qint64 firstPlace(const QString &text, bool (*ends)(QChar))
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (ends(text[i]))
            return i + 1;
    return kNoEnd;
}

// Drops b up to and with its last character that cut tests true, moving start on as much.
template <typename Cut>
void cutAfterLast(QString &b, qint64 &start, Cut cut)
{
    for (qsizetype i = b.size() - 1; i >= 0; --i)
        if (cut(b[i])) {
            b.remove(0, i + 1);
            start += i + 1;
            return;
        }
}

void replaceRange(TSyntaxEditor &editor, qint64 from, qint64 to, const QString &text)
{
    editor.SetSelection(from, std::min(to, editor.Store().CharCount()));
    editor.SetSelText(text);
}

void putCaret(TSyntaxEditor &editor, qint64 offset)
{
    editor.SetSelection(offset, offset);
}

bool isWrapFor(TCodeQuickWrap &wrap, TSyntaxEditor &editor)
{
    return wrap.IsSet() && wrap.Editor == &editor && editor.IsTrack(wrap.Track);
}

void acceptTag(TShellContext &mainForm, TSyntaxEditor &editor, const TTagLookup &tags, const TCodeQuickAccept &accept,
               const QString &name, QString b, const QString &r, qint64 t)
{
    const TIniFile &ini = mainForm.Ini();
    const bool closing = b.size() > 1 && b[1] == u'/';
    const QString opening = QLatin1String(closing ? "</" : "<") + name;
    const QString whole = b + r;
    const bool closed = b.startsWith(QLatin1String("<!")) ? whole.endsWith(QLatin1String("->")) : whole.endsWith(u'>');
    if (closed) {
        // Only the name up to the next blank or ">" gives way; the attributes stay.
        const qint64 rest =
            std::min(firstPlace(r, [](QChar c) { return c == u'>'; }), firstPlace(r, IsTagWhite)) - 1;
        replaceRange(editor, t, t + b.size() + rest, ApplyTagCase(ini, opening));
        return;
    }

    const QString text = opening + QLatin1String(name.startsWith(QLatin1String("!--")) ? "-->" : ">");
    // Just before the ">" or the "-->".
    const qint64 target = t + text.size() - (text.endsWith(QLatin1String("-->")) ? 3 : 1);
    const bool wantClosing =
        !closing && !accept.Ctrl && tags.GetTagInfo(accept.Entry, QStringLiteral("closingtag")) == QLatin1String("1");
    const QString closingTag = QStringLiteral("</") + name + u'>';

    TCodeQuickWrap &wrap = mainForm.CQWrapTrack();
    if (isWrapFor(wrap, editor)) {
        const QString before = ApplyTagCase(ini, text);
        replaceRange(editor, t, t + b.size(), before);
        mainForm.LastWrapBefore() = before;
        // Without a closing tag Repeat last must not close with an earlier wrap's.
        mainForm.LastWrapAfter().clear();
        if (wantClosing) {
            const qint64 end = editor.GetTrackEnd(wrap.Track);
            const QString after = ApplyTagCase(ini, closingTag);
            replaceRange(editor, end, end, after);
            mainForm.LastWrapAfter() = after;
        }
        wrap.Remove();
        putCaret(editor, target);
        return;
    }
    replaceRange(editor, t, t + b.size(), ApplyTagCase(ini, wantClosing ? text + closingTag : text));
    putCaret(editor, target);
}

// True when the value list of the attribute is to open.
bool acceptAttribute(TShellContext &mainForm, TSyntaxEditor &editor, const QString &name, QString b, qint64 t,
                     qint64 caret)
{
    cutAfterLast(b, t, IsTagWhite);
    QString text = name;
    qint64 target = t + name.size();
    if (name.endsWith(u'=')) {
        text += QLatin1String("\"\"");
        ++target;
    }
    const QChar next = storedChar(editor, caret);
    if (next != u'>' && !IsTagWhite(next))
        text += u' ';
    replaceRange(editor, t, caret, CaseTagName(mainForm.Ini(), text));
    putCaret(editor, target);
    return text.endsWith(QLatin1String("\"\"")) || text.endsWith(QLatin1String("\" "));
}

QString entryValue(TShellContext &mainForm, const QString &entry, const QString &name)
{
    for (const char *prefix : {"!COLOR", "!FONT"})
        if (entry.startsWith(QLatin1String(prefix)))
            return entry.mid(qsizetype(qstrlen(prefix)));
    for (const char *prefix : {"!LINK", "!IMAGE"})
        if (entry.startsWith(QLatin1String(prefix)))
            return MakeLinkPath(GetActiveFileName(mainForm), entry.mid(qsizetype(qstrlen(prefix))),
                                {mainForm.PathStyle(), mainForm.LowerAllFiles(), mainForm.AutoConvSlash()});
    return name;
}

void acceptValue(TShellContext &mainForm, TSyntaxEditor &editor, const TCodeQuickAccept &accept, const QString &name,
                 QString b, qint64 t, qint64 caret)
{
    cutAfterLast(b, t, [](QChar c) { return c == u'='; });
    cutAfterLast(b, t, [](QChar c) { return c == u'"'; });
    const QString value = entryValue(mainForm, accept.Entry, name);
    QString text = CodeQuickValueText(value);
    qint64 target = t + text.size();
    editor.SetSelection(t, caret);
    if (CodeQuickValueNeedsQuotes(value)) {
        // Only the quotes that are not there yet: the user may have typed the first.
        editor.SetSelText(QString());
        const qint64 at = editor.Core().SelCaret();
        if (storedChar(editor, at - 1) == u'=') {
            text.prepend(u'"');
            ++target;
        }
        if (storedChar(editor, at) != u'"') {
            text.append(u'"');
            ++target;
        }
    }
    editor.SetSelText(text);
    putCaret(editor, target);
}

} // namespace

QString CodeQuickTagText(TSyntaxEditor &editor, qint64 caret, qint64 &start)
{
    // A command's edit waits for its scan until the update lock goes; the tag's
    // kinds are read from the scan, so its row is scanned now.
    const TTextStore &store = editor.Store();
    const int row = store.LocateOffset(std::max<qint64>(0, caret - 1)).Row;
    if (row >= 0 && (!store.RowStyles(row) || (store.RowFlags(row) & rfScanPending)))
        editor.RescanFrom(row);
    QString text = GetTagAt(editor, caret - 1, start);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return text;
}

bool CodeQuickValueNeedsQuotes(const QString &value)
{
    for (QChar c : value)
        if (IsTagWhite(c) || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'=' || c == u'`')
            return true;
    return false;
}

QString CodeQuickValueText(const QString &value)
{
    QString text = value;
    text.replace(u'"', QLatin1String("&quot;"));
    return text;
}

TCodeQuickAccepted AcceptCodeQuickEntry(TShellContext &mainForm, TSyntaxEditor &editor, const TTagLookup &tags,
                                        const TCodeQuickAccept &accept)
{
    const qint64 caret = editor.Core().SelCaret();
    qint64 t = 0;
    const QString x = CodeQuickTagText(editor, caret, t);
    // Only inside a tag that starts before the caret; elsewhere the offsets would
    // reach back to the text's start.
    if (!x.startsWith(u'<') || t >= caret || caret - t > x.size())
        return {};
    QString b = x.left(qsizetype(caret - t));
    QString r = x.mid(qsizetype(caret - t));
    if (const qsizetype lt = r.indexOf(u'<'); lt >= 0)
        r.truncate(lt);
    cutAfterLast(b, t, [](QChar c) { return c == u'>'; });
    if (!b.startsWith(u'<'))
        return {};

    const QString name = tags.GetTagInfo(accept.Entry, QStringLiteral("name"));
    TCodeQuickAccepted accepted{true, false};
    withLinesLocked(editor, [&] {
        inShellUndoGroup(editor.Core(), [&] {
            if (accept.Mode == QLatin1String("tag"))
                acceptTag(mainForm, editor, tags, accept, name, b, r, t);
            else if (accept.Mode == QLatin1String("attribute"))
                accepted.ListValues = acceptAttribute(mainForm, editor, name, b, t, caret);
            else
                acceptValue(mainForm, editor, accept, name, b, t, caret);
        });
    });
    return accepted;
}

} // namespace orv
