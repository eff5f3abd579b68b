// The checker's reading of its settings file, in plain C++, by the rules of the
// program's settings reader: a UTF-8 or UTF-16 BOM is dropped (UTF-16 read as
// UTF-8 after it), the rest is UTF-8 when all of it is, else Windows-1252; CR LF,
// LF and CR end a line; section and key names compare without regard to ASCII
// case, the first occurrence winning, repeated sections counting as one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

// The file's bytes; "" for a missing, unreadable or empty file and for what is
// no regular file (a folder, FIFO or device is never opened).
std::string ReadSettingsBytes(const std::string &path);

// The key's value in UTF-8, blanks and one pair of enclosing quotes (" or ')
// dropped, at most 2047 UTF-16 characters; nullopt when there is no such key.
// section and key are ASCII names.
std::optional<std::string> ReadSettingsValue(std::string_view fileBytes, std::string_view section,
                                             std::string_view key);

} // namespace orv
