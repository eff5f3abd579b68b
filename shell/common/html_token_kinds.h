// The HTML scheme's token kinds that mark tags: which kinds open a tag, which
// close one, and which cover a whole construct (a comment, a server tag).
#pragma once

#include <QtGlobal>

namespace orv {

// A run of this kind is a tag of its own; the tag routines take it whole.
constexpr quint8 kWholeTokenKind = 16;
// ClosingTokenKind's answer for a kind that opens nothing.
constexpr quint8 kNoClosingKind = 255;
// The kind the style tags close with ("</style"); their tag takes one character more, the ">".
constexpr quint8 kStyleClosingKind = 121;
// The kind a plain closing HTML tag carries.
constexpr quint8 kHtmlClosingKind = 6;

bool IsOpeningTokenKind(quint8 kind);
bool IsClosingTokenKind(quint8 kind);
bool IsSelfClosingTokenKind(quint8 kind);
// The closing kind in the opening kind's row, 255 for any other kind.
quint8 ClosingTokenKind(quint8 kind);

} // namespace orv
