/*
 * Opens a zip archive with libzip and feeds its entries to QXmlStreamReader as they inflate.
 * TXmlEntry owns a TZipEntryDevice and a parser; each parser read ends in readData, which calls
 * inflateBlock until bytes up to a bracket, or the entry's end, can be handed over. A device reads
 * through the archive's handle, so the TZipArchive has to outlive it. Failures are kept as text in
 * the device and asked for after a read comes back short.
 */
#include "platform/spreadsheet_zip.h"

#include "platform/spreadsheet_link.h"

#include <QFile>

#include <cstring>

#include <zip.h>

namespace orv {

namespace {

// zip_open gives only a code, as no archive exists to ask. The text belongs to the error object,
// so it is copied before zip_error_fini.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

TZipArchive::~TZipArchive()
{
    zip_discard(FZip);
}

std::unique_ptr<TZipArchive> TZipArchive::Open(const QString &fileName, QString &error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!z) {
        error = zipErrorText(code);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<TZipArchive>(new TZipArchive(z));
}

// The exact spelling is tried first, so it wins over an entry that differs only in case. A
// negative result means no match.
qint64 TZipArchive::Locate(const QString &name) const
{
    const QByteArray key = name.toUtf8();
    zip_int64_t index = zip_name_locate(FZip, key.constData(), 0);
    if (index < 0)
        index = zip_name_locate(FZip, key.constData(), ZIP_FL_NOCASE);
    return index;
}

bool TZipArchive::Has(const QString &name) const
{
    return Locate(name) >= 0;
}

bool TZipArchive::ReadSmall(const QString &name, qsizetype maxBytes, QByteArray &bytes, QString &error) const
{
    TZipEntryDevice device;
    if (!device.OpenEntry(*this, name, maxBytes)) {
        error = device.Failure();
        return false;
    }
    bytes = device.read(maxBytes);
    // A failed read yields an empty array, just as an empty entry does; only Failure tells them
    // apart.
    if (!device.Failure().isEmpty()) {
        error = device.Failure();
        return false;
    }
    return true;
}

TZipEntryDevice::~TZipEntryDevice()
{
    closeEntry();
}

// Resets the read state but leaves FFailure, which OpenEntry clears itself.
void TZipEntryDevice::closeEntry()
{
    if (FFile)
        zip_fclose(FFile);
    FFile = nullptr;
    FHeld.clear();
    FFront = FReady = 0;
    FRunChars = 0;
    FDropping = FCut = FEnded = FStopped = false;
}

bool TZipEntryDevice::OpenEntry(const TZipArchive &archive, const QString &name, qint64 maxRun, bool skipCuts)
{
    closeEntry();
    FFailure.clear();
    FName = name;
    FMaxRun = maxRun;
    FSkipCuts = skipCuts;
    const qint64 index = archive.Locate(name);
    if (index < 0) {
        FFailure = QStringLiteral("The part \"%1\" is missing").arg(name);
        return false;
    }
    FFile = zip_fopen_index(archive.Handle(), zip_uint64_t(index), 0);
    if (!FFile) {
        FFailure = QStringLiteral("The part \"%1\" cannot be read: %2")
                       .arg(name, QString::fromUtf8(zip_strerror(archive.Handle())));
        return false;
    }
    // Unbuffered, as FHeld already holds the inflated bytes and QIODevice would buffer them again.
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool TZipEntryDevice::inflateBlock()
{
    constexpr qsizetype block = 64 * 1024;
    // Drops consumed bytes only once they make up half of FHeld, so the bytes left are not shifted
    // for every block.
    if (FFront > 0 && FFront >= FHeld.size() / 2) {
        FHeld.remove(0, FFront);
        FReady -= FFront;
        FFront = 0;
    }
    const qsizetype at = FHeld.size();
    FHeld.resize(at + block);
    const zip_int64_t n = zip_fread(FFile, FHeld.data() + at, block);
    if (n < 0) {
        // A damaged entry: bad compressed data, or a checksum that fails at its end.
        FHeld.resize(at);
        FFailure = QStringLiteral("The part \"%1\" is damaged: %2").arg(FName, QString::fromUtf8(zip_file_strerror(FFile)));
        return false;
    }
    if (n == 0) {
        FHeld.resize(at);
        FEnded = true;
        // No bracket can follow, so the open run at the tail is released too.
        FReady = FHeld.size();
        return false;
    }
    char *p = FHeld.data() + at;
    const char *const end = p + n;
    // Kept bytes are compacted in place: out trails p once a run is dropped. With FMaxRun 3,
    // "<a>wxyz</a>" exceeds the limit at z, out returns to just after "<a>", and "<a></a>"
    // remains.
    char *out = p;
    while (p < end) {
        if (FDropping) {
            // Straight to the next bracket, which ends the dropped run.
            const char *lt = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
            // Searched only as far as the "<", so the nearer bracket wins.
            const char *gt = static_cast<const char *>(std::memchr(p, '>', size_t(lt ? lt - p : end - p)));
            const char *bracket = gt ? gt : lt;
            if (!bracket) {
                p = const_cast<char *>(end);
                break;
            }
            // Stops on the bracket, not past it, so the next pass copies it and moves FReady.
            p += bracket - p;
            FDropping = false;
            continue;
        }
        const char c = *p++;
        *out++ = c;
        if (c == '<' || c == '>') {
            FRunChars = 0;
            FReady = out - FHeld.constData();
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++FRunChars > FMaxRun) {
            // Too long to hand over: the run goes, and with it the rest of the
            // entry or only the run up to the next bracket.
            out = FHeld.data() + FReady;
            FRunChars = 0;
            FCut = true;
            if (!FSkipCuts) {
                FHeld.resize(FReady);
                FStopped = FEnded = true;
                return false;
            }
            FDropping = true;
        }
    }
    FHeld.resize(out - FHeld.constData());
    return true;
}

qint64 TZipEntryDevice::readData(char *data, qint64 maxSize)
{
    if (!FFile || !FFailure.isEmpty())
        return -1;
    // A run may span several blocks, so this goes on until something is ready. A false without a
    // failure means the end or a cut, which may still have left bytes to hand over.
    while (FReady == FFront) {
        if (FEnded)
            return 0;
        if (!inflateBlock() && !FFailure.isEmpty())
            return -1;
    }
    const qsizetype n = qsizetype(std::min<qint64>(maxSize, FReady - FFront));
    std::memcpy(data, FHeld.constData() + FFront, size_t(n));
    FFront += n;
    return n;
}

bool TXmlEntry::Open(const TZipArchive &archive, const QString &name, QString &error, bool skipCuts)
{
    FName = name;
    if (!FDevice.OpenEntry(archive, name, MaxCellText, skipCuts)) {
        error = FDevice.Failure();
        return false;
    }
    FXml.setDevice(&FDevice);
    return true;
}

QString TXmlEntry::Failure() const
{
    // The device comes first: after a failed read the parser may report just a premature end,
    // hiding the cause.
    if (!FDevice.Failure().isEmpty())
        return FDevice.Failure();
    if (FXml.hasError())
        return QStringLiteral("The part \"%1\" is not well-formed XML: %2 (line %3, column %4)")
            .arg(FName, FXml.errorString())
            .arg(FXml.lineNumber())
            .arg(FXml.columnNumber());
    return QStringLiteral("The part \"%1\" ends early").arg(FName);
}

} // namespace orv
