// The texts the tool and style-sheet commands read and build, as plain strings:
// the project timer's answer, the to-do comment, a style element split around
// its sheet, a tag taken apart and rebuilt around its style attribute, and the
// style sheet a link names. Nothing here needs a window.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

struct TTodoItem;

// The project timer counts ticks of 10 seconds: 6 a minute, 360 an hour.
// The answer the question starts from: hours ":" minutes, without leading zeros.
QString ProjectTimerAnswer(quint32 ticks);
// Minutes ("90") or hours ":" minutes ("1:30", minutes not limited to 59, up to
// ten characters of them; an empty part counts 0). nullopt asks again: an empty
// answer, a character other than a digit or ":", a second colon, or a time whose
// ticks do not fit a signed 32-bit integer.
std::optional<quint32> ParseProjectTimerAnswer(const QString &answer);

// "<!-- TODO [priority ][-oowner ][-ccategory ]: text -->", DONE for a done item;
// priority 0 is left out.
QString TodoComment(const TTodoItem &item);

// A style element as the editor gives it: the opening tag with the line breaks
// (CR LF) right after it, the sheet, and the closing tag from "</style" (any
// case) with the line breaks right before it. An element left open has an
// empty closing part.
struct TStyleElementParts {
    QString Opening, Sheet, Closing;
};
TStyleElementParts SplitStyleElement(const QString &element);

// A tag's name, up to its first white space or ">", and its attributes as
// SplitTagAttributes gives them. A "/" that closes the tag stays the last entry,
// also when it was written against the name ("<br/>") or a quoted value ("<img src=\"a\"/>").
struct TTagParts {
    QString Name;
    QStringList Attributes;
    // False when a quote runs past the tag's end, or the tag ends before its
    // text does: the attributes are then not the whole tag.
    bool Whole = true;
};
// tagText runs from "<" to ">".
TTagParts SplitTagParts(const QString &tagText);
// The name from the tag's text without its "<" and ">".
QString TagNameOf(const QString &innerText);
// "<" name, each attribute after one blank, ">".
QString JoinTagParts(const TTagParts &tag);

// The index of the first attribute beginning "style=" (any case); without one,
// emptyStyle is added, before a closing "/", and its index returned.
qsizetype UseStyleAttribute(TTagParts &tag, const QString &emptyStyle);
// The value of a style attribute: without "style=", in single quotes their
// content as written, otherwise with every double quote removed.
QString StyleAttributeValue(const QString &attribute);

// Whether a tag's text (lower case or not) holds rel=stylesheet, quoted or not.
bool IsStyleSheetLink(const QString &innerText);
// The file of the first attribute beginning "href=" (any case), without its
// quotes; nullopt when there is none.
std::optional<QString> LinkHref(const QStringList &attributes);

} // namespace orv
