// What a control keeps between its searches: the dialogs, the search stream,
// where the last find began and the flags and text it ran with.
#pragma once

#include "editor/control/find_dialogs.h"
#include "editor/text/edit_streams.h"

#include <QPointer>
#include <QString>

#include <memory>

// The search flag word of the search entry points.
enum TSearchFlag : int {
    sfSilent = 0x08,
    sfMatchCase = 0x10,
    sfRegex = 0x20,
    sfWholeWord = 0x40,
    sfBackward = 0x80,
};

inline const char *const SReplaceQuestion = "Replace this occurence of '%1' with '%2' ?"; // 4401
inline const char *const SNotFound = "not found.";                                    // 4403
inline const char *const SSearchString = "Search string";                             // 4404

// One occurrence a replace-all changes: where it stood and what replaces it.
struct TReplaceItem {
    QString Text;
    qint64 Start = 0;
    qint64 Length = 0;
};

// The same, its text held elsewhere: a plain replace-all puts one text everywhere.
struct TReplacePlace {
    qint64 Start = 0;
    qint64 Length = 0;
    const QString *Text = nullptr;
};

struct TFindReplaceState {
    // Made on first use; the control owns them as its children.
    QPointer<TFindDialog> FindDialog;
    QPointer<TReplaceDialog> ReplaceDialog;
    std::unique_ptr<TEdStream> Stream;
    // The text's version the stream last took its size at.
    quint64 StreamVersion = 0;
    // Where the last dialog find began, or the end of the last occurrence while
    // replacing; -1 after a dialog opens.
    qint64 LastFound = -1;
    bool FindDialogShown = false;
    bool ReplaceDialogShown = false;
    bool RegexMode = false;
    int SearchFlags = 0;
    QString LastSearchText;
    // The replace run under way.
    bool Confirm = false;
    bool Done = false;
};
