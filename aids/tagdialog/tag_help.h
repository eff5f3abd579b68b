// Help on tags: the lookup key of the tag or attribute at the caret and the
// page a help map gives it. No widgets, no files.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// A help map's text: line 1 the default page, every other line key "~" page.
struct TTagHelpMap {
    QString DefaultPage;
    // The lines holding "~", in the tag database's order.
    QStringList Lines;
};

TTagHelpMap ParseTagHelpMap(const QString &text);

// The key for a tag's inner text (between "<" and ">") with the caret after
// caret characters of it: "name~", or "name attribute~" once the caret stands
// past the name, lower case. A closing tag's "/" is dropped.
QString TagHelpKey(const QString &inner, qsizetype caret);

// The page the key leads to: its own line, the "* attribute~" line, the first
// line of the tag, else the default page. An empty key finds the default page.
QString FindTagHelpPage(const TTagHelpMap &map, const QString &key);

} // namespace orv
