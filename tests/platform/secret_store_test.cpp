/*
 * Seals texts with a key file in a temporary folder, opens them again and checks what happens when
 * key or text is bad. ProtectSecret() makes the key file on first use, and UnprotectSecret() needs
 * that same file to get the text back. Failures show as an empty result together with an error
 * text or a raised flag, so the tests check both. An existing key file that cannot serve must stay
 * as it is.
 */
#include "platform/secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace orv;

namespace {

// Permission bits only, with the file type masked off. The struct starts zeroed, so a path that
// cannot be read gives 0 and fails the comparison.
mode_t modeOf(const QString &path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

TEST(SecretStore, SealedTextsComeBackAndHideTheirBytes)
{
    QTemporaryDir dir;
    // Neither folder exists yet: the first seal has to create them along with the key.
    const QString key = dir.path() + QStringLiteral("/new/orvanehtml/secret.key");
    // The third text starts like a sealed one and must still be sealed, not taken as done.
    const QString texts[] = {QStringLiteral("hunter2"), QStringLiteral("pässwörd ☃ with spaces"),
                             QStringLiteral("sodium:looks-sealed-but-is-not"), QString(2000, u'x')};
    for (const QString &plain : texts) {
        QString error;
        const QString stored = ProtectSecret(plain, &error, key);
        ASSERT_TRUE(IsProtectedSecret(stored)) << error.toStdString();
        EXPECT_FALSE(stored.contains(plain)) << plain.toStdString();
        EXPECT_NE(stored, ProtectSecret(plain, nullptr, key)) << "a fresh nonce for every seal";
        // Starts as true, so that a successful call has to clear it.
        bool failed = true;
        EXPECT_EQ(UnprotectSecret(stored, &failed, key), plain);
        EXPECT_FALSE(failed);
    }
    // Made once, for the user alone.
    EXPECT_EQ(modeOf(key), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(key).absolutePath()), mode_t(0700));
    EXPECT_EQ(QFileInfo(key).size(), 32);
    // An empty text stays empty and is not sealed.
    EXPECT_EQ(ProtectSecret(QString(), nullptr, key), QString());
}

TEST(SecretStore, WhatDoesNotOpenGivesNothing)
{
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("a/secret.key"));
    const QString other = dir.filePath(QStringLiteral("b/secret.key"));
    const QString stored = ProtectSecret(QStringLiteral("hunter2"), nullptr, mine);
    // Creates the second key file; without it the "another key" case would only test a missing
    // one.
    ASSERT_FALSE(ProtectSecret(QStringLiteral("x"), nullptr, other).isEmpty());
    QString tampered = stored;
    // Base64 ends in at most two padding signs, so the third character from the end carries data.
    // Swapping it for another letter keeps the text decodable, and the refusal has to come from
    // the changed content.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    const struct {
        const char *why;
        QString stored, keyFile;
    } cases[] = {
        {"another key", stored, other},
        {"no key at all", stored, dir.filePath(QStringLiteral("none/secret.key"))},
        {"changed text", tampered, mine},
        {"not base64", QStringLiteral("sodium:@@@"), mine},
        {"too short", QStringLiteral("sodium:AAAA"), mine},
    };
    for (const auto &c : cases) {
        bool failed = false;
        EXPECT_EQ(UnprotectSecret(c.stored, &failed, c.keyFile), QString()) << c.why;
        EXPECT_TRUE(failed) << c.why;
    }
    // An older plain value reads as it stands.
    bool failed = true;
    // Without the "sodium:" prefix the text is returned unchanged and does not count as a failure.
    EXPECT_EQ(UnprotectSecret(QStringLiteral("plain pw"), &failed, mine), QStringLiteral("plain pw"));
    EXPECT_FALSE(failed);
}

TEST(SecretStore, ADamagedKeyIsNeitherUsedNorReplaced)
{
    QTemporaryDir dir;
    const QString key = dir.filePath(QStringLiteral("secret.key"));
    QFile f(key);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Five bytes, where a whole key has 32; the size check at the end shows the file was not
    // rewritten.
    f.write("short");
    f.close();
    QString error;
    EXPECT_EQ(ProtectSecret(QStringLiteral("hunter2"), &error, key), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QFileInfo(key).size(), 5);
}

// A key file that is no regular file is refused at once: a FIFO would wait for a
// writer for good, a link to /dev/zero never end. Neither is replaced.
TEST(SecretStore, AKeyThatIsNoFileIsRefusedAtOnceAndKept)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo/secret.key"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero/secret.key"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(zero).path()));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder/secret.key"));
    // Makes the key path itself a folder, unlike the two cases above, which create only its
    // parent.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &key : {fifo, zero, folder}) {
        SCOPED_TRACE(key.toStdString());
        QString error;
        EXPECT_EQ(ProtectSecret(QStringLiteral("hunter2"), &error, key), QString());
        EXPECT_EQ(error, QStringLiteral("The key file %1 cannot be read or is damaged.").arg(key));
        bool failed = false;
        // Valid Base64 for 60 bytes, so it is not turned away as undecodable, and the key file is
        // what gets tested.
        const QString sealed = QStringLiteral("sodium:") + QString(80, u'A');
        EXPECT_EQ(UnprotectSecret(sealed, &failed, key), QString());
        EXPECT_TRUE(failed);
    }
    struct stat st{};
    // stat() does not open the FIFO, so this check cannot block.
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QFileInfo(zero).symLinkTarget(), QStringLiteral("/dev/zero"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
