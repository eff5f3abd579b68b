// Code Quick without its window: what the tag text before the caret asks for
// (a tag name, an attribute, a value), and the list of entries built for it
// from the tag database and the recent lists.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv {

class TIniFile;
class TTagLookup;

// ---- the analysis at the caret

enum class TCodeQuickStep {
    Reset, // nothing to complete here: the list goes
    Keep,  // a blank after a closing tag's name: nothing changes
    Build, // a list of Kind for Tag, Attribute and Value
};

struct TCodeQuickRequest {
    TCodeQuickStep Step = TCodeQuickStep::Reset;
    QString Tag, Attribute, Value;
    // "tag", "attribute" or "value".
    QString Kind;
};

// x: the text of the tag around the character before the caret, with one
// character per line end as the editor holds it; tagStart: its offset; caret:
// the caret's offset. Blanks, TABs, CR and LF all count as white space.
TCodeQuickRequest AnalyseTagText(QString x, qint64 tagStart, qint64 caret);

// Where the popup of width w and height h opens: at below (the screen point
// just past the caret's character, under its row); moved left to end at the
// screen's right edge, and above the caret when it would pass the bottom.
QPoint CodeQuickPopupPosition(QPoint below, int w, int h, const QRect &screen);

// ---- the list

// One entry: a definition line without its TABs, or "!COLOR", "!FONT", "!LINK"
// or "!IMAGE" and a name; Object holds a colour's value or an image's thumbnail
// index (-1 not loaded yet).
struct TCodeQuickEntry {
    QString Text;
    QVariant Object;
};

// What a fill leaves for the window.
struct TCodeQuickFill {
    // False when the tag or attribute is not in the database: the popup is not moved.
    bool Place = true;
    QString SearchText;
    // The first entry not less than the search text; -1 for an empty search text or none.
    int Selected = -1;
    // Rows of 20 pixels (picture lists) instead of 16.
    bool TallRows = false;
};

class TCodeQuickList {
public:
    explicit TCodeQuickList(TTagLookup &tags) : FTags(tags) {}

    // The cache key: the list is rebuilt only when it changes.
    QString CQTagName, CQAttrName, CQMode;
    // Sorted as CompareTagText orders them, no two equal.
    QList<TCodeQuickEntry> CQItems;
    QStringList Hints;
    // The 20 x 20 thumbnails that picture entries index; emptied with the entries.
    QList<QImage> ImageList3;

    // kind "tag", "attribute" or "value"; keepTall: the rows were tall and stay
    // so for a value list of the same attribute. The recent lists come from ini.
    TCodeQuickFill Fill(const QString &tag, const QString &attribute, const QString &value, const QString &kind,
                        bool keepTall, const TIniFile &ini);
    // Empties the entries, the hints, the thumbnails and the key.
    void Reset();
    // The hint line: the hints joined by " OR " (translated); "Done" and "Fertig" never show.
    QString HintText() const;
    // The text a row shows: the entry's name, or the name after its prefix.
    QString RowText(int row) const;
    // The hover hint of a row: the first child's "!HINT" text of the node named
    // by the row under the tag tree's second node; empty for none.
    QString RowHint(int row) const;

    void Add(const QString &text, const QVariant &object = {});

private:
    void clear();
    void addValueChild(const QString &text, bool &tall, const TIniFile &ini);

    TTagLookup &FTags;
};

// A hint the program never shows.
bool IsSuppressedHint(const QString &hint);

} // namespace orv
