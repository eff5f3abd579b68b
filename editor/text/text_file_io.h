// Loading and saving a control's whole text: files and byte streams go through
// the platform codec, and the encoding, BOM and line-end form found on loading
// are kept for the next save, so an unedited file is written back byte for byte
// when its line ends are all of one form.
#pragma once

#include "editor/text/syntax_editor_error.h"
#include "platform/text_codec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

class QFile;
class QIODevice;
class TCustomSyntaxEditorStrings;
class TSyntaxEditorCore;
class TTextLoader;

enum TSaveFormat : quint8 { sfTEXT = 0, sfRTF = 1, sfHTML = 2, sfUNIX = 3 };

inline const char *const SFileOpenForReading = "File '%s' cannot be opened for reading"; // 4400
inline const char *const SBadStream = "Bad TStream instance";
inline const char *const SCouldNotSave = "Could not save text to stream";

// A file could not be opened for reading; the text is unchanged.
class EFOpenError : public ESyntaxEditor {
public:
    EFOpenError(const QString &message, const QString &fileName)
        : ESyntaxEditor(message), FileName(fileName) {}
    QString FileName;
};

// A save that did not write everything; the old file is whole and the document
// still modified.
class EFileSaveError : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
    // The cause alone ("no space left on the device"), for a line of its own; may be empty.
    QString Cause;
};

// Writes bytes over the file as a save writes a text (orv::TFileReplacement:
// whole or not at all, the mode kept exactly, hard links kept); raises
// EFileSaveError with its cause and the old file whole. Touches nothing but
// the file, so any thread may call it.
void WriteBytesOver(const QString &fileName, const QByteArray &bytes);

// The text holds characters the target encoding cannot hold. Nothing was
// written; the caller may offer to save as UTF-8 instead.
class EUnencodableText : public EFileSaveError {
public:
    EUnencodableText(orv::TextEncoding encoding, QList<qsizetype> offsets);
    orv::TextEncoding Encoding;
    QList<qsizetype> Offsets; // offsets in the text as written
};

// The line ends a loaded text used.
enum class TLineEnds : quint8 { None, CRLF, LF, CR, Mixed, LFCR };

struct TLineEndCount {
    qsizetype CRLF = 0, LF = 0, CR = 0, LFCR = 0;
    TLineEnds Kind() const;
    // The form mixed line ends are saved in: the most frequent one (CR LF, then LF,
    // then CR on a tie); LF CR counts as a form of its own.
    TLineEnds Dominant() const;
};

// Counts line ends as the store joins them: CR LF and LF CR are one line end each.
TLineEndCount CountLineEnds(QStringView text);

// Opens a file for reading its text as a load does; raises EFOpenError for a
// file that is missing, a folder, a pipe or device, or past the document limit.
void OpenForLoading(QFile &file, const QString &fileName);

class TTextFileIO {
public:
    explicit TTextFileIO(TSyntaxEditorCore &core, TCustomSyntaxEditorStrings *lines = nullptr)
        : FCore(core), FLines(lines) {}

    TSaveFormat SaveFormat = sfTEXT;
    orv::TextEncoding Encoding = orv::TextEncoding::Utf8;
    bool Bom = false;
    // The line ends of the last text loaded from bytes.
    TLineEnds LoadedLineEnds = TLineEnds::None;
    // sfTEXT writes LF CR: set by loading a text whose form that is, cleared by any other load.
    bool LfCr = false;
    // With TitleAsFilename, the name of the last file loaded or saved.
    bool TitleAsFilename = false;
    QString TitleFileName;
    // Called after a load; the control rescans and repaints when it has a scheme.
    std::function<void()> OnSettingsChanged;
    // The RTF and HTML forms of the text (writer formats 2 and 4); without it
    // those formats cannot be saved.
    std::function<QByteArray(int format)> RichWriter;

    void LoadFromFile(const QString &fileName);
    // Decodes the device's bytes from its position to its end.
    void LoadFromStream(QIODevice &device);
    // Replaces the whole text with characters; encoding and line ends stay.
    void LoadText(QStringView text);

    void SaveToFile(const QString &fileName);
    void SaveToStream(QIODevice *device);
    // Writes the text with CR LF line ends, in the encoding or else in UTF-8,
    // and leaves the document's modified state and title alone.
    void SaveCopyToFile(const QString &fileName);
    // The bytes a save would write; raises EUnencodableText.
    QByteArray SaveBytes();

private:
    // wfStored, wfCRLF, wfLF or wfLFCR for the text forms; 2 and 4 for RTF and HTML.
    int WriterFormat() const;
    // Encodes the whole text in the writer format's line ends and hands the bytes
    // to sink in large chunks while every character so far could be encoded;
    // returns the offsets of those that could not.
    QList<qsizetype> EncodeStoredText(int format,
                                      const std::function<void(const char *, qsizetype)> &sink);
    // Writes the text in a writer format through a temporary file; returns the
    // offsets of the characters the encoding cannot hold, and then writes nothing.
    QList<qsizetype> WriteFile(const QString &fileName, int format);
    void ApplyLineEnds(TLineEnds lineEnds);
    // Puts a text loaded aside in place of the whole text, as a load does.
    void PutLoadedText(TTextLoader &loader);
    void Saved(const QString &fileName);

    TSyntaxEditorCore &FCore;
    TCustomSyntaxEditorStrings *FLines;
};
