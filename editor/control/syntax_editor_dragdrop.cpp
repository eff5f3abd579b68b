// Drag and drop: every control takes dropped text, HTML and (with
// smoProcessDroppedFiles) files, steered by OnDataDrop; with smoOLEDragSource it
// drags its selection, which a drop into the control itself moves or copies as
// one undo step.
#include "editor/control/syntax_editor.h"
#include "editor/text/syntax_editor_error.h"
#include "platform/message_dlg.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int FormatBits = stFiles | stUnicodeText | stText | stHTML;
constexpr int OptionBits = 0xFC00;

// What a drag offers, as source-type bits, with the local files it names.
struct TOfferedData {
    int Types = 0;
    QStringList Files;
    // Addresses that are not local files come in as text when no text comes along.
    QString UrlText;
};

TOfferedData Offered(const QMimeData *data, bool takeFiles)
{
    TOfferedData offered;
    if (!data)
        return offered;
    QStringList others;
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                offered.Files << url.toLocalFile();
            else if (url.isValid())
                others << url.toString();
        }
    }
    if (!offered.Files.isEmpty() && takeFiles)
        offered.Types |= stFiles;
    // A file manager adds its addresses as text too: with local files that text
    // does not count, so that the files are what drops.
    if (offered.Files.isEmpty()) {
        if (data->hasText()) {
            offered.Types |= stUnicodeText | stText;
        } else if (!others.isEmpty()) {
            offered.Types |= stUnicodeText | stText;
            offered.UrlText = others.join(QLatin1Char('\r'));
        }
    }
    if (data->hasHtml())
        offered.Types |= stHTML;
    return offered;
}

// Copy with Ctrl, else move, as far as the source allows either.
Qt::DropAction WantedAction(const QDropEvent &event)
{
    const Qt::DropActions possible = event.possibleActions();
    Qt::DropAction wanted = (event.modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    if (!(possible & wanted))
        wanted = (possible & Qt::CopyAction) ? Qt::CopyAction : (possible & Qt::MoveAction) ? Qt::MoveAction : wanted;
    return wanted;
}

} // namespace

struct TDragDropState {
    // The drag over the control: what it offers and whether the control takes it.
    int SourceTypes = 0;
    bool Accepted = false;
    bool Over = false;
    qint64 DropPosition = -1;
    QPoint DragPoint;
    // The control's own drag in progress, and what a drop of it into the control
    // left for the source side: where it went, and the open group and lock.
    const QMimeData *OwnData = nullptr;
    qint64 OwnDropAt = -1;
    bool OwnDropOpen = false;
};

void TDragDropStateDeleter::operator()(TDragDropState *state) const
{
    delete state;
}

TDragDropState &TCustomSyntaxEditor::DragDrop() const
{
    if (!FDragDrop)
        FDragDrop.reset(new TDragDropState);
    return *FDragDrop;
}

bool TCustomSyntaxEditor::DragDropPoint(QPoint &point) const
{
    if (!FDragDrop || !FDragDrop->Over || FDragDrop->DropPosition < 0)
        return false;
    point = const_cast<TCustomSyntaxEditor *>(this)->OffsetToPoint(FDragDrop->DropPosition);
    return true;
}

bool TCustomSyntaxEditor::DragOverControl() const
{
    return FDragDrop && FDragDrop->Over;
}

// ---- the drop target ----------------------------------------------------------------

void TCustomSyntaxEditor::dragEnterEvent(QDragEnterEvent *event)
{
    TDragDropState &d = DragDrop();
    const TOfferedData offered = Offered(event->mimeData(), FSettings->Options & smoProcessDroppedFiles);
    d.SourceTypes = offered.Types;
    d.Accepted = offered.Types != 0;
    if (!d.Accepted) {
        event->ignore();
        return;
    }
    d.Over = true;
    FDragging = true;
    d.DragPoint = event->position().toPoint();
    d.DropPosition = PointToOffset(QPoint(std::max(d.DragPoint.x(), TextLeft()), d.DragPoint.y()));
    event->setDropAction(WantedAction(*event));
    event->accept();
    viewport()->update();
}

void TCustomSyntaxEditor::dragMoveEvent(QDragMoveEvent *event)
{
    TDragDropState &d = DragDrop();
    ShowDropPosition(event->position().toPoint());
    const Qt::DropAction wanted = WantedAction(*event);
    int effect = d.Accepted ? (wanted == Qt::CopyAction ? 1 : 2) : 0;
    if (OnOLEDragOver)
        OnOLEDragOver(*this, event->mimeData(), viewport()->mapToGlobal(d.DragPoint), effect);
    if (effect & 2 && event->possibleActions() & Qt::MoveAction)
        event->setDropAction(Qt::MoveAction);
    else if (effect & 1 && event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else
        effect = 0;
    if (effect)
        event->accept();
    else
        event->ignore();
}

void TCustomSyntaxEditor::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    EndDropTarget();
}

void TCustomSyntaxEditor::EndDropTarget()
{
    TDragDropState &d = DragDrop();
    FDragging = false;
    d.Over = false;
    d.Accepted = false;
    FEdgeTimer->stop();
    viewport()->update();
}

void TCustomSyntaxEditor::ShowDropPosition(QPoint at)
{
    TDragDropState &d = DragDrop();
    d.DragPoint = at;
    ScrollAtEdges(at);
    d.DropPosition = PointToOffset(QPoint(std::max(at.x(), TextLeft()), at.y()));
    // Near an edge the view keeps scrolling while the mouse rests there.
    if (d.Over && !FEdgeTimer->isActive())
        FEdgeTimer->start();
    viewport()->update();
}

bool TCustomSyntaxEditor::DragEdgeScrollTick()
{
    TDragDropState &d = DragDrop();
    if (!ScrollAtEdges(d.DragPoint))
        return false;
    d.DropPosition = PointToOffset(QPoint(std::max(d.DragPoint.x(), TextLeft()), d.DragPoint.y()));
    viewport()->update();
    return true;
}

void TCustomSyntaxEditor::dropEvent(QDropEvent *event)
{
    TDragDropState &d = DragDrop();
    FEdgeTimer->stop();
    d.DragPoint = event->position().toPoint();
    d.DropPosition = PointToOffset(QPoint(std::max(d.DragPoint.x(), TextLeft()), d.DragPoint.y()));
    const QMimeData *data = event->mimeData();
    const bool own = d.OwnData && (data == d.OwnData || event->source() == this);
    const Qt::DropAction effect = WantedAction(*event);
    const TOfferedData offered = Offered(data, FSettings->Options & smoProcessDroppedFiles);

    int types = offered.Types | stLeaveHTML | stReportFiles;
    if (OnDataDrop)
        OnDataDrop(*this, types);
    const int options = types & OptionBits;
    const int formats = types & offered.Types & FormatBits;

    Qt::DropAction result = Qt::IgnoreAction;
    try {
        if (options & stHandled) {
            // The application took the drop; a copy answer keeps a mover's data.
            result = Qt::CopyAction;
        } else if (formats) {
            QString text;
            int format = 0;
            if (formats & stHTML) {
                format = stHTML;
                text = data->html();
            } else if (formats & (stText | stUnicodeText)) {
                format = formats & (stText | stUnicodeText);
                text = data->hasText() ? data->text() : offered.UrlText;
            } else {
                format = stFiles;
            }
            result = DataDropped(text, offered.Files, effect, options | format, own);
        }
    } catch (const ESyntaxEditor &error) {
        result = Qt::IgnoreAction;
        orv::ShowMessageDlg(error.Message(), orv::mtError, orv::mbOK);
    }
    EndDropTarget();
    FSelecting = false;
    if (result == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(result);
    event->accept();
}

Qt::DropAction TCustomSyntaxEditor::DataDropped(QString text, const QStringList &files, Qt::DropAction effect,
                                                int types, bool ownData)
{
    TDragDropState &d = DragDrop();
    if (types & stHTML)
        TrimHTMLFormat(text, types);

    if (types & stFiles) {
        if ((types & stReportFiles) && (FSettings->Options & smoProcessDroppedFiles) && OnFilesDropped)
            OnFilesDropped(*this, files, d.DragPoint);
        text.clear();
        for (const QString &name : files)
            text += name + QLatin1Char('\r');
        if (!(types & stLeaveHTML)) {
            FSelecting = false;
            FDragging = false;
            setFocus();
            viewport()->update();
            // Never a move: a file manager would delete the files.
            return Qt::CopyAction;
        }
    }

    const auto [selStart, selEnd] = FCore->SelRange();
    qint64 at = std::clamp<qint64>(d.DropPosition, 0, FCore->Store().CharCount());
    if (ownData && selStart < selEnd && selStart < at && at < selEnd) {
        FSelecting = false;
        FDragging = false;
        return Qt::IgnoreAction;
    }
    FSelecting = false;
    FDragging = false;
    if (ReadOnly || text.isEmpty())
        return (types & stFiles) ? Qt::CopyAction : Qt::IgnoreAction;

    const bool move = effect == Qt::MoveAction;
    if (move && ownData) {
        // The text taken out before the drop point moves the point back.
        if (at >= selStart && at <= selEnd)
            at = selStart;
        else if (at > selEnd)
            at -= selEnd - selStart;
    }
    FCore->UndoGroupBegin(ugDrop);
    FLines->BeginUpdate();
    try {
        FCore->SetBeyondEnd(false, 0);
        if (move) {
            if (ownData && selStart < selEnd) {
                FCore->SetSelection(selStart, selEnd, true);
                FCore->InsertTextMessage(u"", true);
            }
            FCore->SetSelection(at, at, true);
            FCore->InsertTextMessage(text, true);
        } else {
            FCore->SetSelection(at, at, true);
            SetSelText(text);
        }
    } catch (...) {
        FLines->EndUpdate();
        FCore->UndoGroupEnd(ugDrop);
        throw;
    }
    FCore->ChangeFlags |= cfText | cfSelection;
    if (ownData) {
        // The source side selects the text and closes the group and the lock.
        d.OwnDropAt = at;
        d.OwnDropOpen = true;
    } else {
        FLines->EndUpdate();
        FCore->UndoGroupEnd(ugDrop);
    }
    // Files inserted as names are still never moved away from their folder.
    return (types & stFiles) ? Qt::CopyAction : effect;
}

// ---- the drag source ----------------------------------------------------------------

void TCustomSyntaxEditor::StartOLEDrag(bool copyOnly)
{
    TDragDropState &d = DragDrop();
    const auto [selStart, selEnd] = FCore->SelRange();
    if (selStart >= selEnd)
        return;
    auto *data = new QMimeData;
    // Text leaves with LF line ends, as the clipboard copy gives it.
    data->setText(FCore->WriteSelection(wfLF));
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    d.OwnData = data;
    d.OwnDropAt = -1;
    d.OwnDropOpen = false;
    FDragging = true;

    const QPointer<TCustomSyntaxEditor> self(this);
    const Qt::DropActions allowed = copyOnly ? Qt::DropActions(Qt::CopyAction) : Qt::CopyAction | Qt::MoveAction;
    const Qt::DropAction result =
        DragLoop ? DragLoop(*drag, allowed) : drag->exec(allowed, copyOnly ? Qt::CopyAction : Qt::MoveAction);
    if (drag)
        drag->deleteLater();
    if (!self)
        return;
    FDragging = false;
    d.OwnData = nullptr;
    const bool landedHere = d.OwnDropAt >= 0;

    if (result == Qt::MoveAction) {
        if (landedHere)
            FCore->SetSelection(d.OwnDropAt, FCore->SelCaret());
        else if (!ReadOnly) {
            TUndoGroupScope group(*FCore, ugDrop);
            FCore->SetSelection(selStart, selEnd, true);
            FCore->InsertTextMessage(u"", false);
        }
        FCore->ChangeFlags |= cfUserInput | cfText | cfSelection;
    } else if (result == Qt::CopyAction && landedHere) {
        FCore->SetSelection(d.OwnDropAt, FCore->SelCaret());
    }
    if (d.OwnDropOpen) {
        d.OwnDropOpen = false;
        FLines->EndUpdate();
        FCore->UndoGroupEnd(ugDrop);
        Changed();
    }
    d.OwnDropAt = -1;
}
