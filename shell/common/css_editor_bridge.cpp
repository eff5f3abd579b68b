// The bridge to an outside style-sheet editor, absent on this platform.
#include "shell/common/css_editor_bridge.h"

#include <QByteArray>

#include <cstring>
#include <vector>

namespace orv {

namespace {

// Connects the program to an outside style-sheet editor through a table of function pointers. All
// functions share one state: LoadTopStyle fills it from the set loader or the platform's own, and
// the edit functions use it without loading anything themselves. TopStyleAvailable therefore has
// to succeed first, as it loads the table, checks the version and stores the program name that the
// buffer edits pass on. UnloadTopStyle clears everything but the loader.
struct TBridgeState {
    std::optional<TTopStyleEntryPoints> Library;
    bool Failed = false;
    QByteArray AppName;
    TTopStyleLoader Loader;
};

TBridgeState &state()
{
    static TBridgeState s;
    return s;
}

// No hook library exists on this platform.
std::optional<TTopStyleEntryPoints> platformLoader()
{
    return std::nullopt;
}

// A table lacking one of the five functions is refused as a whole, so the callers need not test
// each pointer.
bool complete(const TTopStyleEntryPoints &e)
{
    return e.IsTSLiteInstalled && e.GetTSLiteVersion && e.EditStyleAttribute && e.EditStyleBlock
           && e.EditStyleSheet;
}

using TEditCall = int (*)(char *, int *, void *, const char *);

// The member pointer selects which function of the table runs. On every false return text is
// unchanged.
bool editInBuffer(QString &text, void *parentWindow, int bufferSize, TEditCall TTopStyleEntryPoints::*call)
{
    TBridgeState &s = state();
    if (!s.Library)
        return false;
    // The size is checked in UTF-8 bytes, not characters: a buffer of 10 takes at most 9 bytes.
    const QByteArray bytes = text.toUtf8();
    // The NUL must fit too; a longer text is refused rather than cut.
    if (bytes.size() >= bufferSize)
        return false;
    std::vector<char> buffer(size_t(bufferSize), '\0');
    std::memcpy(buffer.data(), bytes.constData(), size_t(bytes.size()));
    int size = bufferSize;
    if (((*s.Library).*call)(buffer.data(), &size, parentWindow, s.AppName.constData()) == 0)
        return false;
    // The size handed back is not used; the text ends at the first NUL. Setting the last byte
    // guarantees one even when the call filled the whole buffer.
    buffer.back() = '\0';
    text = QString::fromUtf8(buffer.data());
    return true;
}

} // namespace

// Either outcome is remembered, so the loader is not asked again until UnloadTopStyle resets the
// state.
bool LoadTopStyle()
{
    TBridgeState &s = state();
    if (s.Failed)
        return false;
    if (s.Library)
        return true;
    std::optional<TTopStyleEntryPoints> loaded = s.Loader ? s.Loader() : platformLoader();
    if (!loaded || !complete(*loaded)) {
        s.Failed = true;
        return false;
    }
    s.Library = loaded;
    return true;
}

void UnloadTopStyle()
{
    TBridgeState &s = state();
    s.Library.reset();
    s.Failed = false;
    s.AppName.clear();
}

bool IsTopStyleLiteInstalled()
{
    return LoadTopStyle() && state().Library->IsTSLiteInstalled() != 0;
}

QString GetTopStyleLiteVersion()
{
    if (!LoadTopStyle())
        return QString();
    // Holds up to 19 bytes of version text, with the last byte kept for the NUL.
    char buffer[20] = {};
    int size = int(sizeof buffer);
    if (state().Library->GetTSLiteVersion(buffer, &size) == 0)
        return QString();
    buffer[sizeof buffer - 1] = '\0';
    return QString::fromUtf8(buffer);
}

bool TopStyleVersionUsable(const QString &version)
{
    return !version.isEmpty() && version != QLatin1String("1.5.0.0") && !version.startsWith(QLatin1String("1.0"));
}

bool TopStyleAvailable(const QString &programName)
{
    if (state().Failed || !IsTopStyleLiteInstalled() || !TopStyleVersionUsable(GetTopStyleLiteVersion()))
        return false;
    state().AppName = programName.toUtf8();
    return true;
}

bool TopStyleEditAttribute(QString &text, void *parentWindow)
{
    return editInBuffer(text, parentWindow, kStyleAttributeBuffer, &TTopStyleEntryPoints::EditStyleAttribute);
}

bool TopStyleEditBlock(QString &text, void *parentWindow)
{
    return editInBuffer(text, parentWindow, kStyleBlockBuffer, &TTopStyleEntryPoints::EditStyleBlock);
}

// The UTF-8 copies live until the call returns. Without a loaded table nothing happens, and the
// caller is not told.
void TopStyleEditSheet(const QString &fileName, const QString &second)
{
    TBridgeState &s = state();
    if (s.Library)
        s.Library->EditStyleSheet(fileName.toUtf8().constData(), second.toUtf8().constData());
}

bool TopStyleSupport()
{
    return false;
}

QString StyleSheetScanMasks(const QString &masks)
{
    if (!TopStyleSupport())
        return masks;
    QString kept = masks;
    kept.replace(QLatin1String("*.css;"), QString());
    return kept;
}

void SetTopStyleLoader(TTopStyleLoader loader)
{
    // Forgets the old table and a remembered failure, so the next LoadTopStyle asks the new
    // loader. An empty loader brings back the platform's own.
    UnloadTopStyle();
    state().Loader = std::move(loader);
}

} // namespace orv
