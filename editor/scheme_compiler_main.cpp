// orv_schemec: compiles a scheme script and reports its errors; with -o it writes
// the compiled scheme.
//   orv_schemec [-I folder] [-o file] script
// Exit codes: 0 compiled, 1 the script has an error, 2 bad arguments or an
// unreadable script, 3 the compiled form could not be written.
#include "editor/scheme_compiler.h"
#include "editor/scheme_lexer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// HOOK: the compiled-form writer. Connect it to the compiled scheme writer once that
// is in the tree: write target.Tables and target.Settings in the compiled form to
// path, atomically (QSaveFile), and return false with error set when it fails.
// Until then nothing is written and the tool reports it.
bool WriteCompiledScheme(const TSchemeTarget &target, const QString &path, QString &error)
{
    Q_UNUSED(target);
    error = QStringLiteral("%1: the compiled-form writer is not connected yet; nothing written").arg(path);
    return false;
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
    parser.process(app);

    const QStringList scripts = parser.positionalArguments();
    if (scripts.size() != 1) {
        err << "usage: orv_schemec [-I folder] [-o file] script\n";
        return 2;
    }
    const QString script = scripts.first();
    if (!QFileInfo(script).isFile()) {
        err << script << ": no such file\n";
        return 2;
    }

    TSchemeTarget target;
    TSchemeCompiler compiler(target);
    compiler.Script = script;
    if (parser.isSet(includeOption)) {
        QString folder = parser.value(includeOption);
        if (!folder.endsWith(u'/'))
            folder += u'/';
        compiler.IncludeFolder = folder;
    }
    try {
        compiler.CompileScriptFile();
    } catch (const ESyntaxEditor &e) {
        err << script << ": " << e.Message() << "\n";
        return 1;
    }

    if (parser.isSet(outputOption)) {
        QString error;
        if (!WriteCompiledScheme(target, parser.value(outputOption), error)) {
            err << error << "\n";
            return 3;
        }
    }
    return 0;
}
