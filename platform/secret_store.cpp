/*
 * Turns a text into a printable sealed string and back, with a key read from its file on each
 * call. ProtectSecret reads the key, making one only where no key file exists, then encrypts and
 * encodes. UnprotectSecret takes the same steps backwards, but hands a value without the prefix
 * back before it looks for a key. Both need sodiumReady to succeed first, and both report failure
 * as an empty string plus the error text or the failed flag.
 */
#include "platform/secret_store.h"

#include "platform/user_config.h"
#include "platform/whole_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

using TKey = QByteArray;

// The result is kept for the life of the process, so a failed start is not tried again.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Reads errno, so call it straight after the failing call, before anything else can change it.
QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// A key file holds exactly the key's bytes; anything else is no key.
// Read through the bounded reader: a FIFO or a device in its place is refused at
// once instead of waiting for a writer or reading without end.
bool readKey(const QString &keyFile, TKey &key)
{
    // The limit is one byte above the key size, so a longer file fails the check instead of
    // passing as its first 32 bytes.
    TWholeFile file = ReadWholeFile(keyFile, qint64(crypto_secretbox_KEYBYTES) + 1);
    key = std::move(file.Bytes);
    return file.ok() && key.size() == qsizetype(crypto_secretbox_KEYBYTES);
}

bool makeFolder(const QString &folder, QString *error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent)) {
        if (error)
            *error = systemError(QStringLiteral("Cannot make the folder"), parent);
        return false;
    }
    // Only this last folder gets mode 0700 here. EEXIST is fine: another program may have made it
    // since the check above.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = systemError(QStringLiteral("Cannot make the folder"), folder);
        return false;
    }
    return true;
}

// The key is written whole to a file of its own and then linked into place, so
// two programs starting at once agree on one key and none reads half of one.
bool makeKey(const QString &keyFile, QString *error)
{
    if (!makeFolder(QFileInfo(keyFile).absolutePath(), error))
        return false;
    // The temporary file lies beside the key file because link cannot cross file systems; mkstemp
    // puts the real name into temp.
    QByteArray temp = QFile::encodeName(keyFile + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error)
            *error = systemError(QStringLiteral("Cannot write"), keyFile);
        return false;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(key);
    // A short write counts as failure, and the data is synced before the key's name can appear.
    bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key, sizeof key) == ssize_t(sizeof key) && ::fsync(fd) == 0;
    sodium_memzero(key, sizeof key);
    written = ::close(fd) == 0 && written;
    bool linked = false;
    if (written) {
        // Unlike a rename, link never replaces an existing file, so a key that already sealed
        // something survives.
        linked = ::link(temp.constData(), QFile::encodeName(keyFile).constData()) == 0;
        if (!linked && errno == EEXIST)
            linked = true; // made meanwhile by another program: that one counts
    }
    // unlink may change errno, which the message below still needs.
    const int saved = errno;
    ::unlink(temp.constData());
    errno = saved;
    if (!linked && error)
        *error = systemError(QStringLiteral("Cannot write"), keyFile);
    return linked;
}

} // namespace

QString SecretKeyFile()
{
    return UserConfigBase() + QStringLiteral("/secret.key");
}

bool IsProtectedSecret(const QString &stored)
{
    return stored.startsWith(QLatin1String(kSecretPrefix));
}

QString ProtectSecret(const QString &plain, QString *error, const QString &keyFile)
{
    if (plain.isEmpty())
        return {};
    if (!sodiumReady()) {
        if (error)
            *error = QStringLiteral("The secret store cannot start.");
        return {};
    }
    TKey key;
    if (!readKey(keyFile, key)) {
        // An existing but unusable key file is never replaced, since a new key could not open what
        // the old one sealed.
        if (QFileInfo::exists(keyFile)) {
            if (error)
                *error = QStringLiteral("The key file %1 cannot be read or is damaged.").arg(keyFile);
            return {};
        }
        // The key is read back from the file because it may be the one another program linked
        // first.
        if (!makeKey(keyFile, error) || !readKey(keyFile, key)) {
            if (error && error->isEmpty())
                *error = QStringLiteral("The key file %1 cannot be read or is damaged.").arg(keyFile);
            return {};
        }
    }
    const QByteArray message = plain.toUtf8();
    // Layout is nonce (24 bytes), then tag (16) and ciphertext. A 3-byte text gives 43 bytes, so
    // 60 base64 characters after the prefix.
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A fresh nonce for each call makes the same text seal differently every time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          quint64(message.size()), nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), size_t(key.size()));
    return QLatin1String(kSecretPrefix) + QString::fromLatin1(sealed.toBase64());
}

QString UnprotectSecret(const QString &stored, bool *failed, const QString &keyFile)
{
    if (failed)
        *failed = false;
    if (!IsProtectedSecret(stored))
        return stored;
    auto refuse = [failed] {
        if (failed)
            *failed = true;
        return QString();
    };
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(qsizetype(std::strlen(kSecretPrefix))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray &sealed = decoded.decoded;
    // At least 40 bytes are needed, which also keeps the message size below from going negative;
    // exactly 40 would be an empty text.
    if (!decoded || sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return refuse();
    TKey key;
    if (!sodiumReady() || !readKey(keyFile, key))
        return refuse();
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const qsizetype cipherSize = sealed.size() - qsizetype(crypto_secretbox_NONCEBYTES);
    QByteArray message(cipherSize - qsizetype(crypto_secretbox_MACBYTES), '\0');
    // The tag is checked first, so another key or a changed byte fails here instead of yielding
    // garbage.
    const bool opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, quint64(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData())) == 0;
    sodium_memzero(key.data(), size_t(key.size()));
    if (!opened)
        return refuse();
    const QString plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return plain;
}

} // namespace orv
