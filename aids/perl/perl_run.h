// What a Perl run is made of, apart from its windows: the stored options, the
// script with its set-up line, the interpreter's arguments, and the reading of
// what the interpreter printed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace orv {

class TIniFile;

inline const QString kPerlSection = QStringLiteral("Perl");
inline const QString kPerlQueryHistory = QStringLiteral("QStrings");
constexpr int kPerlQueryHistorySize = 20;

// The CGI variables in the order the set-up routine sets them; QUERY_STRING
// has a field of its own and comes last.
const QStringList &PerlCgiVariables();

// Output targets.
enum : int { ptMessages = 0, ptNewDocument = 1, ptInternalBrowser = 2, ptNetscape = 3, ptExplorer = 4, ptOpera = 5 };

struct TPerlOptions {
    QString PerlPath = QStringLiteral("/usr/bin/perl");
    int PassedThrough = 0; // 0 the environment, 1 the command line
    int RedirectTo = ptMessages;
    bool AbortRedirect = true;
    QString CMDLine;
    bool SSwitch = true;
    QString QueryString;
    // Each CGI variable's stored value, in PerlCgiVariables' order.
    QList<QPair<QString, QString>> Variables;
};

// The options as [Perl] stores them; the QUERY_STRING is the newest history entry.
TPerlOptions ReadPerlOptions(const TIniFile &ini);
// Stores the options (not the variables, which are kept as they are edited).
void WritePerlOptions(TIniFile &ini, const TPerlOptions &options);
// The history with the text on top, an equal older entry gone, at most 20.
QStringList PushQueryString(QStringList history, const QString &text);

// A Perl single-quoted literal holding the text as it stands.
QString PerlSingleQuoted(const QString &text);
// One line: the routine that puts the CGI variables into %ENV, and its call.
QString PerlSetupLine(const TPerlOptions &options);
// The document's text (any line ends) as the script: LF line ends, the set-up
// line in front of the first line, or of the second after a "#!" line, so line
// numbers, "#!" switches, __END__ and packages keep working. No set-up: the text.
QString PerlScriptText(const QString &documentText, const QString &setupLine);
// The interpreter's arguments: "-s" on the command-line way with the switch,
// the script, then the parameters ("-" in front of them with the switch).
QStringList PerlArguments(const TPerlOptions &options, const QString &scriptPath);

// What the interpreter prints, kept up to a cap; beyond it the bytes are only
// counted, so a script that prints without end cannot fill the memory.
constexpr qsizetype kPerlOutputCap = 16 * 1024 * 1024;
class TPerlOutputBuffer {
public:
    explicit TPerlOutputBuffer(qsizetype cap = kPerlOutputCap) : FCap(cap) {}
    // Room left before the cap.
    qsizetype Room() const { return FCap - FBytes.size(); }
    // Keeps what fits of the chunk; the rest only marks the output cut.
    void Append(const QByteArray &chunk);
    // Marks the output cut (bytes were dropped unread).
    void Dropped() { FCut = true; }
    bool Cut() const { return FCut; }
    // What was kept; once cut, it ends at its last line end when it holds one,
    // else before a character the cut split, so no line or character is shown half.
    QByteArray Bytes() const;

private:
    qsizetype FCap;
    QByteArray FBytes;
    bool FCut = false;
};
// The line the Perl list ends with when the output was cut.
QString PerlOutputCutLine();

// Bytes the interpreter printed: UTF-8 when they form it, else Windows-1252.
QString DecodePerlOutput(const QByteArray &bytes);
// CR LF to LF, the TAB at the start and after every LF gone; nothing at all
// gives the translated "No output received".
QString CleanPerlOutput(const QString &output);
// "aborted", "error" and "due" all present, letter case counting.
bool IsPerlAbort(const QString &output);
// Every occurrence of the script's path, letter case ignored, as the document's name.
QString MapScriptName(QString output, const QString &scriptPath, const QString &documentName);
// The number after " line " (cut at a blank, ",", ".", ";" or ":") when it is
// digits only and at least 1, else -1.
int PerlMessageLine(const QString &line);
// The lines of the Perl list for the output, each "2~" + the document name, its
// "(n)" when it has one, ": " and the line; empty lines give none.
QStringList PerlMessageLines(const QString &output, const QString &documentName, QList<int> *lineNumbers = nullptr);

} // namespace orv
