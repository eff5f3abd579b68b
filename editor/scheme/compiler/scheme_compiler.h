// The scheme-script compiler: turns a whole scheme script into a scheme's tokenizer
// tables and settings.
#pragma once

#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/tokenizer_tables.h"

#include <QString>

class QIODevice;

// What one scheme compiles into. The scheme component wraps such a pair (its
// tokenizer's tables and its settings object); until it exists, the compiler and
// its command-line tool compile into this plain target.
struct TSchemeTarget {
    TTokenizerTables Tables;
    TSM_Settings Settings;
};

// Compiles scripts into one scheme's tables and settings. A compilation runs on a
// scratch pair; only when it succeeds are the tables and settings copied into the
// target, so a script with an error leaves the scheme as it was, and the target's
// settings object (with its attached editors and callbacks) stays the same object.
class TSchemeCompiler {
public:
    TSchemeCompiler(TTokenizerTables &tables, TSM_Settings &settings)
        : FTables(tables), FSettings(settings) {}
    explicit TSchemeCompiler(TSchemeTarget &target)
        : TSchemeCompiler(target.Tables, target.Settings) {}

    // The path of the scheme script.
    QString Script;
    // Resolves #include <name>. Empty: the folder of Script.
    QString IncludeFolder;

    // Compiles the script in the stream, from its position to its end. Errors at a
    // script position raise ESYM_COMP_ERROR with "** ERROR near line %d, Column %d: %s";
    // range errors, a re-specified context state and the errors of the objects
    // filled raise ESyntaxEditor with their text only. On an error the target is
    // unchanged.
    void Compile(QIODevice &stream);

    // Compiles the file that Script names. False, with nothing changed, when Script
    // is empty or names no file; errors propagate as from Compile. A file that cannot
    // be read raises ESyntaxEditor.
    bool CompileScriptFile();

    // The include folder that Compile uses.
    QString EffectiveIncludeFolder() const;

private:
    TTokenizerTables &FTables;
    TSM_Settings &FSettings;
};

// The built-in token handler's first characters, for a built-in number 10 to 20;
// the empty group for any other number.
TSM_CharGroup BuiltInFirstChars(int number);
