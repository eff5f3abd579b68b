// Tag text as plain strings: tag case applied, names made into letter-case-blind
// patterns, the Latin-1 characters turned into their entities and back, and the
// small string routines the tag tools share (the attribute split, colour texts
// and LastPos come from platform/tag_attributes.h). Nothing here needs a window.
#pragma once

#include "platform/tag_attributes.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

namespace orv {

class TIniFile;

// SplitTagAttributes, HtmlColorToColor, IsTagWhite and LastPos: platform/tag_attributes.h.

// The text with the names of its tags and attributes in upper or lower case
// (A-Z only). Values, page text, comments, script and style contents and
// "<?...?>" blocks keep their letters.
QString ApplyTagCaseEx(const QString &text, bool upper);
// ApplyTagCaseEx by the settings' [General] UppercaseTags.
QString ApplyTagCase(const TIniFile &ini, const QString &text);
// A bare tag name cased as ApplyTagCase cases it inside "<" and ">".
QString CaseTagName(const TIniFile &ini, const QString &name);

// A pattern that matches the word in any letter case and nothing else, read
// alike by the editor's engine and the PCRE2 one.
QString CaseInsensitivePattern(const QString &word);

// Lower case with each run of letters and digits starting in upper case.
QString ProperCase(const QString &text);

int CountChar(const QString &text, QChar c);
// Character 0 for an empty text.
QChar LastChar(const QString &text);
QChar LowerAsciiChar(QChar c);
QString NonLettersToOnes(const QString &text);
QString OnesToDashes(const QString &text);
// 30 characters "0" and "1", the lowest bit first.
QString IntToBitString(int value);

// One replacement of the special-character conversion: length characters at
// offset give way to the text.
struct TCharReplacement {
    qint64 Offset = 0;
    qint64 Length = 0;
    QString Text;
};

// Offsets of characters that the conversion to entities leaves alone.
using TSkipTest = std::function<bool(qint64 offset)>;

// The replacements that turn the characters 161 to 255 into "&name;" (to
// entities) or those entities, exact case, into their characters, for matches
// that begin at or after rangeStart and before rangeEnd. In text order; each
// match replaced on its own gives the same text as all of them at once.
std::vector<TCharReplacement> SpecialCharReplacements(QStringView text, bool toEntities, qint64 rangeStart,
                                                      qint64 rangeEnd, const TSkipTest &skip = {});

} // namespace orv
