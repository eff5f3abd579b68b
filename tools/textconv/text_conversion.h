// One document's text conversion: slashes inside tags, the case of tag and
// attribute names, tags stripped, and Latin-1 characters to or from entities,
// in one undo step of the editor control.
#pragma once

#include <QString>
#include <QStringList>

class TSyntaxEditor;

namespace orv {

class TDocumentHost;

// The choices of the conversion dialog; each "No change" is the last index.
struct TConversionOptions {
    int Latin1 = 2;   // 0 characters to entities, 1 entities to characters
    int TagCase = 2;  // 0 lower case, 1 upper case
    int Slashes = 2;  // 0 "\" to "/", 1 "/" to "\"
    bool StripTags = false;
    // Only the selection, not the whole text.
    bool SelectionOnly = false;
};

// Shared by all documents of one run.
struct TConversionRun {
    int Counter = 0;
    bool TagCaseChanged = false;
};

// The regular expression, in the editor engine's syntax, that finds one tag.
extern const char *const kStripTagPattern;

// Converts the whole text or the selection of an editor with the HTML scheme.
// Its lock, selection, undo group and the host's IgnoreTextChanges are given
// back on every path; a missing placeholder is said through the host.
void ConvertDocument(TSyntaxEditor &editor, TDocumentHost &host, const TConversionOptions &options,
                     TConversionRun &run);

// The status line after a run: the count or "none", then the tag-case note.
QString ConversionSummary(const TConversionRun &run);

} // namespace orv
