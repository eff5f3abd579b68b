// Find, mark and replace in one editor, without the window: the window turns its
// controls into options, runs these steps and acts on what they report.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TSyntaxEditor;

namespace orv {

class TIniFile;

enum TFindOrigin { foFromCursor = 1, foFromStart = 2, foInSelection = 3 };

struct TFindOptions {
    QString FindText, ReplaceText;
    bool MatchCase = false, WholeWords = false, RegExp = false, Backward = false, Confirm = true;
    int Origin = foFromCursor;
    // Tag 3 is offered only in replace mode.
    bool ReplaceMode = false;
};

// What the steps tell the user and ask, so a test can script them.
struct TFindHost {
    std::function<void(const QString &)> Status;
    std::function<void()> Beep;
    // Yes, No, Cancel, Yes to all: 6, 7, 2, 10.
    std::function<int(const QString &)> Ask;
};

// What the window does afterwards.
struct TFindOutcome {
    bool Found = false;
    bool Close = false;
    // Not found: "From start" is checked and the find text focused.
    bool StartOver = false;
    int Count = 0;
};

quint16 FindFlags(const TFindOptions &options);

class TFindEngine {
public:
    TFindEngine(TSyntaxEditor &editor, TFindHost host) : FEditor(editor), FHost(std::move(host)) {}

    TFindOutcome FindNext(TFindOptions &options);
    TFindOutcome MarkAll(TFindOptions &options);
    TFindOutcome Replace(TFindOptions &options, bool all);

private:
    // One search from the selection as positioned; the match as start and length.
    bool searchOnce(const TFindOptions &options, bool backward, qint64 &start, qint64 &length);
    void position(TFindOptions &options, bool backward);
    bool stepPastEmpty(bool backward);

    TSyntaxEditor &FEditor;
    TFindHost FHost;
    // The empty match last selected, so the next step moves on from it.
    qint64 FEmptyAt = -1;
};

// Newest first, no duplicates regardless of case, at most 20; one empty entry at most.
void AddToHistory(QStringList &history, const QString &text);

// The [find] keys the window reads and writes.
struct TFindSettings {
    QStringList Finds, Replaces, Dirs;
    int Where = 1, Origin = 1;
    bool Confirm = true, MatchCase = false, Recursive = false, WholeWords = false, RegExp = false,
         Backwards = false;
    int PosLeft = 22, PosTop = 54;
};
TFindSettings ReadFindSettings(const TIniFile &ini);
// Options and histories; the position is written by WriteFindPosition alone.
void WriteFindOptions(TIniFile &ini, const TFindSettings &settings);
void WriteFindPosition(TIniFile &ini, int left, int top);

} // namespace orv
