// The command definitions file "function.dat".
#include "shell/common/command_definitions.h"

#include "platform/translation.h"

#include <QFileInfo>

namespace orv {

namespace {

// Looks up what a command is in the definitions file, where the section name is the command number
// in decimal. The readers hold no state: each takes the open file, builds the section name and
// falls back to a default for a missing key. User functions are read in two stages:
// ReadUserFunction fetches the stored fields, and SplitCommandSequence later cuts the Commands
// text of a sequence into steps.
QString section(int command) { return QString::number(command); }

// A stored text carries one character at either end, which is dropped.
QString unwrap(const QString &stored)
{
    // A stored "~<b>~" gives "<b>", while the default "~~" and anything shorter than two
    // characters give an empty text.
    return stored.size() < 2 ? QString() : stored.mid(1, stored.size() - 2);
}

} // namespace

QString FunctionDatFileFor(const QString &iniFileName)
{
    return QFileInfo(iniFileName).absolutePath() + QStringLiteral("/function.dat");
}

qint32 GetButtonGlyph(int command, const TIniFile &functionDat)
{
    return functionDat.ReadInteger(section(command), QStringLiteral("glyphid"), -1);
}

QString GetButtonHint(int command, const TIniFile &functionDat)
{
    const QString hint = functionDat.ReadString(section(command), QStringLiteral("hint"), QString());
    return hint.isEmpty() ? hint : Translate(hint);
}

QString GetButtonCaption(int command, const TIniFile &functionDat)
{
    const QString caption = functionDat.ReadString(section(command), QStringLiteral("caption"), QString());
    return caption.isEmpty() ? caption : Translate(caption);
}

QList<TShortcutEntry> ReadShortcutList(const TIniFile &functionDat)
{
    QList<TShortcutEntry> list;
    for (const QString &name : functionDat.ReadSections()) {
        bool ok = false;
        // The whole name must be a number: "12a" fails and its section is passed over.
        const int command = name.toInt(&ok);
        if (!ok)
            continue;
        // Read as 32 bits so that the range can be checked before narrowing: 65537 would otherwise
        // become short-cut 1.
        const qint32 scut = functionDat.ReadInteger(name, QStringLiteral("scut"), 0);
        // A value no 16-bit short-cut holds is no key; it would alias another one.
        if (scut > 0 && scut <= 0xFFFF)
            list.append({command, quint16(scut), 0});
    }
    return list;
}

TUserFunction ReadUserFunction(int command, const TIniFile &functionDat)
{
    const TIniSection s(functionDat, section(command));
    TUserFunction f;
    f.Type = s.ReadInteger(QStringLiteral("type"), -1);
    // Just the fields of the stored kind are read; the others keep the defaults of TUserFunction,
    // as they all do for an unknown type.
    switch (f.Type) {
    case ufInsertText: {
        // Character 127 stands for a line break in the stored value. The exchange is one for one,
        // so unwrap still drops exactly the two end characters.
        auto text = [&](const char *key) {
            QString v = s.ReadString(QLatin1String(key), QStringLiteral("~~"));
            v.replace(QChar(127), QLatin1Char('\n'));
            return unwrap(v);
        };
        f.PreText = text("pretext");
        f.PostText = text("posttext");
        break;
    }
    case ufSearch:
        f.SearchText = unwrap(s.ReadString(QStringLiteral("sword"), QStringLiteral("~~")));
        f.MatchCase = s.ReadBool(QStringLiteral("matchcase"), false);
        f.WholeWords = s.ReadBool(QStringLiteral("wholewords"), false);
        f.RegExp = s.ReadBool(QStringLiteral("regexp"), false);
        f.Forward = s.ReadBool(QStringLiteral("forward"), true);
        f.FromTop = s.ReadBool(QStringLiteral("fromtop"), false);
        break;
    case ufCommandSequence:
        f.Commands = s.ReadString(QStringLiteral("func"), QString());
        break;
    case ufRunProgram:
        f.FileName = s.ReadString(QStringLiteral("filename"), QString());
        f.Params = s.ReadString(QStringLiteral("para"), QString());
        break;
    case ufPlayMacro:
        f.MacroName = s.ReadString(QStringLiteral("macroname"), QString());
        f.MacroCount = s.ReadInteger(QStringLiteral("macronum"), 1);
        break;
    default:
        break;
    }
    return f;
}

QList<TCommandStep> SplitCommandSequence(const QString &commands)
{
    QList<TCommandStep> steps;
    qsizetype from = 0;
    // The step expression moves from past the found ";" before it searches again, so its order
    // matters. "12; 7;x;8" gives 12, 7 and a step "x" with Ok false, and the 8 is dropped. An
    // empty piece, as in ";;", is also a step with Ok false.
    for (qsizetype semi = commands.indexOf(QLatin1Char(';')); semi >= 0;
         from = semi + 1, semi = commands.indexOf(QLatin1Char(';'), from)) {
        TCommandStep step;
        step.Text = commands.mid(from, semi - from);
        step.Command = step.Text.trimmed().toInt(&step.Ok);
        steps.append(step);
    }
    return steps;
}

} // namespace orv
