// Where the tag dialog puts the rows of a tag's attributes: two columns of
// labelled controls, long ones across both, the rest left for the "Other known
// attributes" list, and the dialog's height. No widgets.
#pragma once

#include <QList>

namespace orv {

enum class TTagControlKind { Edit, Combo, Color, Image, Link, Check, Style };

struct TTagRowInput {
    TTagControlKind Kind = TTagControlKind::Edit;
    bool Long = false;
    // 0 or more ends the row and adds this much; below 0 nothing.
    int Spacer = -1;
    // The width of the row's label text.
    int LabelWidth = 0;
};

struct TTagRowPlace {
    bool Placed = false; // false: past the room, the attribute goes to the other list
    bool Right = false;
    int LabelLeft = 0, LabelTop = 0;
    int ControlLeft = 0, ControlTop = 0, ControlWidth = 0;
    // The "..." or style button; -1 for a control without one.
    int ButtonLeft = -1;
};

struct TTagFormLayout {
    QList<TTagRowPlace> Rows;
    int Height = 0;
};

inline constexpr int kTagFormWidth = 592;
inline constexpr int kTagFormRowStart = 20;
// A row that would start here or lower gets none.
inline constexpr int kTagFormRowLimit = 341;
inline constexpr int kTagFormMaxHeight = 460;

// pitch: the row height, 25 or the style's taller control height.
// buttonHeight: the height of "Cancel"; 4.5 of it go below the last row.
TTagFormLayout LayOutTagForm(const QList<TTagRowInput> &rows, int pitch = 25, int buttonHeight = 25,
                             int width = kTagFormWidth);

} // namespace orv
