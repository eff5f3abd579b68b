// The bridge to an outside style-sheet editor. None exists on this platform: the
// loader finds no library, the bridge reports itself absent, and style sheets
// open in a tab like other text.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orv {

// The five calls of the editor's hook library. Texts are NUL-terminated UTF-8;
// a size is the buffer's size in bytes, in and out.
struct TTopStyleEntryPoints {
    int (*IsTSLiteInstalled)() = nullptr;
    int (*GetTSLiteVersion)(char *buffer, int *size) = nullptr;
    int (*EditStyleAttribute)(char *buffer, int *size, void *parent, const char *appName) = nullptr;
    int (*EditStyleBlock)(char *buffer, int *size, void *parent, const char *appName) = nullptr;
    void (*EditStyleSheet)(const char *fileName, const char *second) = nullptr;
};

// Finds and loads the hook library; nullopt when there is none or it lacks a call.
using TTopStyleLoader = std::function<std::optional<TTopStyleEntryPoints>()>;

// Buffer sizes of the two edit calls, the terminating NUL included.
inline constexpr int kStyleAttributeBuffer = 2048;
inline constexpr int kStyleBlockBuffer = 65536;

// The library once loaded; a failed load is final for the run.
bool LoadTopStyle();
// Frees the library and forgets a failure and the caller's name.
void UnloadTopStyle();
bool IsTopStyleLiteInstalled();
QString GetTopStyleLiteVersion();
// True when the outside editor is installed in a usable version; remembers the caller's name.
bool TopStyleAvailable(const QString &programName);
// The text is changed only when the user accepted the edit; a text over the
// call's buffer is refused unchanged.
bool TopStyleEditAttribute(QString &text, void *parentWindow);
bool TopStyleEditBlock(QString &text, void *parentWindow);
// Hands the sheet to the outside editor when the library is loaded.
void TopStyleEditSheet(const QString &fileName, const QString &second);

// Versions that cannot edit for us: empty, "1.5.0.0" and every "1.0...".
bool TopStyleVersionUsable(const QString &version);

// Whether style sheets go to the outside editor ([General] TopStyleSupport).
// Nothing can take them here, so it reads as off for every caller: ".css" opens
// in a tab and the file scans keep "*.css;".
bool TopStyleSupport();
// A scan's mask list as the setting leaves it: without "*.css;" only when style
// sheets go to the outside editor.
QString StyleSheetScanMasks(const QString &masks);

// The loader the bridge uses from now on (tests); empty: the platform's, which finds none.
void SetTopStyleLoader(TTopStyleLoader loader);

} // namespace orv
