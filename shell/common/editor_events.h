// The main window's handlers of the document editors' events: the status panels
// that follow the caret, the Code Quick trigger, entity editing, the colour
// conversion and the painting of search marks.
#pragma once

#include "shell/common/editor_edits.h"

#include <QString>
#include <Qt>

class QPainter;
class QRect;
class TCustomSyntaxEditor;

namespace orv {

class TEditorEventHost;

// The status panels the handlers write.
constexpr int PositionPanel = 1;
constexpr int LineEndPanel = 2;


class TEditorEvents {
public:
    explicit TEditorEvents(TEditorEventHost &host) : FHost(host) {}

    // When set, the next trigger of the Code Quick timer is skipped; every trigger
    // point clears it again.
    bool CQSuppressed = false;
    // Typed characters 161 to 255 become named entities, and Backspace and Delete
    // remove such an entity whole.
    bool EntityEditing = true;
    // The position panel shows file lines and their columns instead of display rows.
    bool ShowUnwrappedRowCol = true;

    void EditorChange(TCustomSyntaxEditor &sender);
    // key: a virtual-key code; set to 0 when the handler took the key.
    void EditorKeyDown(TCustomSyntaxEditor &sender, int &key, Qt::KeyboardModifiers shift);
    // key: the typed character; set to 0 when the handler took it.
    void EditorKeyPress(TCustomSyntaxEditor &sender, QChar &key);
    // Inverts the search marks (tracks with data 1 or 2) of the current editor
    // right of its gutter; other marks are not painted.
    void EditorDrawMark(TCustomSyntaxEditor &sender, QPainter *painter, QRect *rect, int mark);

    // Panels 1 (line and column of the caret) and 2 (line-end mode) for the
    // current editor. Columns count characters, so a TAB counts one.
    void UpdateStatusPosition();
    // Turns the colour value at the caret, or the selected one, from #RRGGBB into
    // "r,g,b" or back, in one undo step.
    void convertcolor();

private:
    bool isCurrent(const TCustomSyntaxEditor &sender) const;
    // Arms the Code Quick timer unless suppressed, clears the suppression and
    // switches the timer list on.
    void triggerCodeQuick(int interval, int tag);
    bool deleteEntityBefore(TCustomSyntaxEditor &editor);
    bool deleteEntityAfter(TCustomSyntaxEditor &editor);

    TEditorEventHost &FHost;
};

// The colour conversion of one word: "#RRGGBB" (hex digits in either case) gives
// "r,g,b" in decimal, three decimal numbers joined by "," give "#RRGGBB" in upper
// case; anything else gives an empty text.
QString ConvertColorWord(const QString &word);

} // namespace orv
