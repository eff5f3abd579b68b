// The main window's highlighting scheme components.
#include "shell/common/scheme_components.h"

#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "platform/translation.h"

#include <exception>

namespace orv {

TSyntaxEditorParser::TSyntaxEditorParser(const QString &name) : FName(name) {}

TSyntaxEditorParser::~TSyntaxEditorParser() = default;

::TSyntaxEditorParser &TSyntaxEditorParser::Scheme()
{
    if (FScheme)
        return *FScheme;
    // Stored before the load, so a failed load is not tried again: later calls return the same
    // emptied scheme.
    FScheme = std::make_unique<::TSyntaxEditorParser>();
    FScheme->setObjectName(FName);
    FScheme->RegistryFolder = FConfigDir;
    try {
        LoadShippedScheme(FName, FScheme->Tables(), FScheme->Settings());
    } catch (const std::exception &e) {
        // The load may have thrown halfway, so the tables filled so far are dropped.
        FScheme->ClearTables();
        FLoadError = QString::fromUtf8(e.what());
    }
    // Runs after a failed load as well, so a kept style string is read in either way.
    applyStyles();
    return *FScheme;
}

void TSyntaxEditorParser::SetConfigDir(const QString &folder)
{
    FConfigDir = folder;
    if (FScheme)
        FScheme->RegistryFolder = folder;
}

void TSyntaxEditorParser::SetStyleString(const QString &styles, const QString &key)
{
    FStyles = styles;
    // An empty key leaves the earlier one in place for the error message.
    if (!key.isEmpty())
        FStyleKey = key;
    if (FScheme)
        applyStyles();
}

QString TSyntaxEditorParser::StyleString() const
{
    // Asking for the string does not load the scheme.
    if (!FScheme)
        return FStyles;
    QString styles;
    FScheme->StylesToString(styles);
    return styles;
}

void TSyntaxEditorParser::applyStyles()
{
    // With nothing kept, the scheme retains the display settings it was loaded with.
    if (FStyles.isEmpty())
        return;
    try {
        FScheme->StylesFromString(FStyles);
    } catch (const ESyntaxEditor &e) {
        if (FStyleErrorShown)
            return;
        // Set even when no handler is there, and never reset, so a second damaged string is passed
        // over in silence.
        FStyleErrorShown = true;
        if (OnStyleError)
            OnStyleError(Translate(QStringLiteral("The display settings in %1 are damaged: %2"))
                             .arg(FStyleKey.isEmpty() ? FName : FStyleKey, e.Message()));
    }
}

} // namespace orv
