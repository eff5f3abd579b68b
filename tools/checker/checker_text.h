// The byte rules of the program's text loading that the checker needs, in plain
// C++: the checker starts once a page, and loading Qt cost more than tidy's run.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// How the program reads a page's bytes: a BOM selects UTF-8 or UTF-16 (an odd
// byte count is no UTF-16), else valid UTF-8 is UTF-8, else Windows-1252.
enum class TPageEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

TPageEncoding PageEncoding(std::string_view bytes);

// The page as bytes that a scan of its tags and lines reads: the bytes
// themselves, or for UTF-16 each unit below 0x80 as that byte and every other
// unit as 0x80, the BOM left out, so that no tag, name or line end changes.
std::string PageMarkup(std::string bytes, TPageEncoding encoding);

// The length (1 to 4) of the well-formed UTF-8 sequence bytes start with; 0 when
// the first byte starts none, -1 when bytes end inside one well formed so far.
// bytes is not empty.
int Utf8SequenceLength(std::string_view bytes);

bool IsUtf8(std::string_view bytes);

// The byte's Windows-1252 character in UTF-8; the five bytes Windows leaves
// undefined give the C1 control of the same value.
void AppendWindows1252(unsigned char byte, std::string &out);

// Appends the bytes to out as UTF-8 where they form it, every other byte as its
// Windows-1252 character, and returns how many bytes at the end it left: the
// start of a sequence the next bytes may end (none when final).
size_t AppendAsUtf8(std::string_view bytes, bool final, std::string &out);

} // namespace orv
