// Tag text in an editor control: the tag around an offset found from the HTML
// scheme's token kinds, selected, wrapped around the selection, paired with its
// partner, and the control's Latin-1 characters turned into entities and back.
#pragma once

#include "shell/common/tag_strings.h"

#include <QString>

#include <vector>

class TCustomSyntaxEditor;

namespace orv {

class TDocumentHost;

// The length a text takes in the editor once inserted, where a CR LF or LF CR pair becomes one line end.
// A text taken from the editor is measured with TextPosToSelStart instead.
qint64 StoredTextLength(const QString &text);

// The tag around the offset and its start ("<" to ">", line ends as the
// selection gives them); empty text and start 0 when there is none. Selection,
// scroll position and events are as before.
QString GetTagAt(TCustomSyntaxEditor &editor, qint64 position, qint64 &start);

// Selects the tag text at start when it runs from "<" to ">" (and, unless
// allowClosing, is no closing tag); text then loses its "<" and ">".
bool SelectTagAt(TCustomSyntaxEditor &editor, QString &text, qint64 start, bool allowClosing);

// Puts before and after around the selection, which stays selected between
// them (no selection: the caret ends between them); both are remembered for
// Repeat last.
void WrapSelection(TCustomSyntaxEditor &editor, const QString &before, const QString &after, QString &lastBefore,
                   QString &lastAfter);

// Finds the partner of the tag at tagStart, skipping nested pairs: selects it
// (jump) or deletes both tags (strip). Not found: a status message, the caret
// back where it was and, in strip mode, nothing deleted.
bool JumpToMatchingTag(TCustomSyntaxEditor &editor, TDocumentHost &host, qint64 &caret, QString tagText,
                       qint64 tagStart, bool strip);

// The replacement of a regular-expression replace: the template with "%N" and
// the escapes expanded from the editor's last match. Selection kept.
QString ExpandReplaceTemplate(TCustomSyntaxEditor &editor, const QString &replaceTemplate);

// One change of ReplaceInOneBatch: Length characters from Start, in the text as
// it stands before any of them, replaced by Text.
struct TTextEdit {
    qint64 Start = 0;
    qint64 Length = 0;
    QString Text;
};

// Makes the edits, in text order and apart from each other, as one batch: one
// recolouring after the last, one undo step (inside the caller's undo group,
// else in one of its own), in time linear in their number. Nothing happens in a
// read-only editor.
void ReplaceInOneBatch(TCustomSyntaxEditor &editor, const std::vector<TTextEdit> &edits);

// Turns the characters 161 to 255 into their entities, or those entities into
// the characters, for matches that begin in [rangeStart, rangeEnd); counter
// grows by one for each. The skip test (to entities only) keeps characters as
// they are. Leaves the caret at rangeStart with nothing selected. The changes are
// one batch (ReplaceInOneBatch).
void ConvertSpecialChars(TCustomSyntaxEditor &editor, bool toEntities, qint64 rangeStart, int &counter,
                         qint64 rangeEnd, const TSkipTest &skip = {});

} // namespace orv
