#include "platform/macro_recorder.h"

#include "platform/file_replacement.h"
#include "platform/whole_file.h"
#include "platform/write_failure.h"

#include <QApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>

namespace orv {

namespace {

const QString kHeader = QStringLiteral("OrvaneMacro 1");

// How long a played event waits for the window system to give a window the
// focus (a dialog just closed, a menu let go), and how often it looks.
constexpr int kTargetWaitMs = 3000;
constexpr int kTargetPollMs = 10;

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

bool unescapeText(QStringView text, QString &out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 'x': {
            if (i + 2 >= text.size())
                return false;
            bool ok = false;
            const uint value = text.mid(i + 1, 2).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(char16_t(value));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool parseLine(QStringView line, TMacroEvent &event)
{
    const QList<QStringView> fields = line.split(QLatin1Char('\t'));
    if (fields.isEmpty())
        return false;
    if (fields[0] == QLatin1String("T")) {
        if (fields.size() != 2)
            return false;
        event = TMacroEvent();
        event.kind = TMacroEvent::Text;
        return unescapeText(fields[1], event.text) && !event.text.isEmpty();
    }
    if (fields[0] != QLatin1String("P") && fields[0] != QLatin1String("R"))
        return false;
    if (fields.size() != 5)
        return false;
    bool ok = false;
    event = TMacroEvent();
    event.kind = fields[0] == QLatin1String("P") ? TMacroEvent::Press : TMacroEvent::Release;
    event.key = fields[1].toInt(&ok);
    if (!ok || event.key <= 0)
        return false;
    const uint modifiers = fields[2].toUInt(&ok, 16);
    if (!ok || (modifiers & ~uint(Qt::KeyboardModifierMask)) != 0)
        return false;
    event.modifiers = Qt::KeyboardModifiers::fromInt(int(modifiers));
    if (fields[3] != QLatin1String("0") && fields[3] != QLatin1String("1"))
        return false;
    event.autoRepeat = fields[3] == QLatin1String("1");
    return unescapeText(fields[4], event.text);
}

QString notAMacro(const QString &fileName)
{
    return QStringLiteral("The File %1 is not a valid MacroFile").arg(fileName);
}

} // namespace

QString MacroToText(const QList<TMacroEvent> &events)
{
    QString out = kHeader + QLatin1Char('\n');
    for (const TMacroEvent &e : events) {
        if (e.kind == TMacroEvent::Text) {
            out += QLatin1String("T\t") + escapeText(e.text) + QLatin1Char('\n');
            continue;
        }
        out += e.kind == TMacroEvent::Press ? QLatin1String("P\t") : QLatin1String("R\t");
        out += QString::number(e.key) + QLatin1Char('\t');
        out += QString::number(uint(e.modifiers.toInt()), 16) + QLatin1Char('\t');
        out += e.autoRepeat ? QLatin1String("1\t") : QLatin1String("0\t");
        out += escapeText(e.text) + QLatin1Char('\n');
    }
    return out;
}

QList<TMacroEvent> MacroFromText(const QString &text, const QString &fileName)
{
    QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    // A file that went through an editor may have gained CR LF line ends.
    for (QStringView &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first() != kHeader)
        throw EMacroFile(notAMacro(fileName).toStdString());
    QList<TMacroEvent> events;
    events.reserve(lines.size() - 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        TMacroEvent event;
        if (!parseLine(lines[i], event))
            throw EMacroFile(notAMacro(fileName).toStdString());
        events.append(event);
    }
    return events;
}

TMacroRecorder::TMacroRecorder(QObject *parent) : QObject(parent) {}

TMacroRecorder::~TMacroRecorder()
{
    if (m_filterInstalled && qApp)
        qApp->removeEventFilter(this);
}

void TMacroRecorder::updateFilter()
{
    const bool wanted = m_recording || m_playing;
    if (wanted == m_filterInstalled || !qApp)
        return;
    if (wanted)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_filterInstalled = wanted;
}

void TMacroRecorder::StartRecording()
{
    if (m_recording || m_playing)
        return;
    m_recordingEvents.clear();
    m_heldKeys.clear();
    m_hasPendingOverride = false;
    m_recording = true;
    updateFilter();
    emit StartRecord();
}

void TMacroRecorder::StopRecording()
{
    if (!m_recording)
        return;
    finishRecording();
}

void TMacroRecorder::finishRecording()
{
    m_recording = false;
    updateFilter();
    m_hasPendingOverride = false;
    // Keys still down belong to whatever stopped the recording (its shortcut):
    // their presses would replay half a shortcut.
    for (int key : std::as_const(m_heldKeys)) {
        m_recordingEvents.removeIf([key](const TMacroEvent &e) {
            return e.kind == TMacroEvent::Press && e.key == key;
        });
    }
    m_heldKeys.clear();
    m_events = m_recordingEvents;
    m_recordingEvents.clear();
    emit StopRecord();
}

bool TMacroRecorder::isStopKey(const QKeyEvent *key) const
{
    const Qt::KeyboardModifiers shifts = key->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key->key() == StopKey && shifts == StopModifiers;
}

void TMacroRecorder::recordKey(const QKeyEvent *key, TMacroEvent::Kind kind)
{
    TMacroEvent e;
    e.kind = kind;
    e.key = key->key();
    e.modifiers = key->modifiers() & Qt::KeyboardModifierMask;
    e.autoRepeat = key->isAutoRepeat();
    e.text = key->text();
    if (e.key == 0 || e.key == Qt::Key_unknown)
        return;
    if (kind == TMacroEvent::Press) {
        if (!m_heldKeys.contains(e.key))
            m_heldKeys.append(e.key);
    } else {
        // A key that was already down when the recording started.
        if (!m_heldKeys.removeOne(e.key))
            return;
    }
    m_recordingEvents.append(e);
}

bool TMacroRecorder::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (m_playing) {
        // Only a key the user presses can stop a playback; the played keys
        // never hold the stop key.
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
            && isStopKey(static_cast<QKeyEvent *>(event))) {
            StopPlayback();
            return true;
        }
        return false;
    }
    if (!m_recording)
        return false;
    if (!EnableModalRecording && QApplication::activeModalWidget())
        return false;

    auto flushOverride = [this]() {
        if (!m_hasPendingOverride)
            return;
        m_hasPendingOverride = false;
        const TMacroEvent e = m_pendingOverride;
        if (!m_heldKeys.contains(e.key))
            m_heldKeys.append(e.key);
        m_recordingEvents.append(e);
    };

    switch (type) {
    case QEvent::ShortcutOverride: {
        // Every stroke is first offered to the shortcuts; a stroke that fires one
        // never arrives as a key press, so it is taken here. The query climbs the
        // widget parents with the same event, so the last copy simply wins.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isStopKey(key) || key->key() == 0 || key->key() == Qt::Key_unknown)
            return false;
        TMacroEvent e;
        e.kind = TMacroEvent::Press;
        e.key = key->key();
        e.modifiers = key->modifiers() & Qt::KeyboardModifierMask;
        e.autoRepeat = key->isAutoRepeat();
        e.text = key->text();
        if (m_hasPendingOverride && !(m_pendingOverride == e))
            flushOverride();
        m_pendingOverride = e;
        m_hasPendingOverride = true;
        return false;
    }
    case QEvent::Shortcut:
        // The pending stroke fired a shortcut: record it before the command runs,
        // so that keys typed in a dialog it opens come after it.
        flushOverride();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key event reaches its window once and then each widget up the parent
        // chain; the window's copy is the one stroke.
        if (!watched->isWindowType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (type == QEvent::KeyPress && isStopKey(key)) {
            m_hasPendingOverride = false;
            finishRecording();
            return true;
        }
        if (type == QEvent::KeyPress && m_hasPendingOverride && m_pendingOverride.key == key->key()
            && m_pendingOverride.modifiers == (key->modifiers() & Qt::KeyboardModifierMask)) {
            m_hasPendingOverride = false;
        } else {
            flushOverride();
        }
        recordKey(key, type == QEvent::KeyPress ? TMacroEvent::Press : TMacroEvent::Release);
        return false;
    }
    case QEvent::InputMethod: {
        if (watched != QGuiApplication::focusObject())
            return false;
        auto *im = static_cast<QInputMethodEvent *>(event);
        if (im->commitString().isEmpty())
            return false;
        flushOverride();
        TMacroEvent e;
        e.kind = TMacroEvent::Text;
        e.text = im->commitString();
        m_recordingEvents.append(e);
        return false;
    }
    default:
        return false;
    }
}

void TMacroRecorder::Play()
{
    if (m_playing || m_recording)
        return;
    m_playing = true;
    m_cancelled = false;
    m_playIndex = 0;
    ++m_playGeneration;
    m_nextDeferred = false;
    m_targetWait.invalidate();
    m_lastTarget.clear();
    updateFilter();
    emit StartPlayBack();
    scheduleNext();
}

void TMacroRecorder::StopPlayback()
{
    finishPlayback(true);
}

void TMacroRecorder::finishPlayback(bool cancelled)
{
    if (!m_playing)
        return;
    m_cancelled = cancelled;
    m_playing = false;
    ++m_playGeneration;
    updateFilter();
    emit StopPlayBack();
}

void TMacroRecorder::scheduleNext()
{
    const quint64 generation = m_playGeneration;
    QTimer::singleShot(0, this, [this, generation]() {
        if (m_playing && generation == m_playGeneration)
            playNext();
    });
}

void TMacroRecorder::playNext()
{
    // Sending a key pumps events. Inside that pump the next event waits until
    // the send returns, unless the key opened a modal dialog: then it is the
    // dialog's loop that turns, and the macro goes on in the dialog.
    if (m_sendDepth > 0 && QApplication::activeModalWidget() == m_modalAtSend) {
        m_nextDeferred = true;
        return;
    }
    if (m_playIndex >= m_events.size()) {
        finishPlayback(false);
        return;
    }
    // Between two windows no window takes a key, and a key sent then is lost:
    // the macro waits until the focus has arrived, or gives up waiting.
    const bool key = m_events.at(m_playIndex).kind != TMacroEvent::Text;
    if ((key ? keyTarget() == nullptr : QGuiApplication::focusObject() == nullptr)
        && (!m_targetWait.isValid() || m_targetWait.elapsed() < kTargetWaitMs)) {
        if (!m_targetWait.isValid())
            m_targetWait.start();
        const quint64 generation = m_playGeneration;
        QTimer::singleShot(kTargetPollMs, this, [this, generation]() {
            if (m_playing && generation == m_playGeneration)
                playNext();
        });
        return;
    }
    m_targetWait.invalidate();
    const TMacroEvent e = m_events.at(m_playIndex++);
    scheduleNext();
    QWidget *const outerModal = m_modalAtSend;
    m_modalAtSend = QApplication::activeModalWidget();
    ++m_sendDepth;
    sendEvent(e);
    --m_sendDepth;
    m_modalAtSend = outerModal;
    if (m_nextDeferred) {
        m_nextDeferred = false;
        if (m_playing)
            scheduleNext();
    }
}

void TMacroRecorder::sendEvent(const TMacroEvent &e)
{
    if (e.kind == TMacroEvent::Text) {
        if (QObject *target = QGuiApplication::focusObject()) {
            QInputMethodEvent im;
            im.setCommitString(e.text);
            QCoreApplication::sendEvent(target, &im);
        }
        return;
    }
    QWindow *window = keyTarget();
    // Waited long enough: the window the macro typed in last, while it is shown.
    if (!window && m_lastTarget && m_lastTarget->isVisible())
        window = m_lastTarget;
    if (!window)
        return;
    m_lastTarget = window;
    // The single-event form keeps autorepeat and sends no extra modifier keys:
    // those are events of the macro already.
    QTest::simulateEvent(window, e.kind == TMacroEvent::Press, e.key, e.modifiers, e.text,
                         e.autoRepeat);
}

QWindow *TMacroRecorder::keyTarget() const
{
    // A modal dialog takes the keys as soon as it shows, even before the window
    // system has given it the focus.
    if (QWidget *modal = QApplication::activeModalWidget())
        if (QWindow *window = modal->window()->windowHandle(); window && window->isVisible())
            return window;
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        if (QWidget *active = QApplication::activeWindow())
            window = active->windowHandle();
    // A window that is hidden or going keeps the focus until the window system moves it.
    return window && window->isVisible() ? window : nullptr;
}

void TMacroRecorder::LoadFromFile(const QString &fileName)
{
    const TWholeFile file = ReadWholeFile(fileName, kOwnFileReadLimit);
    if (!file.ok())
        throw EMacroFile(file.Error.toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.Bytes);
    if (decoder.hasError())
        throw EMacroFile(notAMacro(fileName).toStdString());
    m_events = MacroFromText(text, fileName);
}

void TMacroRecorder::SaveToFile(const QString &fileName) const
{
    const QByteArray bytes = MacroToText(m_events).toUtf8();
    TReplaceFailure failure;
    if (!ReplaceFileBytes(fileName, bytes, failure)) {
        const QString message = WithWriteFailureCause(
            QStringLiteral("The macro could not be saved to %1").arg(fileName), failure.Cause());
        throw EMacroFile(message.toStdString());
    }
}

} // namespace orv
