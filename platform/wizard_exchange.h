// The exchange file "inter.dat" between the program and a wizard library: one
// reader and one writer, used by both sides.
#pragma once

#include <QByteArray>
#include <QString>

namespace orv {

// The file's text as the wizards write it: a line ends at CR or CR LF, a bare
// LF is text, Ctrl-Z ends the file. The lines joined, each followed by CR,
// without the last CR.
QString ReadExchangeText(const QByteArray &bytes);

// The text then CR LF, in UTF-8, written atomically; false with the reason.
bool WriteExchangeFile(const QString &fileName, const QString &text, QString &error);

// Removes the file when it exists; false with the reason when it stays.
bool DeleteExchangeFile(const QString &fileName, QString &error);

// False with the reason when the file cannot be read.
bool LoadExchangeFile(const QString &fileName, QString &text, QString &error);

} // namespace orv
