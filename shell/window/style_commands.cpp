// The style-sheet commands: a style block, a style attribute and a linked sheet
// handed to the outside style-sheet editor. None exists on this platform: the
// block and the attribute get the answer that says so, a linked sheet opens in a
// tab. The edit paths still work for a bridge that edits.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/text/edit_core.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"
#include "platform/attribute_quotes.h"
#include "shell/common/css_editor_bridge.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_edits.h"
#include "shell/common/editor_entry.h"
#include "platform/link_paths.h"
#include "shell/common/program_start.h"
#include "shell/common/tag_text.h"
#include "shell/common/tool_and_style_texts.h"

#include <QFileInfo>

namespace orv {

namespace {

// The line list's updates suspended while held, resumed around the outside
// editor's dialog and for good on the way out.
class TSuspendedLines {
public:
    explicit TSuspendedLines(TSyntaxEditor &editor) : FEditor(editor) { Suspend(); }
    ~TSuspendedLines() { Resume(); }
    TSuspendedLines(const TSuspendedLines &) = delete;
    TSuspendedLines &operator=(const TSuspendedLines &) = delete;
    void Suspend()
    {
        if (!FSuspended)
            FEditor.Lines().BeginUpdate();
        FSuspended = true;
    }
    void Resume()
    {
        if (FSuspended)
            FEditor.Lines().EndUpdate();
        FSuspended = false;
    }

private:
    TSyntaxEditor &FEditor;
    bool FSuspended = false;
};

// The selection as it was, set back on the way out.
class TSavedSelection {
public:
    explicit TSavedSelection(TSyntaxEditor &editor) : FEditor(editor), FPair(EditorMsg::GetSelection(editor)) {}
    ~TSavedSelection() { EditorMsg::SetSelection(FEditor, FPair.Anchor, FPair.Caret); }
    TSavedSelection(const TSavedSelection &) = delete;
    TSavedSelection &operator=(const TSavedSelection &) = delete;

private:
    TSyntaxEditor &FEditor;
    TSelectionPair FPair;
};

// Selects the opening tag around the character before the caret; its text from
// "<" to ">" and without them, or false when there is none.
bool selectOpeningTag(TSyntaxEditor &editor, QString &tagText, QString &innerText)
{
    const qint64 caret = editor.SelStart();
    qint64 start = 0;
    tagText = caret > 0 ? GetTagAt(editor, caret - 1, start) : QString();
    innerText = tagText;
    return SelectTagAt(editor, innerText, start, false);
}

bool isName(const QString &name, QLatin1StringView expected)
{
    return name.compare(expected, Qt::CaseInsensitive) == 0;
}

QString programName()
{
    return QString::fromUtf8(kProgramTitle);
}

} // namespace

void TMainForm::runStyleCommand(int n, TEditorEntry *entry)
{
    TSyntaxEditor *editor = entry ? entry->Memo.data() : nullptr;
    switch (n) {
    case 655:
        if (!TopStyleAvailable(programName()))
            CssEditorMissing();
        else if (editor && !editor->ReadOnly)
            editStyleBlock(*editor);
        break;
    case 656:
        if (TopStyleAvailable(programName()))
            TopStyleEditSheet(QString(), QString());
        else
            CssEditorMissing();
        break;
    case 657:
        if (editor)
            editStyleAttribute(*editor);
        break;
    case 658:
        if (editor)
            editLinkedStyleSheet(*entry, *editor);
        break;
    default:
        break;
    }
}

void TMainForm::editStyleBlock(TSyntaxEditor &editor)
{
    QPoint caretPos;
    editor.GetCaretPos(caretPos);
    TSuspendedLines lines(editor);
    const TUndoGroupScope group(editor.Core(), ShellUndoGroup);
    QString tagText, innerText;
    if (!selectOpeningTag(editor, tagText, innerText) || !isName(TagNameOf(innerText), QLatin1StringView("style")))
        return;
    const TStyleElementParts parts = SplitStyleElement(editor.GetSelText());
    QString sheet = parts.Sheet;
    lines.Resume();
    const bool changed = TopStyleEditBlock(sheet, this);
    lines.Suspend();
    if (changed)
        editor.SetSelText(parts.Opening + sheet + parts.Closing);
    else
        editor.SetCaretPos(caretPos);
}

void TMainForm::editStyleAttribute(TSyntaxEditor &editor)
{
    int next = 0;
    {
        TSuspendedLines lines(editor);
        const TSavedSelection saved(editor);
        QString tagText, innerText;
        if (!selectOpeningTag(editor, tagText, innerText))
            return;
        const QString name = TagNameOf(innerText);
        if (isName(name, QLatin1StringView("style"))) {
            next = 655;
        } else if (isName(name, QLatin1StringView("link"))) {
            next = 658;
        } else if (!TopStyleAvailable(programName())) {
            CssEditorMissing();
        } else if (!editor.ReadOnly) {
            TTagParts tag = SplitTagParts(tagText);
            const qsizetype style = UseStyleAttribute(tag, CaseTagName(*Ini, QStringLiteral("style=\"\"")));
            QString value = StyleAttributeValue(tag.Attributes[style]);
            lines.Resume();
            const bool changed = TopStyleEditAttribute(value, this);
            lines.Suspend();
            if (changed) {
                tag.Attributes[style] = CaseTagName(*Ini, QStringLiteral("style=")) + QuotedAttributeValue(value);
                editor.SetSelText(JoinTagParts(tag));
            }
        }
    }
    if (next != 0)
        ExecuteCommand(next);
}

void TMainForm::editLinkedStyleSheet(TEditorEntry &entry, TSyntaxEditor &editor)
{
    QString sheet;
    {
        TSuspendedLines lines(editor);
        const TSavedSelection saved(editor);
        QString tagText, innerText;
        if (!selectOpeningTag(editor, tagText, innerText) || !IsStyleSheetLink(innerText))
            return;
        QStringList attributes;
        SplitTagAttributes(tagText, attributes);
        const std::optional<QString> href = LinkHref(attributes);
        if (!href) {
            MessageDlg(Translate(QStringLiteral("Now href attribute found.")), mtError, mbOK);
            return;
        }
        const QString file = ResolveLinkPath(entry.FileName, *href);
        if (!QFileInfo(file).isFile()) {
            MessageDlg(TranslateFormat(QStringLiteral("\"%s\" not found."), {file}), mtError, mbOK);
            return;
        }
        if (TopStyleAvailable(programName()))
            TopStyleEditSheet(file, IsUntitled(*this, entry.FileName) ? QString() : entry.FileName);
        else
            sheet = file;
    }
    // Without the outside editor the sheet opens here, once the link's document is as it was.
    if (!sheet.isEmpty())
        OpenFile(sheet, false, false, false);
}

} // namespace orv
