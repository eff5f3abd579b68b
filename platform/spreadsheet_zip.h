// The workbook's zip archive for the spreadsheet link: its entries read as XML
// streams, decompressed as the parser asks for more, so no entry is held whole.
#pragma once

#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

struct zip;
struct zip_file;

namespace orv {

class TZipArchive {
public:
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    // Null, with the reason, when the file is not a readable zip archive.
    static std::unique_ptr<TZipArchive> Open(const QString &fileName, QString &error);

    // Entry names as the formats write them; a second look ignores letter case.
    bool Has(const QString &name) const;
    // At most maxBytes of an entry, for the small ones (a format's mime type).
    bool ReadSmall(const QString &name, qsizetype maxBytes, QByteArray &bytes, QString &error) const;

    zip *Handle() const { return FZip; }
    qint64 Locate(const QString &name) const;

private:
    explicit TZipArchive(zip *z) : FZip(z) {}
    zip *FZip;
};

// One entry's bytes, decompressed a block at a time as they are read.
//
// The XML reader gathers a text whole before it hands it over, so a run of
// characters between two markup brackets is held here until it closes. A run of
// more than maxRun characters ends the entry there (StoppedAtCut), so that it is
// refused without inflating the rest; with skipCuts it is dropped instead, up to
// the next bracket, and the rest of the entry still reads. TakeCut says a run
// went either way.
class TZipEntryDevice final : public QIODevice {
public:
    ~TZipEntryDevice() override;
    bool OpenEntry(const TZipArchive &archive, const QString &name, qint64 maxRun, bool skipCuts = false);
    bool StoppedAtCut() const { return FStopped; }
    // Why OpenEntry or a read failed; empty when neither did.
    const QString &Failure() const { return FFailure; }
    bool isSequential() const override { return true; }
    // True once after a run was dropped.
    bool TakeCut()
    {
        const bool cut = FCut;
        FCut = false;
        return cut;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void closeEntry();
    // Inflates one block into the held bytes; false at the entry's end or on a failure.
    bool inflateBlock();
    zip_file *FFile = nullptr;
    QString FName, FFailure;
    qint64 FMaxRun = 0;
    QByteArray FHeld;        // inflated bytes not yet handed over, from FFront
    qsizetype FFront = 0;
    qsizetype FReady = 0;    // FHeld up to here ends at a bracket or the entry's end
    qint64 FRunChars = 0;    // characters after the last bracket
    bool FDropping = false;  // skipping a run too long to hand over
    bool FSkipCuts = false;
    bool FStopped = false;
    bool FCut = false;
    bool FEnded = false;
};

// An entry parsed as XML as it is decompressed.
class TXmlEntry {
public:
    // False, with the reason, when the entry is missing or cannot be read.
    // skipCuts: a text past MaxCellText is dropped rather than ending the entry.
    bool Open(const TZipArchive &archive, const QString &name, QString &error, bool skipCuts = false);
    bool StoppedAtCut() const { return FDevice.StoppedAtCut(); }
    QXmlStreamReader &Xml() { return FXml; }
    const QString &Name() const { return FName; }
    // The reason the stream stopped early: a damaged entry or bad XML.
    QString Failure() const;
    bool Failed() const { return FXml.hasError() || !FDevice.Failure().isEmpty(); }
    // A text longer than MaxCellText was dropped since the last call.
    bool TakeCut() { return FDevice.TakeCut(); }

private:
    TZipEntryDevice FDevice;
    QXmlStreamReader FXml;
    QString FName;
};

} // namespace orv
