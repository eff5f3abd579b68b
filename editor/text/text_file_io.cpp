#include "editor/text/text_file_io.h"

#include "editor/text/edit_core.h"
#include "editor/text/edit_streams.h"
#include "editor/text/editor_strings.h"
#include "editor/text/text_loader.h"
#include "editor/text/text_routines.h"
#include "platform/memory_info.h"
#include "platform/delphi_format.h"
#include "platform/file_replacement.h"
#include "platform/whole_file.h"
#include "platform/write_failure.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// Holds the update lock for a write pass, released on every way out.
class TUpdateLockScope {
public:
    explicit TUpdateLockScope(TSyntaxEditorCore &core) : FCore(core) { FCore.SetUpdateLock(true); }
    ~TUpdateLockScope() { FCore.SetUpdateLock(false); }
    TUpdateLockScope(const TUpdateLockScope &) = delete;
    TUpdateLockScope &operator=(const TUpdateLockScope &) = delete;

private:
    TSyntaxEditorCore &FCore;
};

// Writes until everything went out or the device takes no more; returns the bytes written.
// On a short write, *error holds the errno the refused write left.
qint64 WriteAll(QIODevice &device, const char *data, qint64 size, int *error = nullptr)
{
    qint64 done = 0;
    while (done < size) {
        errno = 0;
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0) {
            if (error)
                *error = errno;
            break;
        }
        done += n;
    }
    return done;
}

// Encoded bytes go out in chunks of this size: large enough that a write costs
// little per byte, small enough that the buffer stays in the cache and a save
// needs no copy of the whole text.
constexpr qsizetype kChunkBytes = qsizetype(1) << 20;
// Rows lying side by side in the store are encoded as one piece up to this length.
constexpr qsizetype kPieceChars = 16384;
static_assert(MaxRowLength <= kPieceChars);
static_assert(orv::PieceEncoder::MaxBytes(kPieceChars) <= kChunkBytes);

// A text replaced by a load gives its memory back to the system from this size on.
constexpr qint64 kReleaseAfterChars = qint64(4) << 20;

bool IsRichFormat(int format)
{
    return format & (2 | 4);
}

// Puts the device back at start and cuts off what a failed pass left after it,
// so the next pass does not append a second copy.
bool Rewind(QIODevice &device, qint64 start)
{
    if (device.isSequential() || !device.seek(start))
        return false;
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        return file->resize(start);
    if (auto *buffer = qobject_cast<QBuffer *>(&device)) {
        buffer->buffer().truncate(start);
        return buffer->seek(start);
    }
    return device.size() <= start;
}

} // namespace

EUnencodableText::EUnencodableText(orv::TextEncoding encoding, QList<qsizetype> offsets)
    : EFileSaveError(orv::Format(QStringLiteral("The text holds characters that %s cannot hold"),
                                 {orv::EncodingName(encoding)})),
      Encoding(encoding), Offsets(std::move(offsets))
{
}

TLineEnds TLineEndCount::Kind() const
{
    const int kinds = (CRLF > 0) + (LF > 0) + (CR > 0) + (LFCR > 0);
    if (kinds == 0)
        return TLineEnds::None;
    if (kinds > 1)
        return TLineEnds::Mixed;
    return CRLF ? TLineEnds::CRLF : LF ? TLineEnds::LF : CR ? TLineEnds::CR : TLineEnds::LFCR;
}

TLineEnds TLineEndCount::Dominant() const
{
    if (CRLF + LFCR + LF + CR == 0)
        return TLineEnds::None;
    const qsizetype most = std::max({CRLF, LF, CR, LFCR});
    return CRLF == most ? TLineEnds::CRLF : LF == most ? TLineEnds::LF : CR == most ? TLineEnds::CR : TLineEnds::LFCR;
}

TLineEndCount CountLineEnds(QStringView text)
{
    TLineEndCount count;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != CR && c != LF)
            continue;
        if (i + 1 < n && IsLineEndPair(c, text[i + 1].unicode())) {
            ++(c == CR ? count.CRLF : count.LFCR);
            ++i;
        } else {
            ++(c == CR ? count.CR : count.LF);
        }
    }
    return count;
}

void TTextFileIO::ApplyLineEnds(TLineEnds lineEnds)
{
    LoadedLineEnds = lineEnds;
    if (SaveFormat == sfRTF || SaveFormat == sfHTML)
        return;
    LfCr = lineEnds == TLineEnds::LFCR;
    switch (lineEnds) {
    case TLineEnds::CRLF:
    case TLineEnds::LFCR:
        SaveFormat = sfTEXT;
        FCore.Store().SelLineStyle = lsCRLF;
        break;
    case TLineEnds::LF:
        SaveFormat = sfUNIX;
        break;
    case TLineEnds::CR:
        SaveFormat = sfTEXT;
        FCore.Store().SelLineStyle = lsLF;
        break;
    case TLineEnds::None:
        // Nothing to follow: line ends typed into it are written the Linux way.
        SaveFormat = sfUNIX;
        break;
    case TLineEnds::Mixed:
        break;
    }
}

void OpenForLoading(QFile &file, const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        throw EFOpenError(orv::Format(QString::fromLatin1(SFileOpenForReading), {fileName}),
                          fileName);
    if (QFileInfo(fileName).isDir())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". Is a directory").arg(fileName), fileName);
    // A pipe or a device would never end, also one put in the file's place after a
    // look; a file past the limit is no document. Read in large pieces of its own:
    // the device's buffer would only copy them.
    const QString problem = orv::OpenRegularFile(fileName, orv::kDocumentReadLimit, file, QIODevice::Unbuffered);
    if (!problem.isEmpty())
        throw EFOpenError(problem, fileName);
}

void TTextFileIO::LoadFromFile(const QString &fileName)
{
    QFile file;
    OpenForLoading(file, fileName);
    LoadFromStream(file);
    FCore.UndoBracket(ubEmptyLog);
    if (TitleAsFilename)
        TitleFileName = fileName;
}

void TTextFileIO::LoadFromStream(QIODevice &device)
{
    // The new rows are built aside while the device is read, so a failing
    // device leaves the text as it was.
    TTextLoader loader(FCore.Store().NewRowFlags());
    const TTextFormat format = ReadText(device, loader);
    Encoding = format.Encoding;
    Bom = format.Bom;
    const TLineEndCount ends = loader.LineEnds();
    const TLineEnds kind = ends.Kind();
    ApplyLineEnds(kind == TLineEnds::Mixed ? ends.Dominant() : kind);
    LoadedLineEnds = kind;
    PutLoadedText(loader);
}

void TTextFileIO::LoadText(QStringView text)
{
    TTextLoader loader(FCore.Store().NewRowFlags());
    loader.Add(text);
    loader.Finish();
    PutLoadedText(loader);
}

void TTextFileIO::PutLoadedText(TTextLoader &loader)
{
    FCore.UndoBracket(ubEmptyLog);
    const bool painting = FCore.Painting();
    if (painting) {
        if (FLines)
            FLines->BeginUpdate();
        else
            FCore.SetPainting(false);
    }
    FCore.SetSelection(-1, 0, true);
    FCore.AppendMode = true;
    const qint64 oldChars = FCore.Store().CharCount();
    try {
        FCore.LoadRows(loader.Rows(), loader.Pieces());
    } catch (...) {
        FCore.AppendMode = false;
        if (painting) {
            if (FLines)
                FLines->EndUpdate();
            else
                FCore.SetPainting(true);
        }
        throw;
    }
    FCore.AppendMode = false;
    // The old text goes now, before the scan gives the new one its styles. A
    // large one's memory goes back to the system; after a small one that would
    // only cost the next load its page faults.
    loader.Reset();
    if (oldChars > kReleaseAfterChars)
        orv::ReleaseFreeMemory();
    TTextStore &store = FCore.Store();
    // Built rows have no styles and await the scan; rows a re-wrap cut may not.
    if (store.RowCount() > 0) {
        std::vector<int> stale;
        auto walker = store.WalkRows(0);
        do {
            if (walker.Styled() || !(walker.Flags() & rfRescan))
                stale.push_back(walker.Row());
        } while (walker.Next());
        for (const int row : stale) {
            store.DropRowStyles(row);
            store.SetRowFlags(row, store.RowFlags(row) | rfRescan);
        }
    }
    FCore.RescanStart.Row = 0;
    FCore.ChangeFlags |= cfText;
    if (OnSettingsChanged)
        OnSettingsChanged();
    FCore.SetSelection(0, 0, true);
    FCore.SetBeyondEnd(false, 0);
    FCore.Hooks().ScrollCaretIntoView(0);
    if (painting) {
        if (FLines) {
            FLines->EndUpdate();
        } else {
            FCore.SetPainting(true);
            FCore.Changed();
        }
    }
    FCore.UndoBracket(ubEmptyLog);
    FCore.Hooks().UpdateScrollBars();
}

int TTextFileIO::WriterFormat() const
{
    switch (SaveFormat) {
    case sfRTF: return 2;
    case sfHTML: return 4;
    case sfUNIX: return wfLF;
    case sfTEXT: break;
    }
    if (LfCr)
        return wfLFCR;
    return FCore.Store().SelLineStyle == lsCRLF ? wfCRLF : wfStored;
}

QList<qsizetype> TTextFileIO::EncodeStoredText(
    int format, const std::function<void(const char *, qsizetype)> &sink)
{
    const orv::CrForm cr = format & wfLF      ? orv::CrForm::Lf
                           : format & wfCRLF ? orv::CrForm::CrLf
                           : format & wfLFCR ? orv::CrForm::LfCr
                                             : orv::CrForm::Keep;
    orv::PieceEncoder encoder(Encoding, Bom, cr);
    const std::unique_ptr<char[]> chunk(new char[size_t(kChunkBytes)]);
    char *const begin = chunk.get();
    char *const end = begin + kChunkBytes;
    char *out = begin;
    auto flush = [&] {
        // Bytes with a character left out are of no use to anyone.
        if (out != begin && encoder.ok())
            sink(begin, out - begin);
        out = begin;
    };
    const char16_t *piece = nullptr;
    qsizetype pieceSize = 0;
    auto encodePiece = [&] {
        if (end - out < orv::PieceEncoder::MaxBytes(pieceSize))
            flush();
        out = encoder.Add(QStringView(piece, pieceSize), out);
        pieceSize = 0;
    };

    // The text is the selection of everything, taken under the update lock as
    // every text leaving the control is.
    TUpdateLockScope lock(FCore);
    const qint64 anchor = FCore.SelAnchor();
    const qint64 caret = FCore.SelCaret();
    const bool beyond = FCore.BeyondEnd();
    const int column = FCore.CaretColumn();
    FCore.SetSelection(-1, 0, true);
    auto restore = [&] {
        FCore.SetSelection(anchor, caret);
        if (beyond)
            FCore.SetBeyondEnd(true, column);
    };
    try {
        const TTextStore &store = FCore.Store();
        store.Rows().ForEachRow(0, store.RowCount(), [&](int, const TRowRecord &, QStringView row) {
            const char16_t *text = row.utf16();
            if (pieceSize > 0
                && (text != piece + pieceSize || pieceSize + row.size() > kPieceChars))
                encodePiece();
            if (pieceSize == 0)
                piece = text;
            pieceSize += row.size();
        });
        if (pieceSize > 0)
            encodePiece();
        if (end - out < orv::PieceEncoder::MaxBytes(0))
            flush();
        out = encoder.Finish(out);
        flush();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return encoder.Unencodable();
}

QByteArray TTextFileIO::SaveBytes()
{
    const int format = WriterFormat();
    if (IsRichFormat(format)) {
        if (!RichWriter)
            throw EFileSaveError(QStringLiteral("This save format is not available"));
        return RichWriter(format);
    }
    const TTextStore &store = FCore.Store();
    const qint64 units = store.CharCount() + (format & (wfCRLF | wfLFCR) ? store.LineEndCount() : 0);
    const bool wide = Encoding == orv::TextEncoding::Utf16LE || Encoding == orv::TextEncoding::Utf16BE;
    QByteArray bytes;
    bytes.reserve(wide ? 2 * units + 2 : units + 3);
    const QList<qsizetype> unencodable = EncodeStoredText(
        format, [&](const char *data, qsizetype size) { bytes.append(data, size); });
    if (!unencodable.isEmpty())
        throw EUnencodableText(Encoding, unencodable);
    return bytes;
}

void TTextFileIO::Saved(const QString &fileName)
{
    // Only a save that wrote everything ends the document's modified state.
    FCore.UndoBracket(ubEmptyLog);
    if (TitleAsFilename && !fileName.isEmpty())
        TitleFileName = fileName;
}

void TTextFileIO::SaveToStream(QIODevice *device)
{
    if (!device)
        throw EFileSaveError(QString::fromLatin1(SBadStream));
    const QByteArray bytes = SaveBytes();
    const qint64 start = device->pos();
    for (int retry = 0;; ++retry) {
        int error = 0;
        if (WriteAll(*device, bytes.constData(), bytes.size(), &error) == bytes.size())
            break;
        // Cut off the partial copy also when giving up, so the stream does not
        // keep a text that looks whole to a reader.
        if (!Rewind(*device, start) || retry == 3)
            throw EFileSaveError(orv::WithWriteFailureCause(QString::fromLatin1(SCouldNotSave),
                                                            orv::WriteFailureCause(error)));
    }
    Saved(QString());
}

namespace {

// A save's write through the platform's replacement; a failure is raised at
// Commit as the save's own error.
class TSaveWrite {
public:
    explicit TSaveWrite(const QString &fileName) : FFileName(fileName), FFile(fileName) {}
    void Write(const char *data, qsizetype size) { FFile.Write(data, size); }
    void Cancel() { FFile.Cancel(); }
    void Commit()
    {
        if (FFile.Commit())
            return;
        const orv::TReplaceFailure &failure = FFile.Failure();
        EFileSaveError error(!failure.Created && failure.KeptIn.isEmpty()
                                 ? QStringLiteral("Cannot create file \"%1\". %2").arg(FFileName, failure.SystemText)
                                 : orv::WithWriteFailureCause(QString::fromLatin1(SCouldNotSave), failure.Cause()));
        error.Cause = failure.Cause();
        throw error;
    }

private:
    QString FFileName;
    orv::TFileReplacement FFile;
};

} // namespace

void WriteBytesOver(const QString &fileName, const QByteArray &bytes)
{
    TSaveWrite file(fileName);
    file.Write(bytes.constData(), bytes.size());
    file.Commit();
}

QList<qsizetype> TTextFileIO::WriteFile(const QString &fileName, int format)
{
    if (IsRichFormat(format)) {
        WriteBytesOver(fileName, SaveBytes());
        return {};
    }
    // The text is encoded to its end also after a failed write, so that a
    // character the encoding cannot hold is reported first, as before any byte
    // is written.
    TSaveWrite file(fileName);
    const QList<qsizetype> unencodable =
        EncodeStoredText(format, [&](const char *data, qsizetype size) { file.Write(data, size); });
    if (!unencodable.isEmpty()) {
        file.Cancel();
        return unencodable;
    }
    file.Commit();
    return {};
}

void TTextFileIO::SaveToFile(const QString &fileName)
{
    const QList<qsizetype> unencodable = WriteFile(fileName, WriterFormat());
    if (!unencodable.isEmpty())
        throw EUnencodableText(Encoding, unencodable);
    Saved(fileName);
}

void TTextFileIO::SaveCopyToFile(const QString &fileName)
{
    if (WriteFile(fileName, wfCRLF).isEmpty())
        return;
    // A copy for reading elsewhere: better in UTF-8 than not at all.
    const orv::TextEncoding encoding = Encoding;
    const bool bom = Bom;
    Encoding = orv::TextEncoding::Utf8;
    Bom = false;
    try {
        WriteFile(fileName, wfCRLF);
    } catch (...) {
        Encoding = encoding;
        Bom = bom;
        throw;
    }
    Encoding = encoding;
    Bom = bom;
}
