// Finding a literal text in an editor's text: a Boyer-Moore scan with the
// bad-character rule, whose shift tables each control keeps for the text it
// searched last.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class TCustomEdStream;
class TEditCoreHooks;

// One control's shift tables, for one searched text in both directions and both
// letter cases. A character above U+00FF shares entry 0xFF, so an entry only
// bounds a shift; and a shift of 256 or more is kept modulo 256, which is safe
// because the scan never moves less than one place.
struct TSearchCache {
    QString UpperPattern;
    QString Pattern;
    std::array<quint8, 256> Forward{};
    std::array<quint8, 256> Backward{};
    std::array<quint8, 256> ForwardFolded{};
    std::array<quint8, 256> BackwardFolded{};
    // How often the tables were built: a find-next must not build them again.
    quint64 Builds = 0;
};

// The offset of the next occurrence of text at or after start (forward), or of the
// last one that ends at or before start (backward); lastIndex + 1 when there is
// none, also for an empty text. Without matchCase only A to Z fold. With
// wholeWord an occurrence touching a word character on either side, as memo's
// word tests tell, is passed over. The stream's position afterwards is not
// defined, except that a whole-word search leaves it at the occurrence.
qint64 FindPlainText(const TEditCoreHooks &memo, TCustomEdStream &stream, qint64 lastIndex, TSearchCache &cache,
                     bool wholeWord, bool matchCase, bool backward, qint64 start, const QString &text);

// The first start in hay (length characters) of the n characters of pattern, or
// -1; with fold A to Z compare without case and the pattern is in upper case.
qsizetype FindInChars(const char16_t *hay, qsizetype length, const char16_t *pattern, qsizetype n, bool fold);
