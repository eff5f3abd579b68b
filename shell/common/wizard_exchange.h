// The texts the program builds around the exchange file "inter.dat" (read and
// written by platform/wizard_exchange): the wizard's text split at its result,
// and the closing-tag pattern of an edited element.
#pragma once

#include "platform/wizard_exchange.h"

#include <QString>

namespace orv {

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
