// The tag dialog's rows: placed in database order, aligned by column.
#include "aids/tagdialog/tag_form_layout.h"

#include <algorithm>
#include <cmath>

namespace orv {

// Works in two passes: the first settles each row's line and column, the second the left edges and
// widths that depend on the widest label of a column.
TTagFormLayout LayOutTagForm(const QList<TTagRowInput> &rows, int pitch, int buttonHeight, int width)
{
    TTagFormLayout layout;
    const int half = width / 2;
    int y = kTagFormRowStart;
    bool right = false;
    int widest[2] = {0, 0};
    for (const TTagRowInput &row : rows) {
        TTagRowPlace place;
        // The unplaced entry keeps layout.Rows index for index with rows. y stays as it is, so the
        // rows after this one are unplaced too.
        if (y >= kTagFormRowLimit) {
            layout.Rows << place;
            continue;
        }
        place.Placed = true;
        if (row.Long && right) {
            right = false;
            y += pitch;
        }
        place.Right = right;
        const bool check = row.Kind == TTagControlKind::Check;
        place.LabelLeft = (right ? half : 0) + 15;
        place.LabelTop = y + 2;
        place.ControlTop = y - 3;
        place.ControlLeft = right ? half + (check ? 15 : 10) : (check ? 15 : 1);
        place.ControlWidth = row.Long ? 400 : 170;
        widest[right] = std::max(widest[right], row.LabelWidth);
        // y moves on only when a line is full: at pitch 25 two short rows share y 20 and a third
        // gets 45.
        if (right)
            y += pitch;
        if (row.Long)
            y += pitch;
        else
            right = !right;
        if (row.Spacer >= 0) {
            right = false;
            y += row.Spacer;
        }
        layout.Rows << place;
    }

    for (qsizetype i = 0; i < rows.size(); ++i) {
        TTagRowPlace &place = layout.Rows[i];
        if (!place.Placed)
            continue;
        const int column = place.Right ? half : 0;
        const int label = widest[place.Right];
        switch (rows[i].Kind) {
        case TTagControlKind::Check:
            place.ControlWidth = label + 22;
            break;
        default:
            place.ControlLeft = column + label + 16;
            // Ends level with the right column's short controls. At width 592 with widest labels
            // 60 and 80 it starts at 76, is 296 + 80 - 60 + 170 = 486 wide and ends at 562, as 392
            // + 170 does.
            if (rows[i].Long)
                place.ControlWidth = half + widest[1] - widest[0] + 170;
            break;
        }
        if (rows[i].Kind == TTagControlKind::Color || rows[i].Kind == TTagControlKind::Image
            || rows[i].Kind == TTagControlKind::Link || rows[i].Kind == TTagControlKind::Style)
            place.ButtonLeft = place.ControlLeft + place.ControlWidth; // a long row's button too, at its end
    }

    // After a full line y already stands one pitch too low. Two short rows at the defaults leave
    // 45, so 20 + 112 gives height 132.
    if (!right)
        y -= pitch;
    // Half to even, as the rounding of 4.5 times the button's height.
    const int below = int(std::nearbyint(4.5 * buttonHeight));
    layout.Height = std::min(y + below, kTagFormMaxHeight);
    return layout;
}

} // namespace orv
