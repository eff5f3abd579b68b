// Brings a whole text in from a file, a device or a string, into rows built
// aside: the bytes are read and decoded in pieces, the characters cut into the
// pieces the insertion path cuts, normalised and split into rows and blocks
// straight away, and the line ends counted. Nothing of the control is touched
// until the caller swaps the rows in, so a load that fails leaves the text as it
// was. A reader that only reads the text takes it flat instead, decoded the same way.
#pragma once

#include "editor/text/block_arena.h"
#include "editor/text/text_file_io.h"
#include "editor/text/text_store.h"
#include "platform/text_codec.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class QIODevice;

// A file is read this many bytes at a time.
constexpr qsizetype kLoadReadBytes = qsizetype(1) << 20;

// Frees the loader's buffer of waiting characters. A large one is mapped on its
// own, so that freeing it gives its pages back rather than leaving them in the
// heap beside the text.
struct TPendingFree {
    size_t MappedBytes = 0;
    void operator()(char16_t *p) const;
};

class TTextLoader {
public:
    // A text of this many characters takes its further blocks from arenas.
    static constexpr qint64 kArenaAfterChars = qint64(1) << 20;

    // Every row built gets rowFlags, and the TAB flag where it holds one.
    explicit TTextLoader(quint16 rowFlags);
    ~TTextLoader();
    TTextLoader(const TTextLoader &) = delete;
    TTextLoader &operator=(const TTextLoader &) = delete;

    // Characters in: Room gives space for n more, Commit takes the first
    // written of them.
    char16_t *Room(qsizetype n);
    void Commit(qsizetype written);
    void Add(QStringView text);
    // The text has ended: the last piece and row go in.
    void Finish();
    // Drops everything loaded so far, as before the first character.
    void Reset();

    TBuiltRows &Rows() { return *FBuilt; }
    // The normalised length of each piece, in order: the insertion path reports
    // one change for each.
    const std::vector<qint32> &Pieces() const { return FPieces; }
    // The line ends of the characters as they came in.
    const TLineEndCount &LineEnds() const { return FLineEnds; }

private:
    void PutPiece(const char16_t *text, qsizetype count);
    void CloseRow(bool endsInCR);
    void EmitBlock();

    quint16 FRowFlags;
    std::unique_ptr<TBuiltRows> FBuilt;
    // Open from the block that takes the text past kArenaAfterChars to the end.
    std::unique_ptr<TBlockArenas> FArenas;
    std::vector<qint32> FPieces;
    TLineEndCount FLineEnds;

    // Characters waiting to be cut into pieces.
    std::unique_ptr<char16_t[], TPendingFree> FPending;
    qsizetype FPendingCapacity = 0;
    qsizetype FPendingCount = 0;

    // The block being filled: its finished rows, then the row still open.
    std::unique_ptr<char16_t[]> FBlockText;
    std::vector<TRowRecord> FBlockRows;
    int FBlockChars = 0;
    int FOpenLength = 0;
    bool FOpenTab = false;
    bool FPreviousEndsInCR = true;
};

// The encoding a text was read in.
struct TTextFormat {
    orv::TextEncoding Encoding = orv::TextEncoding::Utf8;
    bool Bom = false;
};

// Reads the device from its position to its end into the loader and returns the
// encoding found for the whole text: a BOM selects UTF-8 or UTF-16, else valid
// UTF-8 is UTF-8, else Windows-1252 (the loader starts again at the first
// invalid sequence). A file that gives fewer bytes than it had at the start, or
// fails to read, raises EFOpenError; a text that needs more memory than the
// system has available is refused the same way before it is read.
TTextFormat ReadText(QIODevice &device, TTextLoader &loader);

// A text read whole in the stored form, each line end one CR, as a load would
// leave it in the rows. Its memory is kept from one read to the next, so that
// reading many files does not allocate for each.
class TStoredText {
public:
    QStringView View() const { return QStringView(FChars.get(), FLength); }
    qsizetype Capacity() const { return FCapacity; }
    // Gives the memory back.
    void Release();

private:
    friend class TStoredTextLoader;
    friend TTextFormat ReadStoredText(QIODevice &device, TStoredText &text);
    // Room for n characters from the start, keeping those there.
    char16_t *Room(qsizetype n);

    std::unique_ptr<char16_t[]> FChars;
    qsizetype FCapacity = 0;
    qsizetype FLength = 0;
};

// Reads as ReadText does, with the same choice of encoding and the same
// failures, into text instead of rows; text is empty after a failure.
TTextFormat ReadStoredText(QIODevice &device, TStoredText &text);

// Where the text of a file's bytes, held whole, starts when ReadStoredText would
// read them as UTF-8: past the BOM when there is one; -1 when it would read them
// in another encoding. Unchecked, the bytes are taken to be valid UTF-8 (or, what
// gives the same ASCII characters at the same bytes, Windows-1252): -1 only for UTF-16.
qsizetype StoredUtf8Start(const char *bytes, qsizetype size, bool checked = true);
