// Keyboard macros: records key strokes and committed input-method text in every
// window of the application and plays them back through Qt's normal key path, so
// shortcuts and key maps see the played keys as they saw the typed ones.
#pragma once

#include <QEvent>
#include <QList>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <stdexcept>

class QKeyEvent;
class QWidget;
class QWindow;

namespace orv {

class EMacroFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TMacroEvent {
    enum Kind : quint8 { Press, Release, Text };
    Kind kind = Press;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
    QString text; // the key's text, or the committed text of a Text event

    bool operator==(const TMacroEvent &other) const = default;
};

// The file form: "OrvaneMacro 1", then one event per line.
QString MacroToText(const QList<TMacroEvent> &events);
// Throws EMacroFile naming fileName when text is not a macro.
QList<TMacroEvent> MacroFromText(const QString &text, const QString &fileName);

class TMacroRecorder : public QObject {
    Q_OBJECT
public:
    explicit TMacroRecorder(QObject *parent = nullptr);
    ~TMacroRecorder() override;

    // Only keys and committed text are recorded; mouse input never is.
    bool KeysOnly = true;
    // Keys typed in modal dialogs are recorded too.
    bool EnableModalRecording = true;
    // The key that stops a recording or a playback; never recorded.
    int StopKey = Qt::Key_Pause;
    Qt::KeyboardModifiers StopModifiers = Qt::NoModifier;

    bool IsRecording() const { return m_recording; }
    bool IsPlaying() const { return m_playing; }
    // The last playback was ended before its end (Pause or StopPlayback).
    bool PlaybackCancelled() const { return m_cancelled; }

    void StartRecording();
    void StopRecording();
    // Plays the held macro, one event per turn of the event loop.
    void Play();
    void StopPlayback();

    // Throws EMacroFile when the file is missing, unreadable or not a macro; the
    // held macro is then kept.
    void LoadFromFile(const QString &fileName);
    // Throws EMacroFile when the file cannot be written; an old file stays whole.
    void SaveToFile(const QString &fileName) const;

    const QList<TMacroEvent> &Events() const { return m_events; }
    void SetEvents(const QList<TMacroEvent> &events) { m_events = events; }

signals:
    void StartRecord();
    void StopRecord();
    void StartPlayBack();
    void StopPlayBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recordKey(const QKeyEvent *key, TMacroEvent::Kind kind);
    bool isStopKey(const QKeyEvent *key) const;
    void finishRecording();
    void playNext();
    void scheduleNext();
    void sendEvent(const TMacroEvent &e);
    // The window a played key goes to: a modal dialog's, else the focused one;
    // null while no shown window has the focus.
    QWindow *keyTarget() const;
    void updateFilter();
    void finishPlayback(bool cancelled);

    QList<TMacroEvent> m_events;
    QList<TMacroEvent> m_recordingEvents;
    QList<int> m_heldKeys;
    // The last press taken from a shortcut-override query; the key press that
    // follows it for the same key is the same stroke.
    TMacroEvent m_pendingOverride;
    bool m_hasPendingOverride = false;
    bool m_recording = false;
    bool m_playing = false;
    bool m_cancelled = false;
    bool m_filterInstalled = false;
    qsizetype m_playIndex = 0;
    int m_sendDepth = 0;
    bool m_nextDeferred = false;
    QWidget *m_modalAtSend = nullptr;
    quint64 m_playGeneration = 0;
    // How long the next event has waited for a window to take it.
    QElapsedTimer m_targetWait;
    QPointer<QWindow> m_lastTarget;
};

} // namespace orv
