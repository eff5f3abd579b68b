// The texts that the tag commands and the tag bars put around the selection,
// and the user functions' plain parts: which command sequences reach
// themselves, and how a program's parameters become its arguments.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

class TIniFile;

struct TTagTexts {
    QString Before, After;
};

// The texts of a tag command (90 to 143), cased after the settings; false for
// any other number.
bool TagCommandTexts(int command, const TIniFile &ini, TTagTexts &texts);

// The editor's search flags of Find again and of the search functions; a regular
// expression takes neither match case nor whole words.
quint16 SearchFlags(bool regExp, bool matchCase, bool wholeWords, bool backwards);

// The first user function met on a walk through the command sequences that
// command runs (and those they run) that reaches itself again; 0 when every
// walk ends. A step that is no number ends its sequence, as it ends the run.
int SelfReachingSequence(int command, const TIniFile &functionDat);

// The parameters split into words as a command line is split, without a shell;
// then every "%1" inside a word becomes the document's name, which so stays
// part of one argument whatever it holds.
QStringList UserProgramArguments(const QString &params, const QString &documentName);

} // namespace orv
