#include "tools/textconv/text_conversion.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_search.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/translation.h"
#include "shell/common/document_host.h"
#include "shell/common/editor_edits.h"
#include "shell/common/tag_strings.h"
#include "shell/common/tag_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace orv {

const char *const kStripTagPattern = "\"<\"[^\\>]*\">\"";

namespace {

// The token kinds whose characters the slash step leaves alone.
bool isSlashSkipKind(quint8 kind)
{
    return kind == 5 || kind == 16 || kind == 61;
}

// A tag whose slashes may change: an opening tag, or a server directive.
bool isSlashConvertibleTag(const QString &tag)
{
    if (!tag.startsWith(u'<') || tag.startsWith(QLatin1StringView("</")))
        return false;
    return !tag.startsWith(QLatin1StringView("<!")) || tag.startsWith(QLatin1StringView("<!--#"));
}

struct TRange {
    qint64 Start = 0;
    qint64 End = 0;
};

class TDocumentConversion {
public:
    TDocumentConversion(TSyntaxEditor &editor, TDocumentHost &host, const TConversionOptions &options,
                        TConversionRun &run)
        : FEditor(editor), FHost(host), FOptions(options), FRun(run),
          FSelection{std::min(editor.SelStart(), editor.SelEnd()), std::max(editor.SelStart(), editor.SelEnd())}
    {
    }

    void Run()
    {
        TRange range = currentRange();
        if (FOptions.Slashes != 2)
            convertSlashes(range);
        if (FOptions.TagCase != 2)
            convertTagCase(range);
        std::optional<QChar> placeholder;
        if (FOptions.StripTags) {
            bool strip = true;
            if (FOptions.Latin1 != 2) {
                placeholder = freePlaceholder();
                if (!placeholder) {
                    FHost.MessageDlg(
                        Translate(QStringLiteral("Strip tags/convert to text could not be done. Error code: 7561")),
                        mtError, mbOK);
                    strip = false;
                }
            }
            if (strip)
                stripTags(range, placeholder);
        }
        if (FOptions.Latin1 != 2) {
            select(range);
            ConvertSpecialChars(FEditor, FOptions.Latin1 == 0, range.Start, FRun.Counter, range.End);
        }
        if (placeholder)
            removeAll(*placeholder);
    }

private:
    TRange currentRange() const
    {
        if (FOptions.SelectionOnly)
            return FSelection;
        return {0, FEditor.GetTextLength()};
    }

    void select(const TRange &range) { FEditor.SetSelection(range.Start, range.End); }

    // Every slash to change is found in the text as it stands, then all are
    // changed in one batch: one recolouring and one undo step, whatever their number.
    void convertSlashes(const TRange &range)
    {
        const QChar from = FOptions.Slashes == 0 ? u'\\' : u'/';
        const QString to(FOptions.Slashes == 0 ? u'/' : u'\\');
        const QString text = FEditor.Store().Text();
        std::vector<TTextEdit> edits;
        for (qsizetype at = text.indexOf(from, range.Start); at >= 0 && at < range.End;
             at = text.indexOf(from, at + 1)) {
            if (isSlashSkipKind(FEditor.GetStyleAt(at)))
                continue;
            qint64 tagStart = 0;
            if (isSlashConvertibleTag(GetTagAt(FEditor, at, tagStart)))
                edits.push_back({at, 1, to});
        }
        ReplaceInOneBatch(FEditor, edits);
        FRun.Counter += int(edits.size());
        FEditor.SetSelection(range.Start, range.Start);
    }

    void convertTagCase(const TRange &range)
    {
        if (FOptions.SelectionOnly)
            select(range);
        else
            FEditor.SelectAll();
        const QString text = FEditor.GetSelText();
        const QString cased = ApplyTagCaseEx(text, FOptions.TagCase == 1);
        if (cased == text)
            return;
        struct TMark {
            bool Set = false;
            int Line = 0, Column = 0;
        };
        std::array<TMark, 10> marks;
        for (int i = 0; i < 10; ++i)
            marks[size_t(i)].Set = FEditor.GetBookmark(i, marks[size_t(i)].Line, marks[size_t(i)].Column);
        FEditor.SetSelText(cased);
        for (int i = 0; i < 10; ++i)
            if (marks[size_t(i)].Set)
                FEditor.SetBookmark(i, marks[size_t(i)].Line, marks[size_t(i)].Column);
        FRun.TagCaseChanged = true;
    }

    // The first of U+007F to U+0090 that the text does not hold.
    std::optional<QChar> freePlaceholder() const
    {
        const QString text = FEditor.Store().Text();
        for (char16_t c = 0x7F; c <= 0x90; ++c)
            if (!text.contains(QChar(c)))
                return QChar(c);
        return std::nullopt;
    }

    // The tags are found in the text as it stands, one after another, then taken
    // out (or covered by placeholders) in one batch.
    void stripTags(TRange &range, const std::optional<QChar> &placeholder)
    {
        const QString pattern = QString::fromLatin1(kStripTagPattern);
        std::vector<TTextEdit> edits;
        qint64 removed = 0;
        qint64 from = range.Start;
        for (;;) {
            FEditor.SetSelection(from, from);
            int found = -1;
            if (!FEditor.SearchText(pattern, found, sfSilent | sfRegex) || found < 0 || found < from)
                break;
            if (FEditor.SelEnd() > range.End)
                break;
            qint64 tagStart = 0;
            QString tag = GetTagAt(FEditor, found, tagStart);
            if (tag.isEmpty() || tagStart < range.Start || tagStart < from
                || !SelectTagAt(FEditor, tag, tagStart, true)) {
                from = found + 1;
                continue;
            }
            const qint64 start = FEditor.SelStart();
            const qint64 end = FEditor.SelEnd();
            ++FRun.Counter;
            // As long as the tag, so every later offset stays valid for the Latin-1 step.
            edits.push_back({start, end - start, placeholder ? QString(qsizetype(end - start), *placeholder) : QString()});
            if (!placeholder)
                removed += std::min(end, range.End) - start;
            from = std::max(end, qint64(found) + 1);
        }
        ReplaceInOneBatch(FEditor, edits);
        range.End -= removed;
    }

    void removeAll(QChar c)
    {
        const QString text = FEditor.Store().Text();
        std::vector<TTextEdit> edits;
        for (qsizetype first = text.indexOf(c); first >= 0;) {
            qsizetype last = first;
            while (last + 1 < text.size() && text[last + 1] == c)
                ++last;
            edits.push_back({first, last + 1 - first, QString()});
            first = text.indexOf(c, last + 1);
        }
        ReplaceInOneBatch(FEditor, edits);
    }

    TSyntaxEditor &FEditor;
    TDocumentHost &FHost;
    const TConversionOptions &FOptions;
    TConversionRun &FRun;
    const TRange FSelection;
};

} // namespace

void ConvertDocument(TSyntaxEditor &editor, TDocumentHost &host, const TConversionOptions &options,
                     TConversionRun &run)
{
    const qint64 anchor = editor.Core().SelAnchor();
    // The undo group alone marks the text modified: a run that changed nothing
    // gives the document its state back.
    const QString before = editor.Store().Text();
    const bool wasModified = editor.Modified();
    const TScopeExit unchanged([&] {
        if (editor.Modified() != wasModified && editor.Store().Text() == before)
            editor.SetModified(wasModified);
    });
    withLinesLocked(editor, [&] {
        inShellUndoGroup(editor.Core(), [&] {
            host.IgnoreTextChanges = true;
            const TScopeExit restore([&] {
                host.IgnoreTextChanges = false;
                const qint64 caret = std::min(anchor, editor.GetTextLength());
                editor.SetSelection(caret, caret);
            });
            TDocumentConversion(editor, host, options, run).Run();
        });
    });
}

QString ConversionSummary(const TConversionRun &run)
{
    QString text = run.Counter > 0 ? TranslateFormat(QStringLiteral("Made %d conversions."), {run.Counter})
                                   : Translate(QStringLiteral("No text conversions made."));
    text += u' ';
    if (run.TagCaseChanged)
        text += Translate(QStringLiteral("Changed tag case."));
    return text;
}

} // namespace orv
