// An image tag read for its picture and size and rebuilt with the picture's
// real width and height, as plain strings.
#pragma once

#include "shell/common/tool_and_style_texts.h"

#include <QString>

namespace orv {

struct TImageTag {
    TTagParts Parts;
    // The entries of src=, width= and height= (any case; the last of each), or -1.
    qsizetype Src = -1, Width = -1, Height = -1;
    // An "img" tag whose entries hold every character of it: only such a tag is rebuilt.
    bool Rebuildable = false;
};

// tagText runs from "<" to ">".
TImageTag ReadImageTag(const QString &tagText);

// The src entry's value without "src=" and without one pair of enclosing
// double or single quotes.
QString ImageSourceValue(const QString &srcEntry);

// "<img", each non-empty entry trimmed after one blank, ">", with width and
// height in double quotes: an existing entry replaced in place, a missing one
// appended before a closing "/". tag is Rebuildable.
QString SizedImageTag(TImageTag tag, int width, int height);

} // namespace orv
