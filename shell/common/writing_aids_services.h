// What the shell uses of the writing aids: the ESI compiler and its sessions, the
// Code Quick popup, the tag dialog, the snippet library, the Perl dialog and the
// help on tags. The
// main window holds one object of it; the shell reaches none of their windows
// directly, only these operations.
#pragma once

#include <QString>

namespace orv {

class TTimerEvent;

// How the dispatcher prepares the tag dialog for "Edit tag".
struct TTagDialogSetup {
    int Mode = 1;
    bool ShowClosingTag = false;
};

// What the Perl dialog gives back: OK or not, and the Perl program it names.
struct TPerlDialogResult {
    bool Accepted = false;
    QString PerlPath;
};

class TWritingAidsServices {
public:
    virtual ~TWritingAidsServices() = default;

    // ---- ESI
    // Hourglass, the session's lists and the window's painting locked, until EndESISession.
    virtual void BeginESISession() = 0;
    virtual void EndESISession() = 0;
    // A session runs (the file stack exists): a save then compiles nothing itself.
    virtual bool ESISessionRunning() const = 0;
    // Compiles (clear false) or clears (clear true) the ESI elements of one HTML
    // file, opening it in a tab when it is not open.
    virtual void CompileESIFile(const QString &fileName, bool clear) = 0;
    // Edits the escaped text of the ESI element at the caret; with checkOnly only
    // tells whether the caret stands in one.
    virtual bool startesistringedit(bool checkOnly) = 0;

    // ---- the tag database
    // Reads tags/tag.dat afresh (the last step of loading the settings); Code
    // Quick's list, made from the old one, goes.
    virtual void LoadTagDatabase() = 0;
    // Empties it as the window closes.
    virtual void ClearTagDatabase() = 0;
    // Whether the database knows the tag; unless checkOnly, its definition goes into the tag tree.
    virtual bool LoadTagDefinition(const QString &tag, bool checkOnly) = 0;

    // ---- Code Quick; the queries and hidecq run on every key and stay cheap
    // The delay handler: opens the list for the tag text at the caret.
    virtual void CQTimerTimer(TTimerEvent *sender) = 0;
    // Hides the popup and takes back a pending forced "<".
    virtual void hidecq() = 0;
    virtual bool CQFormExists() const = 0;
    virtual bool CQFormVisible() const = 0;
    virtual bool CQListVisible() const = 0;
    // Hands a key-down of a virtual-key code to the completion list. False when the
    // list let the key go (Enter away from the tag it was built for): the popup is
    // hidden and the key does what it does without it.
    virtual bool CQListKeyDown(int key) = 0;
    // Stops the delay timer before a command or a tab operation.
    virtual void StopCodeQuickTimer() = 0;

    // ---- windows
    virtual void EditTagAtCaret(const TTagDialogSetup &setup) = 0;
    virtual void ShowSnippetLibrary() = 0;
    // show false: the stored options without the dialog (the "run again" command).
    virtual TPerlDialogResult ShowPerlDialog(bool show) = 0;
    // Runs the current Perl document with the options of the last ShowPerlDialog.
    virtual void RunPerl() = 0;

    // ---- help on tags
    // The page of the tag or attribute at the caret in the first (1, "WDG") or
    // second (2, "Selfhtml") tag reference, in the help browser.
    virtual void ShowTagHelp(int reference) = 0;
    // The browser for help pages, 1 Netscape, 2 Internet Explorer or 3 Opera;
    // stored as [help] browser.
    virtual int ChooseHelpBrowser() = 0;
};

} // namespace orv
