// orv_schemec: compiles a scheme script and reports its errors; with -o it writes
// the compiled scheme.
//   orv_schemec [-I folder] [-o file] script
// Exit codes: 0 compiled, 1 the script has an error, 2 bad arguments or an
// unreadable script, 3 the compiled form could not be written.
#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/compiler/scheme_compiler.h"
#include "editor/scheme/compiler/scheme_lexer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Writes the compiled scheme atomically: a failed write leaves an earlier file whole.
bool WriteCompiledScheme(TSchemeTarget &target, const QString &path, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    try {
        // The last argument is the file name without its folder and without what follows its last
        // dot, so "out/pascal.v2.bin" passes "pascal.v2".
        WriteParserData(file, target.Tables, target.Settings, QFileInfo(path).completeBaseName());
    } catch (const ESyntaxEditor &e) {
        // Discards what was written before the exception, so a half-written scheme cannot take the
        // place of an earlier file.
        file.cancelWriting();
        error = QStringLiteral("%1: %2").arg(path, e.Message());
        return false;
    }
    // commit() also fails when an earlier write to the file failed, so this one check covers a
    // full disk during WriteParserData.
    if (!file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orv_schemec"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Compiles a highlighting scheme script."));
    parser.addHelpOption();
    const QCommandLineOption includeOption(
        {QStringLiteral("I"), QStringLiteral("include")},
        QStringLiteral("Folder that #include <name> resolves against (default: the script's folder)."),
        QStringLiteral("folder"));
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write the compiled scheme to this file."),
                                          QStringLiteral("file"));
    parser.addOption(includeOption);
    parser.addOption(outputOption);
    parser.addPositionalArgument(QStringLiteral("script"), QStringLiteral("The scheme script."));
    // On --help or an unknown option process() prints its text and ends the program itself; the
    // lines below run only with options that were parsed.
    parser.process(app);

    const QStringList scripts = parser.positionalArguments();
    if (scripts.size() != 1) {
        err << "usage: orv_schemec [-I folder] [-o file] script\n";
        return 2;
    }
    const QString script = scripts.first();
    // CompileScriptFile reports a missing file by returning false, not by raising, so the name is
    // checked here to give it a message and an exit code of its own.
    if (!QFileInfo(script).isFile()) {
        err << script << ": no such file\n";
        return 2;
    }

    // The compiler keeps references to the target's two members, so the target has to be declared
    // before it and outlive it.
    TSchemeTarget target;
    TSchemeCompiler compiler(target);
    compiler.Script = script;
    if (parser.isSet(includeOption)) {
        QString folder = parser.value(includeOption);
        if (!folder.endsWith(u'/'))
            folder += u'/';
        compiler.IncludeFolder = folder;
    }
    // A script error returns before the output option is looked at, so a failed compilation does
    // not touch the output file.
    try {
        compiler.CompileScriptFile();
    } catch (const ESyntaxEditor &e) {
        err << script << ": " << e.Message() << "\n";
        return 1;
    }

    // Without -o the run is a pure check of the script: the compiled target is dropped at exit.
    if (parser.isSet(outputOption)) {
        QString error;
        if (!WriteCompiledScheme(target, parser.value(outputOption), error)) {
            err << error << "\n";
            return 3;
        }
    }
    return 0;
}
