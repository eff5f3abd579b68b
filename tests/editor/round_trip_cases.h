// The encodings and line-end forms a text file is loaded in and saved back as,
// shared by the round-trip tests of the file IO and of the control.
#pragma once

#include "editor/text/text_file_io.h"
#include "editor/text/text_store.h"
#include "platform/text_codec.h"

struct TEncodingCase {
    orv::TextEncoding Encoding;
    bool Bom;
};

inline constexpr TEncodingCase RoundTripEncodings[] = {{orv::TextEncoding::Utf8, false},
                                                        {orv::TextEncoding::Utf8, true},
                                                        {orv::TextEncoding::Utf16LE, true},
                                                        {orv::TextEncoding::Utf16BE, true},
                                                        {orv::TextEncoding::Windows1252, false}};

// The line end in the file and the save format and line style that write it back.
struct TLineEndCase {
    const char *LineEnd;
    TSaveFormat Format;
    TSelLineStyle Style;
};

inline constexpr TLineEndCase RoundTripLineEnds[] = {
    {"\r\n", sfTEXT, lsCRLF}, {"\n", sfUNIX, lsCRLF}, {"\r", sfTEXT, lsLF}};
