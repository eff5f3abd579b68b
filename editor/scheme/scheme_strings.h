// The editor's string-table texts for schemes, key maps and editor commands, kept in
// one place so that translation and the message texts have one source.
#pragma once

#include <QString>

enum : int {
    // Display names of the editor commands: this id plus the command id (0 to 47).
    SCustomLanguage = 4128,
    // A compiled scheme older than the reader takes: name, expected and read version.
    SParserVersionError = 4129,
    SEditorCommandNameBase = 4146,
    // A pop from an empty tokenizer state stack.
    SStateStackUnderflow = 4201,
    SDuplicateKeyword = 4202,
    SBadKeySpecifier = 4257,
};

// The text of a string-table id; empty for an id the table does not hold.
QString SchemeString(int id);

// Texts that the scheme objects raise without a string-table id.
inline constexpr char SCannotAssignScheme[] = "Cannot assign a %s to %s";
inline constexpr char SCannotAssignKeyMap[] = "Cannot assign a %s to a %s";
inline constexpr char SInvalidSetId[] = "Invalid Set ID (%d)";
inline constexpr char SRangeOrder[] = "Characters not in correct order for range specifier";
inline constexpr char SDuplicateKeySequence[] = "Duplicate key sequence definition for\r\n\"%s\" and \"%s\"";
inline constexpr char SStreamReadError[] = "Stream read error";
inline constexpr char SStreamWriteError[] = "Stream write error";
inline constexpr char SCannotAssignTemplates[] = "Cannot assign %s to %s";
inline constexpr char SAmbiguousKeyTable[] = "Ambigious key table state definition";
inline constexpr char STooManyKeywordTables[] = "Too many keyword tables declared";
inline constexpr char SIndexOutOfBounds[] = "List index out of bounds (%d)";
// A failure while a compiled scheme is read or written: the scheme's name, the message.
inline constexpr char SSchemeDataError[] = "%s: %s";
