// Any bytes as a stored password: read as a sealed value, nothing crashes and a
// value that does not open gives "" and says so; read as a password, sealing it
// gives it back, and any change to the sealed bytes makes it fail to open.
#include "platform/secret_store.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <unistd.h>

namespace {

const QString &keyFile()
{
    static const QString name =
        QDir::tempPath() + QStringLiteral("/orv_fuzz_secret_%1/secret.key").arg(::getpid());
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool failed = false;
    const QString opened = orv::UnprotectSecret(QStringLiteral("sodium:") + QString::fromLatin1(bytes), &failed, keyFile());
    if (failed && !opened.isEmpty())
        __builtin_trap();
    const QString asStored = QString::fromLatin1(bytes);
    if (!orv::IsProtectedSecret(asStored) && orv::UnprotectSecret(asStored, &failed, keyFile()) != asStored)
        __builtin_trap();

    const QString plain = QString::fromUtf8(bytes);
    const QString sealed = orv::ProtectSecret(plain, nullptr, keyFile());
    if (plain.isEmpty() != sealed.isEmpty())
        __builtin_trap();
    if (plain.isEmpty())
        return 0;
    if (orv::UnprotectSecret(sealed, &failed, keyFile()) != plain || failed)
        __builtin_trap();
    QString changed = sealed;
    const qsizetype at = qsizetype(7 + bytes.size() % size_t(sealed.size() - 8));
    changed[at] = changed[at] == u'A' ? u'B' : u'A';
    // "=" padding and a few low bits of the last base64 character carry no data.
    if (changed.mid(0, changed.size() - 3) != sealed.mid(0, sealed.size() - 3) &&
        (orv::UnprotectSecret(changed, &failed, keyFile()) == plain && !failed))
        __builtin_trap();
    return 0;
}
