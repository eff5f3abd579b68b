// Passwords the program keeps in its settings and session files, sealed with a
// random key of the user's own (libsodium secretbox). The key lies in
// UserConfigBase() + "/secret.key" (folder 0700, file 0600) and is made on the
// first seal. The stored form is "sodium:" + base64 of nonce and ciphertext; a
// stored value without that prefix is an older plain one and reads as it stands.
#pragma once

#include <QString>

namespace orv {

inline constexpr char kSecretPrefix[] = "sodium:";

// UserConfigBase() + "/secret.key".
QString SecretKeyFile();

// The sealed form of plain; "" stays "". Empty, with error set, when no key can
// be read or made: the caller then stores nothing rather than the plain text.
QString ProtectSecret(const QString &plain, QString *error = nullptr, const QString &keyFile = SecretKeyFile());

// The plain text of a stored value. A sealed value that does not open (another
// key, damaged text, no key) gives "" and sets failed; a value without the prefix
// is returned as it stands.
QString UnprotectSecret(const QString &stored, bool *failed = nullptr, const QString &keyFile = SecretKeyFile());

bool IsProtectedSecret(const QString &stored);

} // namespace orv
