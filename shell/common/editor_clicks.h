// What clicks in a document editor select: a whole line from the gutter, a tag or
// a line on a triple click, and the characters that make up a word.
#pragma once

#include <QChar>
#include <QtGlobal>

class TCustomSyntaxEditor;

namespace orv {

// The word classes of HTML text: "&", ";", the digits, ASCII letters, "_" and
// every character from 192 up are in a word; "&", letters, "_" and 192 up start
// one, so "&amp;" is one word and no word starts with a digit.
bool HtmlCharIsInWord(QChar c);
bool HtmlCharStartsWord(QChar c);

// Selects the text line that holds offset, through its line end.
void SelectLineWithEnd(TCustomSyntaxEditor &editor, qint64 offset);

// A gutter click on the row numbered lineNo (from 1): its text line with the line end.
void SelectGutterLine(TCustomSyntaxEditor &editor, int lineNo);

// A triple click at offset: the tag there (closing tags too), else its line.
void SelectTagOrLine(TCustomSyntaxEditor &editor, qint64 offset);

} // namespace orv
