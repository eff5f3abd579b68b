// Small routines the tools share: the mouse buttons as virtual keys, and the
// colour lists of the tag attribute dialog.
#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace orv {

// The window system applies a left-handed button mapping before the program
// sees a click, so the primary button always arrives as the left one.
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
int PrimaryMouseButtonKey();
int SecondaryMouseButtonKey();

// Adds the name (with its colour) at the position to every colour box of the
// dialog (a combo box whose "ColorBox" property is true), from the last to the
// first, that does not hold it yet; a box whose "Tag" property is 100 is left
// out. A position beyond the end appends.
void AddTagFormColor(QWidget *tagForm, const QString &name, const QVariant &color, int position);

} // namespace orv
