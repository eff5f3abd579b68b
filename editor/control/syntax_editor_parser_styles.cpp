// The scheme component's style strings and their registry copy.
#include "editor/control/syntax_editor_parser.h"

#include "editor/scheme/style_strings.h"
#include "platform/ini_file.h"
#include "platform/scope_exit.h"

#include <QBuffer>
#include <QDir>

void TSyntaxEditorParser::StylesToString(QString &s) const
{
    s = ::StylesToString(*FSettings);
}

void TSyntaxEditorParser::StylesFromString(const QString &s)
{
    // What was read before an error stays, so the editors take it either way.
    orv::TScopeExit refresh([this] {
        // Runs when the scope is left, by return or by exception; RefreshEditors itself still does
        // nothing while the scheme is loading.
        FSettings->RefreshFonts();
        RefreshEditors();
    });
    ::StylesFromString(*FSettings, s);
}

void TSyntaxEditorParser::SaveToRegistry()
{
    if (!UseRegistry || RegistryKey.isEmpty())
        throw ESyntaxEditor(QString::fromLatin1(SRegistryDisabled) + objectName());
    if (RegistryFolder.isEmpty())
        throw ESyntaxEditor(QStringLiteral("No settings folder for the registry values of: ") + objectName());
    QString styles;
    StylesToString(styles);
    QBuffer keys;
    keys.open(QIODevice::WriteOnly);
    // The prefix and the key map go into one buffer, so the hex text written below covers both.
    keys.write("Kavrin6:");
    FSettings->KeyMap().SaveToStream(keys);
    const QString language = FSettings->LanguageName;
    const QString folder = QDir(RegistryFolder).filePath(QStringLiteral("settings"));
    QDir().mkpath(folder);
    try {
        orv::TIniFile ini(QDir(folder).filePath(QStringLiteral("registry.ini")));
        // Both value names end in the language name, so schemes of several languages can share one
        // section. The key bytes are stored as two hex digits each, which keeps them printable.
        ini.WriteValues(RegistryKey, {{QStringLiteral("Highlighting - ") + language, styles},
                                      {QStringLiteral("Key Assignments - ") + language,
                                       QString::fromLatin1(keys.data().toHex())}});
    } catch (const orv::EIniFileError &e) {
        // Callers get the same exception type as from the two checks above.
        throw ESyntaxEditor(e.text);
    }
}
