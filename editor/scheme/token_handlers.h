// The tokenizer's built-in token handlers: small readers of common token shapes
// (identifiers, numbers, strings, comments, addresses) over a character stream.
#pragma once

#include "editor/text/ed_stream.h"

class TStreamCursor;

// Scheme scripts call these _PASCAL_CHAR, __STD_IDENTIFIER and so on. C++ reserves
// names with leading underscores, so the names here drop them.
enum TBuiltInHandler : int {
    PASCAL_CHAR = 0,
    WEB_CHAR = 1,
    ORIGINAL_CHAR = 2,
    STD_IDENTIFIER = 10,
    STD_NUMBER_OR_FP = 11,
    STD_PASCALSTRING = 12,
    STD_C_STRING = 13,
    STD_C_CHAR = 14,
    STD_C_NUMBER_OR_FP_SIGNED = 15,
    STD_NUMBER = 16,
    STD_MAIL_URL = 17,
    STD_HTML_STRING = 18,
    STD_JS_LINE_COMMENT = 19,
    STD_C_STRING_SQ = 20,
};

// The handler table that body parts, end parts and keyword-handler start parts
// name by position: 0 to 2 the first three built-ins, 3 to 13 the built-ins 10 to 20.
constexpr int HandlerTableSize = 14;

// The built-in at a handler-table position; -1 for a position outside the table.
constexpr int BuiltInAtPosition(int position)
{
    if (position < 0 || position >= HandlerTableSize)
        return -1;
    return position < 3 ? position : position + 7;
}

// The built-ins that a token's start part names by number.
constexpr bool IsStartBuiltIn(int number)
{
    return number >= STD_IDENTIFIER && number <= STD_C_STRING_SQ;
}

// What STD_IDENTIFIER reads: a letter or "_", then letters, digits and "_".
constexpr bool IsIdentifierStartChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
// One test per character of the longest runs: a bit mask over ASCII.
constexpr bool IsIdentifierChar(char16_t c)
{
    constexpr quint64 low = 0x03FF000000000000ull, high = 0x07FFFFFE87FFFFFEull;
    return c < 128 && (((c < 64 ? low : high) >> (c & 63)) & 1);
}

// Runs built-in handler number with the stream at the character where it starts.
// Every character stepped over adds 1 to length; tokenStart is where the token
// began, which the line-start handler looks before. A handler that fails, and any
// number that names no built-in, leaves stream and length as they were.
bool RunBuiltInHandler(int number, TCustomEdStream &stream, qint64 tokenStart, qint64 &length);
// The same, for a scan reading through a cursor.
bool RunBuiltInHandler(int number, TStreamCursor &stream, qint64 tokenStart, qint64 &length);
