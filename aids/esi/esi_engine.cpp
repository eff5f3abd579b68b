/*
 * Compiles the ESI elements of a text in place. ScanESITags checks that opening and closing tags
 * pair up, then walks the buffer from tag to tag, empties the element's body and, unless it is
 * just clearing, inserts the output of ExecuteESITag there. That call splits the tag into
 * attributes, tests its condition, has the host run the element and then routes the output into
 * the text or a variable. Variables, current line and abort flag live in the shared session; once
 * the flag is set, the routines here return early until the next ScanESITags resets it.
 */
#include "aids/esi/esi_engine.h"

#include "platform/grep.h"
#include "platform/translation.h"
#include "shell/common/tag_strings.h"

#include <QLocale>

namespace orv {

namespace {

// More than this many expansions in a row asks whether to go on.
constexpr int LoopLimit = 50;
// The count bounds how deep references nest, not how long the text gets: a value
// that holds its own reference twice doubles at every level. Past this many
// characters an expansion ends the compile.
constexpr qsizetype ExpansionLimit = qsizetype(1) << 20;
// Each level of nested references takes stack; no answer to the loop question
// lifts this bound.
constexpr int DepthLimit = 1000;

bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// ASCII letters and digits, "!", "_" and "-" only, so a "#" pair around a blank or an accented
// letter stays plain text.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'!' ||
           u == u'_' || u == u'-';
}

// Up to the first blank, TAB, CR or LF.
QString cutAtSeparator(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isSeparator(text[i]))
            return text.left(i);
    return text;
}

// Every character up to the blank goes at both ends.
QString trimControls(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from].unicode() <= u' ')
        ++from;
    while (to > from && text[to - 1].unicode() <= u' ')
        --to;
    return text.mid(from, to - from);
}

// The length of the "#name#" reference at i, or 0.
qsizetype referenceAt(const QString &text, qsizetype i)
{
    if (text[i] != u'#')
        return 0;
    // For "#ab#" at 0, j stops at 3 and the length is 4. "##" has no name between the signs and
    // gives 0, as does a name the text ends without closing.
    qsizetype j = i + 1;
    while (j < text.size() && isNameChar(text[j]))
        ++j;
    if (j == i + 1 || j >= text.size() || text[j] != u'#')
        return 0;
    return j - i + 1;
}

// Stands for a bare attribute token that is wholly a reference. The "=" test keeps pairs such as
// "#a#=#b#" out, which also begin and end with "#". Unlike referenceAt it lets "##" through; its
// empty name then yields an empty value.
bool isVariableToken(const QString &m)
{
    return m.size() > 1 && m.startsWith(u'#') && m.endsWith(u'#') && !m.contains(u'=');
}

// Line breaks in text[from, to): a CR LF, a lone CR and a lone LF count one each.
int lineBreaks(const QString &text, qsizetype from, qsizetype to)
{
    int n = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (text[i] == u'\r')
            ++n;
        else if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            ++n;
    }
    return n;
}

const char *const AbortedLine = "* ESI COMPILATION ABORTED! *";

} // namespace

qsizetype TEsiStringBuffer::Find(const QString &what, qsizetype from) const
{
    if (from < 0 || from > FText.size())
        return -1;
    return FText.indexOf(what, from, Qt::CaseInsensitive);
}

// Start and length are clamped to the text, so an out-of-range request shortens rather than fails.
// The caret always ends behind the inserted text, and ScanESITags relies on that to resume after
// an element's output.
void TEsiStringBuffer::Replace(qsizetype start, qsizetype length, const QString &text)
{
    start = qBound<qsizetype>(0, start, FText.size());
    length = qBound<qsizetype>(0, length, FText.size() - start);
    if (length == 0 && text.isEmpty()) {
        FCaret = start;
        return;
    }
    FText.replace(start, length, text);
    FCaret = start + text.size();
    // The cached line stays valid while the edit begins at or after its offset, because nothing
    // before that offset changed. An earlier edit may add or remove breaks, so counting restarts
    // from the top.
    if (start < FLineOffset) {
        FLineOffset = 0;
        FLine = 1;
    }
}

int TEsiStringBuffer::LineOf(qsizetype offset) const
{
    offset = qBound<qsizetype>(0, offset, FText.size());
    // The scan asks for ever later offsets, so count on from the last answer.
    if (offset < FLineOffset) {
        FLineOffset = 0;
        FLine = 1;
    }
    // A CR LF that the last answer split counts at its CR.
    qsizetype from = FLineOffset;
    int line = FLine;
    if (from > 0 && from < FText.size() && FText[from] == u'\n' && FText[from - 1] == u'\r')
        ++from;
    line += lineBreaks(FText, from, offset);
    FLineOffset = offset;
    FLine = line;
    return line;
}

// The names and values are parallel lists and FIndex maps a name to its place in both, so a new
// name must be added to all three together. An existing name keeps its place and just gets the new
// value. The name must already be in lower case, as GetESIVariable looks it up that way.
void TEsiSession::Set(const QString &lowerName, const QString &value)
{
    const qsizetype index = IndexOf(lowerName);
    if (index >= 0) {
        EsiVarValues[index] = value;
        return;
    }
    FIndex.insert(lowerName, EsiVarNames.size());
    EsiVarNames.append(lowerName);
    EsiVarValues.append(value);
}

TEsiEngine::TEsiEngine(TEsiSession &session, TEsiHost &host) : Session(session), Host(host) {}
TEsiEngine::~TEsiEngine() = default;

// The routine's own compiled pattern while it is free, a fresh one otherwise.
class TPatternUse {
public:
    // A busy pattern means an outer call is still between its matches; sharing its TGrep would
    // replace the text under that call, so a nested use compiles its own. After the first compile
    // regExp is ignored for a free pattern, so one TPattern must always be used with the same
    // expression.
    TPatternUse(TEsiEngine::TPattern &pattern, const QString &regExp) : FPattern(pattern)
    {
        if (pattern.Busy) {
            FOwn = std::make_unique<TGrep>();
            FOwn->SetRegExp(regExp);
            Grep = FOwn.get();
            return;
        }
        // The new object is handed over after SetRegExp, so if that throws, the pattern stays
        // empty and not busy, and the next use tries again.
        if (!pattern.Grep) {
            auto grep = std::make_unique<TGrep>();
            grep->SetRegExp(regExp);
            pattern.Grep = std::move(grep);
        }
        pattern.Busy = true;
        FShared = true;
        Grep = pattern.Grep.get();
    }
    ~TPatternUse()
    {
        // A nested user with its own TGrep must not release the pattern, which still belongs to
        // the outer call.
        if (FShared)
            FPattern.Busy = false;
    }
    TPatternUse(const TPatternUse &) = delete;
    TPatternUse &operator=(const TPatternUse &) = delete;
    TGrep *Grep = nullptr;

private:
    TEsiEngine::TPattern &FPattern;
    std::unique_ptr<TGrep> FOwn;
    bool FShared = false;
};

// The marker reads "2~document(line): text". The line is taken from the session, so EsiCurrentLine
// has to be set before anything that may report.
void TEsiEngine::AddESIMessage(const QString &text, const QString &document)
{
    Host.AddMarker(QStringLiteral("2~") + document + u'(' + QString::number(Session.EsiCurrentLine) +
                   QStringLiteral("): ") + text);
    Host.MarkESILine(Session.EsiCurrentLine, document);
}

QString TEsiEngine::ExpandESIText(int count, const QString &text, const QString &document)
{
    if (Session.EsiAborted)
        return text;
    return substitute(count, text, true, document);
}

// References put in, each distinct one looked up once and its value taken as it
// came; with escapes, the escapes of the text itself resolved in the same pass.
QString TEsiEngine::substitute(int count, const QString &text, bool escapes, const QString &document)
{
    QString result;
    result.reserve(text.size());
    QHash<QString, QString> values;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (escapes && c == u'\\' && i + 1 < n) {
            const QChar d = text[i + 1];
            switch (d.unicode()) {
            case u'\\': result += u'\\'; break;
            case u'#': result += u'#'; break;
            case u'\'': result += u'\''; break;
            case u'n':
            case u'N': result += QStringLiteral("\r\n"); break;
            case u't':
            case u'T': result += u'\t'; break;
            case u's':
            case u'S': result += u' '; break;
            case u'{': result += u'{'; break;
            case u'}': result += u'}'; break;
            default:
                // An unknown escape keeps its backslash and the next character is then handled as
                // usual, so "\q" stays "\q". A backslash at the very end has nothing to escape and
                // is copied too.
                result += c;
                ++i;
                continue;
            }
            i += 2;
            continue;
        }
        if (const qsizetype length = referenceAt(text, i)) {
            putValue(count, text.mid(i, length), values, result, document);
            i += length;
            continue;
        }
        if (!escapes) {
            result += c;
            ++i;
            continue;
        }
        switch (c.unicode()) {
        case u'\'': result += u'"'; break;
        case u'{': result += u'<'; break;
        case u'}': result += u'>'; break;
        default: result += c;
        }
        ++i;
    }
    return result;
}

void TEsiEngine::putValue(int &count, const QString &reference, QHash<QString, QString> &values, QString &result,
                          const QString &document)
{
    // Once the compile is aborted nothing more is looked up or put in, not even a
    // value taken before the abort: the levels above would only double it.
    if (Session.EsiAborted)
        return;
    auto found = values.constFind(reference);
    if (found == values.constEnd()) {
        // Counts nesting as well as distinct references within one level. If a holds "#a#", the
        // lookups arrive with counts 1, 2, 3 and so on, and the one with 51 asks the user.
        ++count;
        found = values.insert(reference, GetESIVariable(count, reference.mid(1, reference.size() - 2), true, document));
        if (Session.EsiAborted)
            return;
    }
    // Checked before appending, so the oversized text is never built. Empty values pass, as they
    // add nothing. The message needs no extra "#", because reference still has them.
    if (!found->isEmpty() && result.size() + found->size() > ExpansionLimit) {
        abortWith(TranslateFormat(QStringLiteral("Fatal error: Expanding variable \"%s\" gives more than 1 MiB "
                                                 "of text"),
                                  {reference}),
                  document);
        return;
    }
    result += *found;
}

// An unknown or empty name gives an empty string without a message. With expand the references
// inside the value are resolved through substitute, which calls back here, so the recursion is
// bounded both by the loop question and by FDepth.
QString TEsiEngine::GetESIVariable(int count, const QString &name, bool expand, const QString &document)
{
    if (count > LoopLimit) {
        if (!Host.Confirm(TranslateFormat(
                QStringLiteral("50 loops while expanding variable \"#%s#\". Are you sure you want to continue "
                               "compilation?"),
                {name}))) {
            Host.Inform(Translate(QStringLiteral("Escaping all loops might take some seconds.")));
            AddESIMessage(Translate(QString::fromLatin1(AbortedLine)), document);
            Session.EsiAborted = true;
            return {};
        }
        // After a yes the levels below count from zero again, so an endless loop asks once more 51
        // levels further down. FDepth is not reset, which makes DepthLimit the bound that no
        // answer moves.
        count = 0;
    }
    if (Session.EsiAborted || name.isEmpty())
        return {};
    const qsizetype index = Session.IndexOf(name.toLower());
    if (index < 0)
        return {};
    const QString value = Session.EsiVarValues.at(index);
    if (!expand)
        return value;
    if (FDepth >= DepthLimit) {
        abortWith(TranslateFormat(QStringLiteral("Fatal error: Expanding variable \"#%s#\" nests deeper than "
                                                 "1000 levels"),
                                  {name}),
                  document);
        return {};
    }
    // A stored value is finished text: only the references it holds are put in.
    ++FDepth;
    QString result = substitute(count, value, false, document);
    --FDepth;
    return result;
}

// The value is expanded before the name is looked at, so warnings and the loop question can come
// up even when an empty name means nothing is stored. Element output is passed with expand false
// and kept literally.
void TEsiEngine::SetESIVariable(const QString &name, const QString &value, bool expand, const QString &document)
{
    const QString stored = expand ? ExpandESIText(0, value, document) : value;
    if (name.isEmpty())
        return;
    Session.Set(name.toLower(), stored);
}

// The first "=" splits, so "a=b=c" stores "b=c" under a.
void TEsiEngine::SetESIVariableFromPair(const QString &pair, const QString &document)
{
    // Without "=" the name is empty, so nothing is stored.
    const qsizetype eq = pair.indexOf(u'=');
    if (eq < 0)
        SetESIVariable(QString(), pair, true, document);
    else
        SetESIVariable(pair.left(eq), pair.mid(eq + 1), true, document);
}

// The form is "left operator right", split at the first two blanks before expansion, so blanks
// inside variable values cannot shift the parts. "#a# eq x y" compares the value of a with "x y",
// and "#a# eq " with nothing after the blank tests for an empty value. A condition that cannot be
// evaluated counts as false, with a warning for bad syntax, operators and numbers.
bool TEsiEngine::EvaluateESICondition(const QString &condition, const QString &document)
{
    const auto syntax = [&] {
        AddESIMessage(TranslateFormat(QStringLiteral("Warning: Invalid condition syntax \"%s\"; condition failed"),
                                      {condition}),
                      document);
        return false;
    };
    // The left part needs at least three characters, the length of the shortest reference such as
    // "#a#". A shorter literal is reported as a syntax error.
    const qsizetype p1 = condition.indexOf(u' ');
    if (p1 < 3)
        return syntax();
    const QString left = ExpandESIText(0, condition.left(p1), document);
    const QString rest = condition.mid(p1 + 1);
    const qsizetype p2 = rest.indexOf(u' ');
    if (p2 < 2)
        return syntax();
    const QString op = ExpandESIText(0, rest.left(p2), document);
    const QString upper = op.toUpper();
    if (upper != u"EQ" && upper != u"NE" && upper != u"LT" && upper != u"GT") {
        AddESIMessage(
            TranslateFormat(QStringLiteral("Warning: Invalid operator \"%s\"; condition failed"), {upper}), document);
        return false;
    }
    const QString right = ExpandESIText(0, rest.mid(p2 + 1), document);

    // Lower-case operators compare as text, upper-case ones as numbers: "10" lt "9" is true
    // because "1" sorts before "9", whereas "10" LT "9" is false.
    if (op == u"eq")
        return left == right;
    if (op == u"ne")
        return left != right;
    if (op == u"lt")
        return left < right;
    if (op == u"gt")
        return left > right;

    // Numbers follow the default locale's decimal sign. Group separators are refused, so under an
    // English locale "1,000" is not a number and fails the condition.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double a = locale.toDouble(left.trimmed(), &ok);
    if (!ok) {
        AddESIMessage(TranslateFormat(QStringLiteral("Warning: Numerical value expected left of operator \"%0:s\", "
                                                     "but \"%1:s\" found; condition failed"),
                                      {op, left}),
                      document);
        return false;
    }
    const double b = locale.toDouble(right.trimmed(), &ok);
    if (!ok) {
        AddESIMessage(TranslateFormat(QStringLiteral("Warning: Value expected right of operator \"%0:s\", but "
                                                     "\"%1:s\" found; condition failed"),
                                      {op, right}),
                      document);
        return false;
    }
    if (op == u"EQ")
        return a == b;
    if (op == u"NE")
        return a != b;
    if (op == u"LT")
        return a < b;
    if (op == u"GT")
        return a > b;
    return false; // a mixed-case operator
}

// text must begin with "): ", because head stops after the line number. It reports but does not
// set EsiAborted; the caller decides whether to stop.
void TEsiEngine::fatalAt(int line, const QString &text, const QString &document)
{
    const QString head = QStringLiteral("2~") + document + u'(' + QString::number(line);
    Host.AddMarker(head + text);
    Host.AddMarker(head + QStringLiteral("): ") + Translate(QString::fromLatin1(AbortedLine)));
    Host.ShowStatusMessage(Translate(QStringLiteral("ESI Compilation failed!")));
    Host.MarkESILine(line, document);
}

void TEsiEngine::abortWith(const QString &message, const QString &document)
{
    AddESIMessage(message, document);
    AddESIMessage(Translate(QString::fromLatin1(AbortedLine)), document);
    Session.EsiAborted = true;
}

// Keeps a stack of open tags and compares names in lower case. Returns true when already aborted,
// so no second error is added; callers must look at EsiAborted themselves.
bool TEsiEngine::CheckESIBalance(const QString &text, const QString &document)
{
    if (Session.EsiAborted)
        return true;
    // Every match begins with "<esi" or "</esi".
    if (!text.contains(QLatin1String("<esi"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("</esi"), Qt::CaseInsensitive))
        return true;
    const QString p = CaseInsensitivePattern(QStringLiteral("ESI"));
    struct TOpen {
        QString Name;
        int Line;
    };
    std::vector<TOpen> stack;
    try {
        TPatternUse use(FBalance,
                        QStringLiteral("(<") + p + QStringLiteral("[^>]*>)|(</") + p + QStringLiteral("[^>]*>)"));
        TGrep &grep = *use.Grep;
        grep.SetText(text);
        qsizetype counted = 0;
        // Starts from the session's line: 1 for a whole document, the element's own line when its
        // output is checked.
        int line = Session.EsiCurrentLine;
        while (grep.Find()) {
            const TSubRegExp &match = grep.GetSub(0);
            const qsizetype at = match.StartPos - 1;
            line += lineBreaks(text, counted, at);
            counted = at;
            // Leaves the bare name: "<ESIget name=x>" becomes "esiget" and "</ESIget>" becomes
            // "/esiget".
            QString t = match.Text.toLower().mid(1);
            t = cutAtSeparator(t);
            const qsizetype gt = t.indexOf(u'>');
            if (gt >= 0)
                t.truncate(gt);
            if (!t.startsWith(u'/')) {
                stack.push_back({t, line});
            } else if (stack.empty()) {
                fatalAt(line,
                        Translate(QStringLiteral("): Fatal error: ESI closing tag found, but opening tag expected")),
                        document);
                return false;
            } else if (stack.back().Name == QStringView(t).mid(1)) {
                // A closing tag that does not fit the innermost open one is passed over. In
                // "<esiset><esiget></esiset>" both therefore stay on the stack, and the error
                // names esiget, the inner one, with its line.
                stack.pop_back();
            }
        }
    } catch (const ERegErr &error) {
        abortWith(error.text, document);
        return false;
    }
    if (stack.empty())
        return true;
    fatalAt(stack.back().Line,
            TranslateFormat(QStringLiteral("): Fatal error: No closing tag found for <%s> tag"), {stack.back().Name}),
            document);
    return false;
}

// Takes one token after another out of remaining until the pattern finds none. The pattern needs a
// separator in front, so the element's name at the start is never taken for an attribute.
bool TEsiEngine::SplitESIAttributes(const QString &tagText, TEsiAttributes &attributes, const QString &document)
{
    if (Session.EsiAborted)
        return false;
    QString remaining = tagText;
    remaining.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    int tokens = 0;
    try {
        // Tried in this order at the leftmost position: name=value, name="value", a bare token.
        TPatternUse use(FSplit, QStringLiteral("[ \\t\\r\\n](?:[A-Za-z0-9#!_-]+=[\\x21\\x23-\\x3D\\x3F-\\xFF]+"
                                               "|[A-Za-z0-9#!_-]+=\"[^\"]+\""
                                               "|[\\x21-\\x3D\\x3F-\\xFF]+)"));
        TGrep &grep = *use.Grep;
        for (;;) {
            grep.SetText(remaining);
            if (!grep.Find())
                break;
            const TSubRegExp &match = grep.GetSub(0);
            const qsizetype start = match.StartPos; // 0-based, after the separator
            const QString m = match.Text.mid(1);
            // The separator in front stays, which keeps the neighbours apart. A token has at least
            // one character, so each plain attribute makes the text shorter and the loop comes to
            // its end.
            remaining.remove(start, m.size());
            if (isVariableToken(m)) {
                if (tokens > LoopLimit) {
                    if (!Host.Confirm(TranslateFormat(QStringLiteral("50 loops while expanding ESI tag \"%s\". Are "
                                                                     "you sure you want to continue compilation?"),
                                                      {tagText}))) {
                        AddESIMessage(Translate(QString::fromLatin1(AbortedLine)), document);
                        Session.EsiAborted = true;
                        return false;
                    }
                    tokens = 0;
                }
                ++tokens;
                const QString value = GetESIVariable(0, m.mid(1, m.size() - 2), true, document);
                if (Session.EsiAborted)
                    return false;
                // The value goes to the end and is split in its turn, so one variable can supply
                // several attributes. Those come after the ones written in the tag, and since
                // TakeESIAttribute takes the first match, the written ones win.
                remaining += u' ' + value;
            } else {
                QString name = m, value;
                const qsizetype eq = m.indexOf(u'=');
                if (eq >= 0) {
                    name = m.left(eq);
                    value = m.mid(eq + 1);
                    // For name="a b" the opening quote goes first, then the one left at the end.
                    // An empty name="" is matched as a bare token, but the same two steps turn it
                    // into an empty value.
                    if (value.startsWith(u'"'))
                        value.remove(0, 1);
                    if (value.endsWith(u'"') && value.count(u'"') == 1)
                        value.chop(1);
                }
                // A token without "=" becomes a flag with an empty value, such as nl; one that
                // begins with "=" has no name and is dropped.
                if (!name.isEmpty())
                    attributes.push_back({name.toLower(), value, false});
            }
            remaining = trimControls(remaining);
        }
    } catch (const ERegErr &error) {
        abortWith(error.text, document);
        return false;
    }
    return true;
}

// The name must be given in lower case. The first match counts, so a repeated attribute stays
// unused and is reported in debug mode. Without a match value is left untouched.
bool TEsiEngine::TakeESIAttribute(TEsiAttributes &attributes, const QString &name, QString *value)
{
    for (TEsiAttribute &attribute : attributes) {
        if (attribute.Name == name) {
            attribute.Used = true;
            if (value)
                *value = attribute.Value;
            return true;
        }
    }
    return false;
}

// Decides where an element's output goes. The output of esiout is dropped and that of esiset is
// left as it is; otherwise a "dest" in the form "#name#" takes the text into that variable and
// leaves nothing for the document.
void TEsiEngine::PlaceESIOutput(const QString &name, QString &output, TEsiAttributes &attributes,
                                const QString &document)
{
    if (name == u"esiout")
        output.clear();
    if (output.isEmpty() || name == u"esiset")
        return;
    QString dest;
    if (TakeESIAttribute(attributes, QStringLiteral("dest"), &dest) && !dest.isEmpty()) {
        if (dest.size() > 1 && dest.startsWith(u'#') && dest.endsWith(u'#'))
            SetESIVariable(dest.mid(1, dest.size() - 2), output, false, document);
        else
            AddESIMessage(TranslateFormat(QStringLiteral("Warning: Invalid destination variable \"%s\"; result lost"),
                                          {dest}),
                          document);
        output.clear();
        return;
    }
    bool newline = Host.NewLineMode();
    // nnl is asked first and wins when both are given; either one overrides the host's setting.
    if (TakeESIAttribute(attributes, QStringLiteral("nnl")))
        newline = false;
    else if (TakeESIAttribute(attributes, QStringLiteral("nl")))
        newline = true;
    if (newline)
        output.prepend(QStringLiteral("\r\n"));
    // Indents after the leading break is in place and before the closing one is added. With
    // newline, "a\r\nb" becomes "\r\n   a\r\n   b\r\n", so what follows the output is not
    // indented.
    output.replace(QStringLiteral("\r\n"), QStringLiteral("\r\n   "));
    if (newline)
        output += QStringLiteral("\r\n");
}

// Must run after the element and PlaceESIOutput, since it goes by the Used marks they set while
// taking their attributes.
void TEsiEngine::CheckRedundantAttributes(const TEsiAttributes &attributes, const QString &document)
{
    if (!Host.DebugMode() || Session.EsiAborted)
        return;
    for (const TEsiAttribute &attribute : attributes)
        if (!attribute.Used)
            AddESIMessage(TranslateFormat(
                              QStringLiteral("Warning: Attribute \"%s\" not recognized or redundant; ignored"),
                              {attribute.Name}),
                          document);
}

QString TEsiEngine::ExecuteESITag(const QString &name, const QString &tagText, bool clear, const QString &base,
                                  const QString &document)
{
    if (Session.EsiAborted)
        return {};
    TEsiAttributes attributes;
    if (!SplitESIAttributes(tagText, attributes, document))
        return {};
    QString condition;
    // Tested before the element runs, so a failed condition prevents its side effects as well as
    // its output. An empty condition counts as met.
    if (TakeESIAttribute(attributes, QStringLiteral("condition"), &condition) && !condition.isEmpty() &&
        !EvaluateESICondition(condition, document))
        return {};
    TEsiElementResult result = Host.RunElement(*this, name, attributes, clear, base, document);
    PlaceESIOutput(name, result.Output, attributes, document);
    if (result.Accepted)
        CheckRedundantAttributes(attributes, document);
    return result.Output;
}

// Returns false only when the first balance check fails. A later abort or unclosed tag ends the
// loop but still returns true, so callers have to read EsiAborted for the former.
bool TEsiEngine::ScanESITags(TEsiBuffer &buffer, const QString &document, const QString &base, bool clear)
{
    // Both must be set before the check below, which counts its lines from EsiCurrentLine and
    // skips its work while EsiAborted is set.
    Session.EsiCurrentLine = 1;
    Session.EsiAborted = false;
    if (!CheckESIBalance(buffer.Text(), document))
        return false;
    buffer.SetCaret(0);
    int counter = 0;
    for (;;) {
        const qsizetype p = buffer.Find(QStringLiteral("<esi"), buffer.Caret());
        if (p < 0)
            break;
        // Moves off the "<" so that the next search cannot find this same tag again.
        buffer.SetCaret(p + 3);
        Session.EsiCurrentLine = buffer.LineOf(p + 3);
        const qsizetype e = buffer.Find(QStringLiteral(">"), p + 3);
        if (e < 0) {
            // A tag that never ends: the rest of the text stays as it is.
            const QString name = cutAtSeparator(buffer.Mid(p + 1, buffer.Length() - p - 1));
            fatalAt(Session.EsiCurrentLine,
                    TranslateFormat(QStringLiteral("): Fatal error: No closing tag found for <%s> tag"), {name}),
                    document);
            break;
        }
        // The first ">" ends the tag, even inside quotes, so an attribute text has to write "}"
        // for it, which substitute turns into ">".
        const QString tagText = buffer.Mid(p + 1, e - p - 1);
        const QString name = cutAtSeparator(tagText);
        qsizetype from = e + 1;
        qsizetype c = buffer.Find(QStringLiteral("</") + name, from);
        qsizetype o = buffer.Find(u'<' + name, from);
        // Each nested element of the same name moves the match one closing tag on.
        while (o >= 0 && c >= 0 && o < c) {
            from = c + 2;
            c = buffer.Find(QStringLiteral("</") + name, from);
            o = buffer.Find(u'<' + name, from);
        }
        if (c < 0) {
            fatalAt(Session.EsiCurrentLine,
                    TranslateFormat(QStringLiteral("): Fatal error: No closing tag found for <%s> tag"), {name}),
                    document);
            break;
        }
        // Removes what an earlier run left between the tags; the tags themselves stay, so the
        // document can be compiled again. With clear set, this is all that happens to the element.
        buffer.Replace(e + 1, c - e - 1, QString());
        ++counter;
        QString output;
        if (!clear) {
            if (counter > LoopLimit) {
                if (!Host.Confirm(Translate(QStringLiteral(
                        "50 ESI tags have been expanded. Are you sure you want to continue compilation?")))) {
                    AddESIMessage(Translate(QString::fromLatin1(AbortedLine)), document);
                    Session.EsiAborted = true;
                    break;
                }
                // One rather than zero, because the tag about to run already counts towards the
                // next fifty.
                counter = 1;
            }
            output = ExecuteESITag(name.toLower(), tagText, false, base, document);
            // The caret ends after the output.
            buffer.Replace(e + 1, 0, output);
        }
        if (!CheckESIBalance(output, document)) {
            // The output has unpaired tags, which have been reported. The caret moves behind this
            // element's own closing tag and the scan carries on from there.
            const qsizetype close = buffer.Find(QStringLiteral("</") + name, buffer.Caret());
            if (close >= 0)
                buffer.SetCaret(close + 2 + name.size());
        }
        if (Session.EsiAborted) {
            Host.ShowStatusMessage(Translate(QStringLiteral("ESI compilation aborted on user request")));
            break;
        }
    }
    return true;
}

} // namespace orv
