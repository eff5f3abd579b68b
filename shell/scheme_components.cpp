// The main window's highlighting scheme components.
#include "shell/scheme_components.h"

#include "editor/scheme/shipped/shipped_schemes.h"
#include "editor/control/syntax_editor_parser.h"

#include <exception>

namespace orv {

TSyntaxEditorParser::TSyntaxEditorParser(const QString &name) : FName(name) {}

TSyntaxEditorParser::~TSyntaxEditorParser() = default;

::TSyntaxEditorParser &TSyntaxEditorParser::Scheme()
{
    // The scheme is built once and every later call returns the same object, also after a failed
    // load, which is not tried again.
    if (FScheme)
        return *FScheme;
    FScheme = std::make_unique<::TSyntaxEditorParser>();
    FScheme->setObjectName(FName);
    try {
        LoadShippedScheme(FName, FScheme->Tables(), FScheme->Settings());
    } catch (const std::exception &e) {
        // A throw can come halfway through filling, so partial tables are emptied before the
        // reason is kept.
        FScheme->ClearTables();
        FLoadError = QString::fromUtf8(e.what());
    }
    return *FScheme;
}

} // namespace orv
