// TSM_CaretControl: the caret of a control in 1-based columns and lines, where
// a line is a row; 0 given as a column or line counts as 1.
#pragma once

#include <QtGlobal>

class TCustomSyntaxEditor;

class TSM_CaretControl {
public:
    explicit TSM_CaretControl(TCustomSyntaxEditor &editor) : FEditor(editor) {}

    int GetColumn() const;
    int GetLine() const;
    void GetPos(int &column, int &line) const;
    // Past the end of its row the caret's own column counts.
    int GetDisplayColumn() const;
    // Puts anchor and caret at the place, clamped to the row and the text.
    void SetPos(int column, int line);
    int GetTopLine() const;
    void SetTopLine(int line);
    void SetLeftColumn(int column);

    // The offset SetPos puts the caret at.
    qint64 OffsetOf(int column, int line) const;
    // The display column of the caret within its row, from 1.
    int CaretDisplayColumn() const;

private:
    TCustomSyntaxEditor &FEditor;
};
