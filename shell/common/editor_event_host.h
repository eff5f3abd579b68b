// What the editor event handlers use of the main window: the current document,
// the status panels, the Code Quick window, the timers and the settings file.
// The main window implements it; tests give a double.
#pragma once

#include <QString>

class TCustomSyntaxEditor;

namespace orv {

class TEditorEntry;
class TIniFile;
class TTimerEvent;
class TTimerList;

class TEditorEventHost {
public:
    virtual ~TEditorEventHost() = default;

    // ---- the current document; both null without a tab
    virtual TCustomSyntaxEditor *CurrentEditor() const = 0;
    virtual TEditorEntry *CurrentEntry() const = 0;

    // ---- status panels, numbered from 0
    virtual QString StatusPanelText(int panel) const = 0;
    virtual void SetStatusPanelText(int panel, const QString &text) = 0;

    // ---- the Code Quick window
    virtual bool CQFormExists() const = 0;
    virtual bool CQFormVisible() const = 0;
    // Its completion list is shown.
    virtual bool CQListVisible() const = 0;
    // Hands a key-down of a virtual-key code to the completion list. False when the
    // list let the key go (Enter away from the tag it was built for): the popup is
    // hidden and the key does what it does without it.
    virtual bool CQListKeyDown(int key) = 0;
    // Hides the window and takes back a pending forced "<".
    virtual void hidecq() = 0;

    // ---- timers and settings
    virtual TTimerList &Timerlist() = 0;
    // The Code Quick delay timer (one-shot); its Tag carries the text offset.
    virtual TTimerEvent &CQTimer() = 0;
    virtual TIniFile &Ini() = 0;
};

} // namespace orv
