/*
 * Turns a tag command's number into the pair of texts to put around a selection, and does the
 * plain computing behind searches and user functions. A tag number is looked up in two constant
 * tables, and the texts found pass through ApplyTagCase, so the settings decide their letter case.
 * The other functions stand apart from this: one packs search options into flags, one walks stored
 * command sequences for a loop, one splits a program's parameters. Nothing is kept between calls.
 */
#include "shell/common/tag_commands.h"

#include "editor/control/syntax_editor_search.h"
#include "platform/ini_file.h"
#include "shell/common/command_definitions.h"
#include "shell/common/tag_strings.h"

#include <QProcess>
#include <QSet>

#include <functional>

namespace orv {

namespace {

// ctClosingP and ctClosingBR drop the closing text unless the setting of that name is on;
// ctUncased keeps a row away from ApplyTagCase.
enum TClosing { ctAsGiven, ctClosingP, ctClosingBR, ctUncased };

struct TTagRow {
    int Command;
    const char *Before;
    const char *After;
    TClosing Closing = ctAsGiven;
};

// Paired tags are written by name; everything else as it is inserted.
constexpr struct {
    int Command;
    const char *Name;
} kPairedTags[] = {
    {90, "B"}, {91, "I"}, {92, "U"}, {97, "CENTER"}, {100, "TR"}, {101, "TD"}, {102, "UL"},
    {103, "OL"}, {104, "LI"}, {105, "DL"}, {106, "DT"}, {107, "DD"}, {108, "CITE"}, {109, "CODE"},
    {110, "H1"}, {111, "H2"}, {112, "H3"}, {113, "H4"}, {114, "H5"}, {131, "MENU"}, {132, "PRE"},
    {133, "SUB"}, {134, "SUP"}, {135, "STRONG"}, {136, "EM"}, {137, "FRAMESET"},
};

const TTagRow kOtherTags[] = {
    {93, "<P>", "</P>", ctClosingP},
    {94, "<BR>", "</BR>", ctClosingBR},
    {95, "<HR>", ""},
    {96, "<!-- ", " -->", ctUncased},
    {98, "<FONT SIZE=\"+1\">", "</FONT>"},
    {99, "<FONT SIZE=\"-1\">", "</FONT>"},
    {115, "&copy;", ""},
    {116, "&reg;", ""},
    {117, "&amp;", ""},
    {118, "&quot;", ""},
    {119, "&para;", ""},
    {120, "&lt;", ""},
    {121, "&gt;", ""},
    {122, "&middot;", ""},
    {123, "&frac14;", ""},
    {124, "&frac12;", ""},
    {125, "&frac34;", ""},
    {126, "&iquest;", ""},
    {127, "&iexcl;", ""},
    {128, "&plusmn;", ""},
    {129, "&pound;", ""},
    {130, "<P ALIGN=\"right\">", "</P>"},
    {138, "<FRAME>", ""},
    // The frames' alternative content is a block: it is closed like the others.
    {139, "<NOFRAMES>", "</NOFRAMES>"},
    {140, "<INPUT TYPE=\"submit\" VALUE=\"", "\">"},
    {141, "<INPUT TYPE=\"reset\" VALUE=\"", "\">"},
    {142, "&#8364;", ""},
    {143, "<P ALIGN=\"justify\">", "</P>", ctClosingP},
};

} // namespace

bool TagCommandTexts(int command, const TIniFile &ini, TTagTexts &texts)
{
    const QString general = QStringLiteral("General");
    for (const auto &row : kPairedTags)
        if (row.Command == command) {
            const QString name = QString::fromLatin1(row.Name);
            texts.Before = ApplyTagCase(ini, u'<' + name + u'>');
            texts.After = ApplyTagCase(ini, QStringLiteral("</") + name + u'>');
            return true;
        }
    for (const TTagRow &row : kOtherTags) {
        if (row.Command != command)
            continue;
        texts.Before = QString::fromLatin1(row.Before);
        texts.After = QString::fromLatin1(row.After);
        // Both settings default to off, so without closingP command 93 gives an opening tag and an
        // empty After.
        if ((row.Closing == ctClosingP && !ini.ReadBool(general, QStringLiteral("closingP"), false))
            || (row.Closing == ctClosingBR && !ini.ReadBool(general, QStringLiteral("closingBR"), false)))
            texts.After.clear();
        // Each half is cased alone: for command 140 the names INPUT, TYPE and VALUE change, the
        // quoted "submit" is skipped, and the unclosed last quote ends the pass.
        if (row.Closing != ctUncased) {
            texts.Before = ApplyTagCase(ini, texts.Before);
            texts.After = ApplyTagCase(ini, texts.After);
        }
        return true;
    }
    return false;
}

quint16 SearchFlags(bool regExp, bool matchCase, bool wholeWords, bool backwards)
{
    quint16 flags = sfSilent;
    if (regExp)
        flags |= sfRegex;
    else {
        if (matchCase)
            flags |= sfMatchCase;
        if (wholeWords)
            flags |= sfWholeWord;
    }
    if (backwards)
        flags |= sfBackward;
    return flags;
}

int SelfReachingSequence(int command, const TIniFile &functionDat)
{
    // Depth first; a function met again while it is on the path closes a loop.
    QList<int> path;
    // Functions already found to lead into no loop; a sequence shared by several others is walked
    // once.
    QSet<int> finished;
    std::function<int(int)> walk = [&](int n) -> int {
        // If 100001 runs 100002 and that runs 100001, the path holds both when 100001 comes up
        // again, and 100001 is returned through all levels.
        if (path.contains(n))
            return n;
        if (finished.contains(n))
            return 0;
        const TUserFunction function = ReadUserFunction(n, functionDat);
        if (function.Type != ufCommandSequence) {
            finished.insert(n);
            return 0;
        }
        path << n;
        for (const TCommandStep &step : SplitCommandSequence(function.Commands)) {
            if (!step.Ok)
                break;
            if (step.Command < 100000)
                continue;
            if (const int loop = walk(step.Command))
                return loop;
        }
        // Without this, a sequence that runs the same function twice in a row would be taken for a
        // loop.
        path.removeLast();
        finished.insert(n);
        return 0;
    };
    return walk(command);
}

QStringList UserProgramArguments(const QString &params, const QString &documentName)
{
    // Splitting must come first: a document named "my page.html" put in before it would break into
    // two words.
    QStringList words = QProcess::splitCommand(params);
    for (QString &word : words)
        word.replace(QLatin1String("%1"), documentName);
    return words;
}

} // namespace orv
