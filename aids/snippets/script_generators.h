// The texts of the snippet library's script generators: the HTML each writes at
// the caret, the JavaScript it puts before the head's end tag, and the note it
// leaves. Nothing here knows a window or a document.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// One written line, without its line end. A tag-cased line follows the tag case
// setting when written; the script lines keep their letters.
struct TScriptLine {
    QString Text;
    bool TagCased = false;

    bool operator==(const TScriptLine &) const = default;
};
using TScriptLines = QList<TScriptLine>;

struct TGeneratedScript {
    // Set when the input gives nothing to write: shown instead, nothing written.
    QString Refusal;
    TScriptLines AtCaret;
    // Written just before the head section's end tag.
    TScriptLines InHead;
    // Shown as information after a run that wrote everything.
    QString Note;
};

// The generator pages in their order below "Predefined scripts".
enum TGeneratorPage {
    gpUrlSelector,
    gpScroller,
    gpTicker,
    gpMarquee,
    gpFade,
    gpTimeDate,
    gpTextEffects,
    GeneratorPageCount
};

// User text as a double-quoted JavaScript literal that a page can hold inside a
// script element: "\", the quote and "</" are escaped.
QString JavaScriptStringLiteral(const QString &text);

// The lines of a multi-line field as a memo counts them: a final line end starts
// no further line.
QStringList MemoLines(const QString &text);

struct TUrlRow {
    QString Description, Url;
};
TGeneratedScript UrlSelectorScript(const QList<TUrlRow> &rows);

// 0 "very slow" to 4 "very fast".
int ScrollerDelay(int speedIndex);
TGeneratedScript ScrollerScript(const QString &text, int speedIndex);

// The length of the memo's longest line: the width "Autosize" gives.
int LongestLineLength(const QString &text);
TGeneratedScript TickerScript(const QString &text, int width);

TGeneratedScript MarqueeScript(const QString &text, int width);

// The three components of a colour as the fade script writes them ("255", "0xff").
struct TFadeColour {
    QString Red, Green, Blue;

    bool operator==(const TFadeColour &) const = default;
};
// The colour the page fades to: the body tag's last bgcolor, a "#" and six hex
// digits or one of the sixteen HTML colour names; white without one. Nothing for
// a value that is neither.
std::optional<TFadeColour> BodyBackground(const QString &bodyTag);
// 0 black, 1 white, 2 gray.
TFadeColour FadeStartColour(int startKind);
TGeneratedScript FadeScript(const TFadeColour &start, const TFadeColour &end, const QString &speed);

TGeneratedScript TimeDateScript();

TGeneratedScript TextEffectsScript(const QString &text, bool colourVariation, int lowSize, int highSize);

} // namespace orv
