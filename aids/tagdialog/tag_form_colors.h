// The colour lists of the tag attribute dialog.
#pragma once

#include <QString>
#include <QVariant>

class QWidget;

namespace orv {

// Adds the name (with its colour) at the position to every colour box of the
// dialog (a combo box whose "ColorBox" property is true), from the last to the
// first, that does not hold it yet; a box whose "Tag" property is 100 is left
// out. A position beyond the end appends.
void AddTagFormColor(QWidget *tagForm, const QString &name, const QVariant &color, int position);

} // namespace orv
