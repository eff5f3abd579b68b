// What accepting a Code Quick entry writes into the document: the rest of a tag
// name with its closing tag, an attribute with an empty quoted value, or a value
// quoted where it needs it.
#pragma once

#include <QString>

class TSyntaxEditor;

namespace orv {

class TShellContext;
class TTagLookup;

// The tag around the character before the caret and its start, one character
// per line end as the editor's offsets count them.
QString CodeQuickTagText(TSyntaxEditor &editor, qint64 caret, qint64 &start);

// A value as Code Quick writes it into a tag: every `"` as "&quot;"; quoted
// when it holds white space, a quote, "<", ">", "=" or a backquote.
bool CodeQuickValueNeedsQuotes(const QString &value);
QString CodeQuickValueText(const QString &value);

struct TCodeQuickAccept {
    // The entry's text in the list, and what the list holds: "tag", "attribute" or "value".
    QString Entry, Mode;
    // Ctrl held: no closing tag.
    bool Ctrl = false;
};

struct TCodeQuickAccepted {
    // False when the caret stands in no tag: nothing was written.
    bool Done = false;
    // An attribute with an opened value went in: its values are to be listed now.
    bool ListValues = false;
};

// Writes the entry at the editor's caret as one undo step under one update lock.
// A pending wrap of command 208 in this editor takes the start tag before and the
// closing tag after its text, and both go to the Repeat-last texts.
TCodeQuickAccepted AcceptCodeQuickEntry(TShellContext &mainForm, TSyntaxEditor &editor, const TTagLookup &tags,
                                        const TCodeQuickAccept &accept);

} // namespace orv
