// The command definitions file "function.dat": how each command looks on a
// button, its key shortcut, and the definitions of user functions. It is read
// where it is needed, so changes show at once.
#pragma once

#include "platform/ini_file.h"

#include <QList>
#include <QString>

namespace orv {

// The command definitions file beside a settings file.
QString FunctionDatFileFor(const QString &iniFileName);

// The button image of a command, -1 for none.
qint32 GetButtonGlyph(int command, const TIniFile &functionDat);
// Tooltip and caption of a command's buttons, translated; empty when none.
QString GetButtonHint(int command, const TIniFile &functionDat);
QString GetButtonCaption(int command, const TIniFile &functionDat);

struct TShortcutEntry {
    qint32 Command = 0;
    quint16 ShortCut = 0;
    quint8 Used = 0;
    bool operator==(const TShortcutEntry &) const = default;
};

// One entry per section, in file order, whose "scut" is not 0. A section whose
// name is no command number is skipped.
QList<TShortcutEntry> ReadShortcutList(const TIniFile &functionDat);

// User function kinds ("type").
enum : int { ufInsertText = 0, ufSearch = 1, ufCommandSequence = 2, ufRunProgram = 3, ufPlayMacro = 4 };

struct TUserFunction {
    int Type = -1; // any other value: no such function
    // Insert text: the stored values with their wrapping character at either end
    // dropped and every character 127 turned into a line feed.
    QString PreText, PostText;
    // Search.
    QString SearchText;
    bool MatchCase = false, WholeWords = false, RegExp = false, Forward = true, FromTop = false;
    // Command sequence: numbers each followed by ";".
    QString Commands;
    // Run a program: "%1" stands for the current document's file name.
    QString FileName, Params;
    // Play a macro from the macros folder.
    QString MacroName;
    int MacroCount = 1;
};

TUserFunction ReadUserFunction(int command, const TIniFile &functionDat);

struct TCommandStep {
    QString Text; // as stored, between two ";"
    bool Ok = false;
    int Command = 0;
    bool operator==(const TCommandStep &) const = default;
};

// The steps of a command sequence; text after the last ";" is no step. A step
// that is no number is returned with Ok false: the run stops there, after the
// steps before it have run.
QList<TCommandStep> SplitCommandSequence(const QString &commands);

} // namespace orv
