// Colours as the colour pickers write them: into a tag, and the colour
// dialog's custom colours into the settings.
#pragma once

#include <QList>
#include <QString>

namespace orv {

// "#RRGGBB" of a plain colour value; with names, the basic colour's name in
// lower case ("red") where the value has one.
QString HtmlColorText(qint32 color, bool useColorNames);

// The colour dialog's custom colours in [LastColors] CustCols:
// "ColorA=BBGGRR,...,ColorP=BBGGRR". Reading gives 16 values, -1 where the
// text has no readable entry.
QList<qint32> ParseCustomColors(const QString &text);
QString CustomColorsText(const QList<qint32> &colors);

} // namespace orv
