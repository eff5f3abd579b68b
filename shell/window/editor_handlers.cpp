// The main window's handlers of the document editors' drops, clicks, word tests
// and bookmark items.
#include "shell/window/main_form.h"

#include "editor/control/editor_messages.h"
#include "editor/control/syntax_editor.h"
#include "platform/message_dlg.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_clicks.h"
#include "shell/common/editor_drop.h"
#include "shell/common/editor_entry.h"
#include "platform/file_names.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>

namespace orv {

namespace {

// Source-type bits of a drop: files are offered; the control is to insert the
// dropped names as text as well.
constexpr int DropOffersFiles = 0x1;
constexpr int DropInsertsAsText = 0x400;

} // namespace

// ---------------------------------------------------------------------------
// Drops

void TMainForm::EditorDataDrop(TCustomSyntaxEditor &, int &sourceTypes)
{
    // Only the markup of EditorFilesDropped goes in, not the names as well.
    if (sourceTypes & DropOffersFiles)
        sourceTypes &= ~DropInsertsAsText;
}

// Gathers the files, the place, the reference document, the link options and the Ctrl key into one
// TFileDrop for InsertDroppedFiles. A read-only editor or an empty list takes nothing.
void TMainForm::EditorFilesDropped(TCustomSyntaxEditor &editor, const QStringList &fileList, QPoint atPoint)
{
    if (editor.ReadOnly || fileList.isEmpty())
        return;
    // An editor that no tab entry belongs to borrows the current document's entry for the
    // reference.
    const TEditorEntry *entry = EntryOf(editor);
    if (!entry)
        entry = CurrentEntry();
    TFileDrop drop;
    drop.Files = fileList;
    qint64 position = -1;
    // A negative coordinate means the drop has no point. In that case, or when the message finds
    // no character, the files go in at the caret.
    if (atPoint.x() >= 0 && atPoint.y() >= 0)
        position = editor.PerformMessage(EM_CHARFROMPOS, 0, qintptr(&atPoint));
    drop.Position = position >= 0 ? position : editor.Core().SelCaret();
    // An untitled document has no path of its own, so a made-up name in its virtual folder serves
    // as the reference. Without an entry the reference keeps its default.
    if (entry)
        drop.ReferenceDocument = IsUntitled(*this, entry->FileName)
                                     ? AddSlash(entry->VirtualFolder) + QStringLiteral("nil.htm")
                                     : entry->FileName;
    drop.LinkOptions = {PathStyle, LowerAllFiles, AutoConvSlash};
    // Asks for the keys held at this moment. keyboardModifiers would give the state of the last
    // event received, which may be out of date after a drag from another program.
    drop.CtrlDown = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    InsertDroppedFiles(editor, *Ini, drop, LastWrapBefore, LastWrapAfter);
}

// ---------------------------------------------------------------------------
// Clicks and words

void TMainForm::EditorGutterClick(TCustomSyntaxEditor &editor, int lineNo)
{
    SelectGutterLine(editor, lineNo);
}

// Goes by the character offset alone; the point of the click isn't used.
void TMainForm::EditorTripleClick(TCustomSyntaxEditor &editor, QPoint, qint64 charOffset)
{
    SelectTagOrLine(editor, charOffset);
}

bool TMainForm::Editorfn_CharIsInWord(QChar c)
{
    return HtmlCharIsInWord(c);
}

bool TMainForm::Editorfn_CharStartsWord(QChar c)
{
    return HtmlCharStartsWord(c);
}

void TMainForm::EditorClick(TCustomSyntaxEditor &)
{
    Aids().hidecq();
}

// ---------------------------------------------------------------------------
// The editor pop-up

void TMainForm::completeEditorPopup(QMenu *popup)
{
    popup->addSeparator();
    Togglebookmarks1 = popup->addMenu(QStringLiteral("Toggle bookmarks"));
    Gotobookmarks1 = popup->addMenu(QStringLiteral("Goto bookmarks"));
    for (QMenu *menu : {Togglebookmarks1, Gotobookmarks1})
        for (int i = 0; i <= 9; ++i) {
            QAction *item = menu->addAction(QStringLiteral("Bookmark &%1").arg(i));
            // The action carries only its number. Bookmark110Click tells the two menus apart by
            // the action's parent, which is the menu that created it.
            item->setData(i);
            connect(item, &QAction::triggered, this, [this, item] { Bookmark110Click(item); });
        }
    EditEscapedEsi1 = addCommand(popup, 214, QStringLiteral("Edit esca&ped ESI tag"));
    // The items are brought up to date each time the menu opens, since selection and caret may
    // have moved since the last time.
    connect(popup, &QMenu::aboutToShow, this, [this] { EPopupPopup(); });
}

// Serves both bookmark menus. Toggle clears a bookmark that is set and sets one that isn't; Goto
// jumps to one that is set and otherwise does nothing.
void TMainForm::Bookmark110Click(QAction *item)
{
    TSyntaxEditor *editor = CurrentEditor();
    if (!editor || !item)
        return;
    const int index = item->data().toInt();
    if (index < 0 || index > 9)
        return;
    const bool toggle = item->parent() == Togglebookmarks1;
    int line = 0, column = 0;
    const bool set = editor->GetBookmark(index, line, column);
    if (toggle && set)
        editor->ClearBookmark(index);
    else if (toggle)
        editor->SetBookmark(index, -1, 0);
    else if (set)
        editor->GotoBookmark(index);
}

} // namespace orv
