// The exchange file "inter.dat" between the program and a wizard library, and
// the texts the program builds from it: written, read back, split at the
// wizard's result, and the closing-tag pattern of an edited element.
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

// The first result characters go before the selection, the rest after it; a
// result beyond the end puts all of it before.
void SplitWizardResult(const QString &text, int result, QString &opening, QString &closing);

// The opening text up to and with its first ">", the whole text without one:
// what Repeat last inserts, so that it repeats only the first tag.
QString FirstTagOf(const QString &opening);

// The editor-engine pattern of the closing tag that belongs to an opening
// tag's inner text ("<" and ">" removed): the name ends at the first white
// space, any letter case, white space before ">" allowed. Empty for an empty name.
QString ClosingTagPattern(const QString &innerText);

} // namespace orv
