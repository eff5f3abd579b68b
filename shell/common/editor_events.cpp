// The main window's handlers of the document editors' events.
#include "shell/common/editor_events.h"

#include "editor/text/char_width.h"
#include "editor/text/edit_core.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/undo_log.h"
#include "platform/ini_file.h"
#include "platform/key_table.h"
#include "shell/common/editor_entry.h"
#include "shell/common/editor_edits.h"
#include "shell/common/editor_event_host.h"
#include "platform/entity_names.h"
#include "shell/common/scope_guards.h"
#include "shell/common/timer_list.h"

#include <QPainter>
#include <QRect>

#include <algorithm>
#include <climits>
#include <optional>

namespace orv {

namespace {

// The caret's 1-based display column in its file line, counted as the line
// would show on one row: a TAB to its stop, a wide character two columns.
int LineDisplayColumn(TCustomSyntaxEditor &editor)
{
    const TTextStore &store = editor.Store();
    const qint64 caret = editor.Core().SelCaret();
    const TRowPos pos = store.LocateOffset(caret);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return 1;
    int row = pos.Row;
    while (row > 0 && (store.RowBookmarkBits(row) & bbContinuation))
        --row;
    qint64 column = 0;
    for (; row <= pos.Row; ++row) {
        const QStringView text = store.RowText(row);
        const qsizetype count = row == pos.Row ? std::min<qsizetype>(caret - pos.Start, text.size()) : text.size();
        // Rows of one column a character are passed whole.
        if (!(store.RowFlags(row) & (rfHasTab | rfHasWide))) {
            column += count;
            continue;
        }
        for (qsizetype k = 0; k < count; ++k)
            column = text[k] == u'\t' ? TDisplayMetrics::NextTabStop(int(std::min<qint64>(column, INT_MAX - 1)),
                                                                       editor.Settings())
                                       : column + CharColumns(text[k].unicode());
    }
    return int(std::min<qint64>(column + 1, INT_MAX));
}

constexpr int QuickTriggerInterval = 50;
constexpr int DefaultCQDelay = 800;
// The longest entity with its "&" and ";" ("&eacute;").
constexpr int LongestEntity = 8;

int clampToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

void replaceRange(TCustomSyntaxEditor &editor, qint64 start, qint64 end, QStringView text)
{
    inShellUndoGroup(editor.Core(), [&] {
        editor.SetSelection(start, end);
        editor.SetSelText(text);
    });
}

// Blanks as the colour conversion trims them: every character up to the space.
bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QString ConvertColorWord(const QString &word)
{
    if (word.size() == 7 && word.front() == u'#' && std::all_of(word.begin() + 1, word.end(), isHexDigit)) {
        QStringList parts;
        for (int i = 1; i < 7; i += 2)
            parts << QString::number(word.mid(i, 2).toInt(nullptr, 16));
        return parts.join(u',');
    }
    if (word.count(u',') != 2)
        return {};
    QString result = QStringLiteral("#");
    for (const QString &part : word.split(u',')) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        // A negative part would come out as a run of F's, not a colour.
        if (!ok || value < 0)
            return {};
        result += QString::number(value, 16).toUpper().rightJustified(2, u'0');
    }
    return result;
}

bool TEditorEvents::isCurrent(const TCustomSyntaxEditor &sender) const
{
    return FHost.CurrentEditor() == &sender;
}

void TEditorEvents::triggerCodeQuick(int interval, int tag)
{
    TTimerEvent &timer = FHost.CQTimer();
    timer.SetEnabled(false);
    if (!CQSuppressed) {
        timer.SetInterval(interval);
        timer.Tag = tag;
        timer.SetEnabled(true);
    }
    CQSuppressed = false;
    FHost.Timerlist().SetActive(true);
}

void TEditorEvents::EditorChange(TCustomSyntaxEditor &sender)
{
    if (!isCurrent(sender))
        return;
    UpdateStatusPosition();
    if (!FHost.CQFormExists())
        return;
    // A change made by typing, the clipboard or a command: the open list follows
    // at once, and a hidden one keeps the delay the typed key armed.
    if ((sender.ChangeFlags() & (cfText | cfUserInput)) != 0) {
        if (FHost.CQFormVisible())
            triggerCodeQuick(QuickTriggerInterval, FHost.CQTimer().Tag);
        return;
    }
    // The caret moved by other means (the mouse): nothing opens, and an open
    // list no longer belongs there.
    FHost.CQTimer().SetEnabled(false);
    if (FHost.CQFormVisible())
        FHost.hidecq();
}

void TEditorEvents::UpdateStatusPosition()
{
    TCustomSyntaxEditor *editor = FHost.CurrentEditor();
    if (!editor)
        return;
    try {
        const TEditorEntry *entry = FHost.CurrentEntry();
        const QString mode = entry && entry->UnixMode ? QStringLiteral("Unix") : QStringLiteral("Ansi");
        if (FHost.StatusPanelText(LineEndPanel) != mode)
            FHost.SetStatusPanelText(LineEndPanel, mode);

        // Display columns, as the caret stands on screen: a TAB counts the columns
        // it fills, a wide character two. File lines count them along the line.
        TSM_CaretControl &caret = editor->CaretControl();
        QPoint display;
        editor->GetCaretPos(display);
        int column = display.x();
        int line = display.y();
        if (ShowUnwrappedRowCol) {
            line = editor->RowToLine(display.y(), display.x()).y();
            column = LineDisplayColumn(*editor);
        }
        // Past the end of a row (caret after the line end), each column is a blank.
        column += std::max(0, caret.GetDisplayColumn() - caret.CaretDisplayColumn());

        const QString position = QString::number(line) + QStringLiteral(" : ") + QString::number(column);
        if (FHost.StatusPanelText(PositionPanel) != position)
            FHost.SetStatusPanelText(PositionPanel, position);
    } catch (...) {
        // The status bar is only a view; a failure to refresh it must not reach the editor.
    }
}

void TEditorEvents::EditorKeyDown(TCustomSyntaxEditor &sender, int &key, Qt::KeyboardModifiers shift)
{
    if (!isCurrent(sender))
        return;
    TSyntaxEditorCore &core = sender.Core();
    const bool hasSelection = core.SelAnchor() != core.SelCaret();

    if (key == VK_ESCAPE) {
        CQSuppressed = true;
        FHost.hidecq();
        if (hasSelection)
            sender.SetSelection(core.SelCaret(), core.SelCaret());
        return;
    }

    if (FHost.CQFormVisible()) {
        if (key == VK_BACK && !CQSuppressed) {
            // The editor still deletes the character; the list follows the shorter word.
            triggerCodeQuick(QuickTriggerInterval, clampToInt(core.SelAnchor() - 1));
            return;
        }
        if (FHost.CQListVisible()) {
            switch (key) {
            case VK_UP:
            case VK_DOWN:
            case VK_PRIOR:
            case VK_NEXT:
            case VK_END:
            case VK_HOME:
                FHost.CQListKeyDown(key);
                key = 0;
                return;
            case VK_RETURN:
                if ((shift & Qt::ControlModifier) && FHost.CQListKeyDown(VK_RETURN)) {
                    key = 0;
                    return;
                }
                break;
            default:
                break;
            }
        }
    }

    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == 'C' && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        convertcolor();
        key = 0;
        return;
    }

    if (!EntityEditing || hasSelection || sender.ReadOnly)
        return;
    const TTextStore &store = sender.Store();
    const qint64 caret = core.SelCaret();
    auto charAt = [&store](qint64 offset) {
        return offset >= 0 && offset < store.CharCount() ? store.Text(offset, offset + 1).front() : QChar();
    };
    if (key == VK_BACK && charAt(caret - 1) == u';') {
        if (deleteEntityBefore(sender))
            key = 0;
    } else if (key == VK_DELETE && charAt(caret) == u'&') {
        if (deleteEntityAfter(sender))
            key = 0;
    }
}

bool TEditorEvents::deleteEntityBefore(TCustomSyntaxEditor &editor)
{
    const qint64 caret = editor.Core().SelCaret();
    const qint64 start = std::max<qint64>(0, caret - LongestEntity);
    const QString text = editor.Store().Text(start, caret);
    const qsizetype amp = text.lastIndexOf(u'&');
    if (amp < 0)
        return false;
    // From the "&" up to the final ";", which stays outside the name.
    if (!CharOfEntity(QStringView(text).mid(amp, text.size() - 1 - amp)))
        return false;
    withLinesLocked(editor, [&] { replaceRange(editor, start + amp, caret, {}); });
    return true;
}

bool TEditorEvents::deleteEntityAfter(TCustomSyntaxEditor &editor)
{
    const TTextStore &store = editor.Store();
    const qint64 caret = editor.Core().SelCaret();
    const QString text = store.Text(caret, std::min(caret + LongestEntity, store.CharCount()));
    const qsizetype semicolon = text.indexOf(u';');
    if (!text.startsWith(u'&') || semicolon < 0 || !CharOfEntity(QStringView(text).left(semicolon)))
        return false;
    withLinesLocked(editor, [&] { replaceRange(editor, caret, caret + semicolon + 1, {}); });
    return true;
}

void TEditorEvents::EditorKeyPress(TCustomSyntaxEditor &sender, QChar &key)
{
    if (key == u'\r' && FHost.CQListVisible() && FHost.CQListKeyDown(VK_RETURN)) {
        key = QChar();
        return;
    }

    const char16_t c = key.unicode();
    if ((c == 169 || c == 174 || (EntityEditing && c >= FirstEntityChar && c <= LastEntityChar)) &&
        !sender.ReadOnly) {
        sender.SetSelText(QString(EntityOfChar(c) + QLatin1Char(';')));
        key = QChar();
    }

    if (isCurrent(sender) && !FHost.CQFormVisible()) {
        const int delay = FHost.Ini().ReadInteger(QStringLiteral("General"), QStringLiteral("cqdelay"), DefaultCQDelay);
        triggerCodeQuick(delay, clampToInt(sender.Core().SelAnchor() + 1));
    }
}

void TEditorEvents::convertcolor()
{
    TCustomSyntaxEditor *editor = FHost.CurrentEditor();
    if (!editor || editor->ReadOnly)
        return;
    TSyntaxEditorCore &core = editor->Core();
    const qint64 anchor = core.SelAnchor();
    const qint64 caret = core.SelCaret();
    const bool hadSelection = anchor != caret;

    withLinesLocked(*editor, [&] {
        QString word;
        qint64 wordStart = 0;
        if (hadSelection) {
            word = editor->GetSelText();
            wordStart = std::min(anchor, caret);
        } else {
            const auto [lineStart, lineEnd] = FileLineAround(editor->Store(), caret);
            QString line = editor->Store().Text(lineStart, lineEnd);
            for (qsizetype i = caret - lineStart; i < line.size(); ++i) {
                if (line[i] == u' ' || line[i] == u'"') {
                    line.truncate(i);
                    break;
                }
            }
            qsizetype delimiter = line.size() - 1;
            while (delimiter >= 0 && line[delimiter] != u' ' && line[delimiter] != u'"' && line[delimiter] != u'=')
                --delimiter;
            qsizetype from = delimiter + 1;
            qsizetype to = line.size();
            while (from < to && isBlank(line[from]))
                ++from;
            while (to > from && isBlank(line[to - 1]))
                --to;
            word = line.mid(from, to - from);
            // From the trimmed word's own start, so a TAB before it stays.
            wordStart = lineStart + from;
            editor->SetSelection(wordStart, wordStart + word.size());
        }

        const QString converted = ConvertColorWord(word);
        if (!converted.isEmpty())
            inShellUndoGroup(core, [&] { editor->SetSelText(converted); });

        if (hadSelection && !converted.isEmpty())
            editor->SetSelection(wordStart, wordStart + converted.size());
        else if (hadSelection)
            editor->SetSelection(anchor, caret);
        else
            editor->SetSelection(caret, caret);
    });
}

void TEditorEvents::EditorDrawMark(TCustomSyntaxEditor &sender, QPainter *painter, QRect *rect, int mark)
{
    if (!painter || !rect || !isCurrent(sender))
        return;
    const qint32 data = sender.GetTrackData(mark);
    if (data != 1 && data != 2)
        return;
    const int gutter = (sender.Options() & smoShowGutter) != 0 ? sender.Gutter() : 0;
    // The rectangle's right edge is inclusive: an edge at gutter + 2 means the last
    // pixel column is gutter + 1.
    rect->setLeft(std::max(rect->left(), gutter + 2));
    rect->setRight(std::max(rect->right(), gutter + 1));
    if (rect->isEmpty())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter->fillRect(*rect, Qt::black);
    painter->restore();
}

} // namespace orv
