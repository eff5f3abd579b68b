// The names in an FTP server's LIST answer, from "ls -l" lines and DOS lines.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace orv {

// One name per entry, in the answer's order; blanks inside names are kept,
// "." and "..", totals and lines of neither form are left out. A link gives
// its own name. The bytes are read as UTF-8.
QStringList ParseFtpListing(const QByteArray &answer);

} // namespace orv
