#include "platform/spreadsheet_zip.h"

#include <QFile>

#include <zip.h>

namespace orv {

namespace {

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
    return std::unique_ptr<TZipArchive>(new TZipArchive(z));
}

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
    if (!device.OpenEntry(*this, name)) {
        error = device.Failure();
        return false;
    }
    bytes = device.read(maxBytes);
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

void TZipEntryDevice::closeEntry()
{
    if (FFile)
        zip_fclose(FFile);
    FFile = nullptr;
}

bool TZipEntryDevice::OpenEntry(const TZipArchive &archive, const QString &name)
{
    closeEntry();
    FFailure.clear();
    FName = name;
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
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 TZipEntryDevice::readData(char *data, qint64 maxSize)
{
    if (!FFile || !FFailure.isEmpty())
        return -1;
    const zip_int64_t n = zip_fread(FFile, data, zip_uint64_t(maxSize));
    if (n < 0) {
        // A damaged entry: bad compressed data, or a checksum that fails at its end.
        FFailure = QStringLiteral("The part \"%1\" is damaged: %2").arg(FName, QString::fromUtf8(zip_file_strerror(FFile)));
        return -1;
    }
    return n;
}

bool TXmlEntry::Open(const TZipArchive &archive, const QString &name, QString &error)
{
    FName = name;
    if (!FDevice.OpenEntry(archive, name)) {
        error = FDevice.Failure();
        return false;
    }
    FXml.setDevice(&FDevice);
    return true;
}

QString TXmlEntry::Failure() const
{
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
