// Cut, copy and paste through the system clipboard, the trimming of pasted HTML
// data, and the smart fill that builds the blanks and TABs of an indentation.
#include "editor/control/syntax_editor.h"

#include "editor/text/edit_streams.h"
#include "platform/scope_exit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString StartFragment = QStringLiteral("<!--StartFragment-->");
const QString EndFragment = QStringLiteral("<!--EndFragment-->");

} // namespace

// The text is changed in place, and just for stHTML without stLeaveHTML. With stFromFirstTag the
// work ends after the cut at the first tag, even when stHTMLFragment is set as well.
void TrimHTMLFormat(QString &text, int flags)
{
    if (!(flags & stHTML) || (flags & stLeaveHTML))
        return;
    if (!(flags & (stFromFirstTag | stHTMLFragment)))
        return;
    // A text without a tag gives -1 and one that starts with a tag gives 0; neither is cut.
    const qsizetype tag = text.indexOf(u'<');
    if (tag > 0)
        text.remove(0, tag);
    if (flags & stFromFirstTag)
        return;
    const qsizetype p = text.indexOf(StartFragment);
    // The search starts at the opening comment, so a closing one that stands earlier is not paired
    // with it. The opening comment has 20 characters: with p at 10 and q at 35, the 5 characters
    // from 30 on are kept.
    const qsizetype q = p < 0 ? -1 : text.indexOf(EndFragment, p);
    // Between the comments, when there is something between them.
    if (p >= 0 && q >= 0 && p + StartFragment.size() < q)
        text = text.mid(p + StartFragment.size(), q - p - StartFragment.size());
}

void TCustomSyntaxEditor::ClipboardCopy()
{
    if (FCore->SelAnchor() == FCore->SelCaret())
        return;
    auto data = std::make_unique<QMimeData>();
    // Text leaves with LF line ends, as Linux programs expect.
    if (ClipCopyFormats & smTEXT)
        data->setText(FCore->WriteSelection(wfLF));
    if (ClipCopyFormats & smRTF)
        data->setData(QStringLiteral("text/rtf"), RichText(2));
    if (data->formats().isEmpty())
        return;
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void TCustomSyntaxEditor::ClipboardCut()
{
    if (ReadOnly || FCore->SelAnchor() == FCore->SelCaret())
        return;
    TUndoGroupScope group(*FCore, ugCut);
    // The copy comes first because it reads the selection that the empty insertion then removes.
    ClipboardCopy();
    FCore->InsertTextMessage(u"", false);
}

void TCustomSyntaxEditor::ClipboardPaste()
{
    if (ReadOnly)
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    int flags = 0;
    if (data->hasHtml())
        flags |= stHTML;
    if (data->hasText())
        flags |= stText;
    if (!flags)
        return;
    flags |= stClipboard;
    if (OnDataDrop)
        OnDataDrop(*this, flags);
    // The handler may have changed the clipboard: read it again.
    data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    QString text;
    if ((flags & stText) && data->hasText())
        text = data->text();
    else if ((flags & stHTML) && data->hasHtml())
        text = data->html();
    else
        return;
    if (text.isEmpty())
        return;
    FCore->ChangeFlags |= cfText | cfSelection;
    TrimHTMLFormat(text, flags);
    const bool redraw = FCore->Painting();
    if (redraw)
        FCore->SetPainting(false);
    // Declared before the undo group, so painting resumes after the group has closed, and also
    // when an exception leaves the method.
    const orv::TScopeExit restore([&] {
        if (redraw)
            FCore->SetPainting(true);
    });
    SpellingRecheck();
    TUndoGroupScope group(*FCore, ugPaste);
    TFastMemoryStream stream(text);
    PerformMessage(SEM_LOADSTREAM, 0, qintptr(&stream));
    ScrollCaretIntoView(FCore->SelCaret());
}

// With tab stops at 4 and 8, a fill from 2 to 9 is a TAB to 4, a TAB to 8 and one blank; unless
// both TAB options are set it is seven blanks. When to is not greater than from, the result is
// empty and nothing is inserted.
QString TCustomSyntaxEditor::SmartFill(int from, int to, bool returnOnly)
{
    QString fill;
    if (to > from) {
        int column = from;
        if ((FSettings->Options & smoUseTAB) && (FSettings->Options & smoSmartFill)) {
            for (;;) {
                const int next = TDisplayMetrics::NextTabStop(column, *FSettings);
                // A stop past the target is left to the blanks, and one that does not advance
                // would keep the loop running forever.
                if (next > to || next <= column)
                    break;
                fill.append(QChar(u'\t'));
                column = next;
            }
        }
        fill.append(QString(to - column, QChar(u' ')));
    }
    if (!returnOnly && !fill.isEmpty()) {
        FCore->ChangeFlags |= cfUserInput;
        PerformMessage(SEM_INSERTTEXT, 0, qintptr(fill.utf16()));
    }
    return fill;
}
