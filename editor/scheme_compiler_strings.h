// The scheme-script compiler's message texts, by string-table id; the one place
// where its lexer and its section compilers take their English texts from.
#pragma once

#include <QString>

enum TSchemeCompilerTextId : int {
    sidRecursiveExpansion = 4121,
    sidErrorNearLine = 4122,
    sidIncludeMissingTerminator = 4123,
    sidIncludeUnableToOpen = 4124,
    sidIdentifier = 4125,
    sidUnknown = 4126,
    sidUnknownCharacter = 4127,
    sidIfdefMacroNameExpected = 4134,
    sidIncludeNotEnclosed = 4135,
    sidMacroNameExpected = 4136,
    sidElseWithoutIfdef = 4137,
    sidEndifWithoutIfdef = 4138,
};

struct TSchemeCompilerText {
    int Id;
    const char *Text;
};

inline constexpr TSchemeCompilerText SchemeCompilerTexts[] = {
    {sidRecursiveExpansion, "Recursive expansion of macro '%s'"},
    {sidErrorNearLine, "** ERROR near line %d, Column %d: %s"},
    {sidIncludeMissingTerminator, "#include filename missing terminating %s"},
    {sidIncludeUnableToOpen, "Unable to open #include file %s%s%s"},
    {sidIdentifier, "Identifier"},
    {sidUnknown, "Unknown"},
    {sidUnknownCharacter, "Unknown character in input stream: #$%.2x"},
    {sidIfdefMacroNameExpected, "Macro name expected after #ifdef"},
    {sidIncludeNotEnclosed, "#include filename not enclosed in \"...\" or <...>"},
    {sidMacroNameExpected, "Macro name expected"},
    {sidElseWithoutIfdef, "#else without #ifdef or #ifndef"},
    {sidEndifWithoutIfdef, "#endif without #ifdef or #ifndef"},
};

// The text of an id; an id with no entry gives a text naming it, never an empty message.
inline QString SchemeCompilerText(int Id)
{
    for (const TSchemeCompilerText &entry : SchemeCompilerTexts)
        if (entry.Id == Id)
            return QString::fromUtf8(entry.Text);
    return QStringLiteral("Error %1").arg(Id);
}
