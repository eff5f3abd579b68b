// The scheme-script compiler's message texts, by string-table id; the one place
// where its lexer and its section compilers take their English texts from.
#pragma once

#include <QString>

// The values are written out one by one and have gaps (4107, 4111 and 4116 among them), so adding
// or removing an id does not shift the others. A new id also needs a row in SchemeCompilerTexts,
// or its message falls back to a bare number.
enum TSchemeCompilerTextId : int {
    sidEqualsExpected = 4096,
    sidLParenExpected = 4097,
    sidRParenExpected = 4098,
    sidCommaExpected = 4099,
    sidLBracketExpected = 4100,
    sidRBracketExpected = 4101,
    sidStringExpected = 4102,
    sidScriptSyntaxError = 4103,
    sidExpressionExpected = 4104,
    sidTooManyEditableStyles = 4105,
    sidValueMustBeByte = 4106,
    sidDuplicateWord = 4108,
    sidSingleCharSpecifier = 4109,
    sidMaxFourCharSpecifiers = 4110,
    sidDuplicateHandler = 4112,
    sidAmbiguousStartSet = 4113,
    sidDuplicateEffect = 4114,
    sidBadFontStyle = 4115,
    sidBlankKeyFunctionName = 4118,
    sidKeySpecRequired = 4119,
    sidRecursiveExpansion = 4121,
    sidErrorNearLine = 4122,
    sidIncludeMissingTerminator = 4123,
    sidIncludeUnableToOpen = 4124,
    sidIdentifier = 4125,
    sidUnknown = 4126,
    sidUnknownCharacter = 4127,
    sidRangeError = 4130,
    sidContextStateRespecified = 4131,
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

// Texts with a placeholder are patterns for orv::Format, and the caller must pass the arguments in
// the order and of the kind the pattern shows. sidIncludeUnableToOpen takes the opening delimiter,
// the path and the closing delimiter, so a missing "a.inc" reads: Unable to open #include file
// "a.inc". sidUnknownCharacter takes the character's code as an integer, and 64 prints as #$40.
// Changing the placeholders of a text means changing its callers too.
inline constexpr TSchemeCompilerText SchemeCompilerTexts[] = {
    {sidEqualsExpected, "'=' expected"},
    {sidLParenExpected, "'(' expected"},
    {sidRParenExpected, "')' expected"},
    {sidCommaExpected, "',' expected"},
    {sidLBracketExpected, "'[' expected"},
    {sidRBracketExpected, "']' expected"},
    {sidStringExpected, "String value expected"},
    {sidScriptSyntaxError, "Script syntax error"},
    {sidExpressionExpected, "Expression expected"},
    {sidTooManyEditableStyles, "Too many editable styles"},
    {sidValueMustBeByte, "Value must be 0..255"},
    {sidDuplicateWord, "Duplicate entry in %%word table"},
    {sidSingleCharSpecifier, "Single character specifier expected"},
    {sidMaxFourCharSpecifiers, "Maximum of 4 character specifier allowed"},
    {sidDuplicateHandler, "Duplicate entry in %%handler table"},
    {sidAmbiguousStartSet, "Ambigious start set in %%token table"},
    {sidDuplicateEffect, "Duplicate %%effect entry"},
    {sidBadFontStyle, "Bad font style specifier"},
    {sidBlankKeyFunctionName, "Key function name cannot be blank"},
    {sidKeySpecRequired, "Key specification required"},
    {sidRecursiveExpansion, "Recursive expansion of macro '%s'"},
    {sidErrorNearLine, "** ERROR near line %d, Column %d: %s"},
    {sidIncludeMissingTerminator, "#include filename missing terminating %s"},
    {sidIncludeUnableToOpen, "Unable to open #include file %s%s%s"},
    {sidIdentifier, "Identifier"},
    {sidUnknown, "Unknown"},
    {sidUnknownCharacter, "Unknown character in input stream: #$%.2x"},
    {sidRangeError, "Range error, value outwith %d .. %d"},
    {sidContextStateRespecified, "Token value %d re-specified in ContextState"},
    {sidIfdefMacroNameExpected, "Macro name expected after #ifdef"},
    {sidIncludeNotEnclosed, "#include filename not enclosed in \"...\" or <...>"},
    {sidMacroNameExpected, "Macro name expected"},
    {sidElseWithoutIfdef, "#else without #ifdef or #ifndef"},
    {sidEndifWithoutIfdef, "#endif without #ifdef or #ifndef"},
};

// The text of an id; an id with no entry gives a text naming it, never an empty message.
inline QString SchemeCompilerText(int Id)
{
    // The rows are searched from the top and the first match wins, so their order is free, but a
    // second row with the same id would not be reached. The lexer asks for a text just when it is
    // about to raise an error, so a linear search is enough.
    for (const TSchemeCompilerText &entry : SchemeCompilerTexts)
        if (entry.Id == Id)
            return QString::fromUtf8(entry.Text);
    // Id 4107, which has no row, gives "Error 4107".
    return QStringLiteral("Error %1").arg(Id);
}
