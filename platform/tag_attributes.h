// Tag attributes split out of a tag's text, HTML colour texts read, and the
// last-occurrence search the tag routines share.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace orv {

// Appends the tag's attributes to the list, each as written ("href=\"x\"",
// "nowrap"); the name is not one of them. White space outside quotes parts
// attributes, one empty entry for each further white space character (a CR LF
// pair counting as one, so a tag read either way splits alike); a value
// in ' or " stays whole with its quotes, and so does text stuck to its closing
// quote; blanks around "=" are dropped, no other character is. True when the
// tag's ">" is the text's last character and closes every quote: otherwise the
// entries cannot be taken for the whole tag (a quote that runs past its end).
bool SplitTagAttributes(const QString &tagText, QStringList &list);

// Blank, tab, line ends, form feed and vertical tab: what parts a tag's name from its attributes.
bool IsTagWhite(QChar c);
// text without the tag white space at its ends; other white space (a no-break
// space) is part of a value.
QString TrimTagWhite(const QString &text);

// "#RRGGBB" or a colour name ("red", "WindowText", "None") as 0x00BBGGRR or a
// system colour; anything else gives clWindow.
qint32 HtmlColorToColor(const QString &text);

// 1-based start of the last occurrence, overlapping ones included; 0 when none.
int LastPos(const QString &part, const QString &text);

} // namespace orv
