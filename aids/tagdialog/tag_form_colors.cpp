/*
 * Offers a colour in the dialog's colour boxes by searching its widget tree at each call, so no
 * list of boxes has to be kept.
 */
#include "aids/tagdialog/tag_form_colors.h"

#include <QComboBox>
#include <QWidget>

namespace orv {

void AddTagFormColor(QWidget *tagForm, const QString &name, const QVariant &color, int position)
{
    if (!tagForm)
        return;
    const QList<QComboBox *> boxes = tagForm->findChildren<QComboBox *>();
    for (qsizetype i = boxes.size() - 1; i >= 0; --i) {
        QComboBox *box = boxes[i];
        if (!box->property("ColorBox").toBool() || box->property("Tag").toInt() == 100 || box->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            continue;
        // A negative position puts the colour first.
        box->insertItem(qBound(0, position, box->count()), name, color);
    }
}

} // namespace orv
