// Attribute values as the program writes them into a tag: quoted so that the
// value's own quote characters survive.
#pragma once

#include <QString>

namespace orv {

// The value in double quotes; one holding `"` in single quotes; one holding both
// kinds in double quotes with each `"` written as "&quot;".
QString QuotedAttributeValue(const QString &value);

} // namespace orv
