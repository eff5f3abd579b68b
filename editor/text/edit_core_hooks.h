// What the edit core asks of the parts of the control that display, wrap,
// highlight and notify. This base does nothing: a core without a view edits,
// records undo and keeps its rows at the row cap, and nothing else.
#pragma once

#include <QString>
#include <QtGlobal>

class TEditCoreHooks {
public:
    virtual ~TEditCoreHooks() = default;

    // Word wrap: whether it is on, and re-wrapping the lines holding a run of rows.
    virtual bool WordWrap() const { return false; }
    virtual void Rewrap(int fromRow, int toRow)
    {
        Q_UNUSED(fromRow);
        Q_UNUSED(toRow);
    }

    // Display columns: the column of a character index within a row, and the
    // blanks (or TABs) that fill the display columns from one column to another.
    virtual int CharToColumn(int row, int charIndex)
    {
        Q_UNUSED(row);
        return charIndex;
    }
    virtual QString FillText(int fromColumn, int toColumn)
    {
        return QString(qMax(0, toColumn - fromColumn), QLatin1Char(' '));
    }

    // Highlighting from a row on (-1: nothing pending).
    virtual void UpdateHighlighting(int rescanRow) { Q_UNUSED(rescanRow); }
    // Highlighting of the rows from first to last that wait for it, after a batch.
    virtual void RescanRows(int firstRow, int lastRow)
    {
        Q_UNUSED(lastRow);
        UpdateHighlighting(firstRow);
    }

    // What the rows' style bytes and end states are read with now (the scheme,
    // its tables, the scan's state numbers); 0 when bytes kept aside cannot be
    // put back, as when a handler sees every token.
    virtual quint64 StyleEpoch() { return 0; }
    // The view.
    virtual int VisibleRows() const { return 1; }
    virtual void ReestablishTopRow() {}
    virtual void ScrollCaretIntoView(qint64 offset) { Q_UNUSED(offset); }
    virtual void UpdateScrollBars() {}
    virtual void Repaint() {}

    // The change notification, with the reasons gathered since the last one.
    virtual void Changed(quint8 changeFlags) { Q_UNUSED(changeFlags); }
    virtual void Beep() {}

    // The spelling pass must look at the text again.
    virtual void SpellingRecheck() {}

    // The word tests the searches use for whole words: letters and the underscore
    // start a word; digits, the apostrophe and the hyphen may follow inside one.
    virtual bool CharStartsWord(QChar c) const { return StartsWordByDefault(c.unicode()); }
    virtual bool CharIsInWord(QChar c) const
    {
        const char16_t u = c.unicode();
        return StartsWordByDefault(u) || (u >= u'0' && u <= u'9') || u == u'\'' || u == u'-';
    }

private:
    static bool StartsWordByDefault(char16_t u)
    {
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
    }
};
