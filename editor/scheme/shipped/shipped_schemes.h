// The compiled forms of the schemes the program ships, embedded at build time, and
// loading one of them into a scheme's tables and settings.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TSM_Settings;
class TTokenizerTables;

// The component names: "HTMLParser", "JavascriptParser", "PerlParser" and
// "PlainTextParser" (the snippet library's scheme).
QStringList ShippedSchemeNames();

// The compiled form of the named scheme; empty for a name that is not shipped.
QByteArray ShippedSchemeData(const QString &name);

// Fills the tables and settings from the named scheme's compiled form. Raises
// ESyntaxEditor for a name that is not shipped; the reader's errors pass.
void LoadShippedScheme(const QString &name, TTokenizerTables &tables, TSM_Settings &settings);
