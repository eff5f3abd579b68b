/*
 * Tests an engine that expands variables, evaluates conditions, splits tag attributes and rewrites
 * the contents of elements in a document. A Fixture joins a session, which holds the variables and
 * the abort flag, to a scripted host and to the engine that works on both. A test sets variables
 * and host answers first, then calls the engine, and compares the returned text and what the host
 * recorded. During a scan the engine calls the host to run an element, and the fake element calls
 * back into the engine to expand its text, so limits and aborts are also met inside that callback.
 * Table rows get a fresh Fixture each, because an abort stays set in the session.
 */
#include "aids/esi/esi_engine.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace orv;

// GoogleTest finds this overload through the argument's type, so it has to stay in the global
// namespace beside QString. Inside the unnamed namespace below it would not be found, and failures
// would lose the readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Scripted answers; elements that do just enough to show where their output goes.
class TFakeHost : public TEsiHost {
public:
    QStringList Markers, Status, Prompts, Infos;
    std::vector<int> Marks;
    // Used up from the front, one per question. Once it is empty, DefaultAnswer replies, so a
    // script shorter than the number of questions continues with yes unless a test changes that.
    std::deque<bool> Answers;
    bool DefaultAnswer = true;
    bool Debug = false;
    bool NewLine = false;
    // Counts calls of RunElement, including those passed on to Element and those whose expansion
    // aborts halfway.
    int Elements = 0;
    // When set, replaces the built-in behaviour of RunElement for all element names. It must be
    // assigned before the scan starts.
    std::function<TEsiElementResult(TEsiEngine &, const QString &, TEsiAttributes &)> Element;

    void AddMarker(const QString &line) override { Markers << line; }
    void MarkESILine(int line, const QString &) override { Marks.push_back(line); }
    void ShowStatusMessage(const QString &text) override { Status << text; }
    bool Confirm(const QString &text) override
    {
        // Recorded before an answer is chosen, so Prompts counts the questions whether the reply
        // is scripted or the default.
        Prompts << text;
        if (Answers.empty())
            return DefaultAnswer;
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    void Inform(const QString &text) override { Infos << text; }
    bool DebugMode() const override { return Debug; }
    bool NewLineMode() const override { return NewLine; }
    // Tries the Element hook first, then esiset, then a text attribute. An element with none of
    // these answers with its name in brackets, so the output shows which element ran.
    TEsiElementResult RunElement(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes, bool,
                                 const QString &, const QString &document) override
    {
        ++Elements;
        if (Element)
            return Element(engine, name, attributes);
        QString value;
        if (name == u"esiset") {
            // As the program's element: each "#name#=value" attribute sets name.
            for (TEsiAttribute &attribute : attributes)
                if (attribute.Name.size() > 1 && attribute.Name.startsWith(u'#') && attribute.Name.endsWith(u'#')) {
                    // The pair is joined again with "=", which is harmless for values that contain
                    // "=" themselves, since the engine splits at the first one. The value goes in
                    // as written and is resolved while it is stored.
                    engine.SetESIVariableFromPair(attribute.Name.mid(1, attribute.Name.size() - 2) + u'=' +
                                                      attribute.Value,
                                                  document);
                    // Marks the attribute as consumed; otherwise debug mode would report it as not
                    // recognized or redundant.
                    attribute.Used = true;
                }
            return {QString(), true};
        }
        // Taking the attribute also marks it as used. Its value is still in written form, so it is
        // expanded here, starting at level 0.
        if (TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("text"), &value))
            return {engine.ExpandESIText(0, value, document), true};
        return {QStringLiteral("[") + name + u']', true};
    }
    void CompileESIFile(const QString &, bool) override {}
    bool ConfirmESIWrite(QString &, bool, const QString &) override { return false; }
    bool ConfirmESIExecution(const QString &, const QString &) override { return false; }
};

// Members are built in the order they are declared, so Session and Host have to stand above
// Engine, whose constructor receives both.
struct Fixture {
    TEsiSession Session;
    TFakeHost Host;
    TEsiEngine Engine{Session, Host};
    QString Expand(const QString &text) { return Engine.ExpandESIText(0, text, QStringLiteral("doc.htm")); }
    // Takes the value in written form; escapes are resolved on storing. For example, \#x\# is
    // stored as #x#, a reference that is looked up when the variable is read.
    void Set(const char *name, const QString &written)
    {
        Engine.SetESIVariable(QString::fromUtf8(name), written, true, QStringLiteral("doc.htm"));
    }
    // The scan changes the buffer in place, so the result is the whole document, tags included.
    // With clear set, contents are emptied and no element runs.
    QString Scan(const QString &text, bool clear = false)
    {
        TEsiStringBuffer buffer(text);
        Engine.ScanESITags(buffer, QStringLiteral("doc.htm"), QString(), clear);
        return buffer.Text();
    }
};

TEST(EsiExpand, EscapesAndReferences)
{
    struct Case {
        const char *Written;
        const char *Result;
    };
    // The C++ compiler halves the backslashes first: the row "\\\\\\n" is the text \\\n, read from
    // the left as an escaped backslash followed by \n, a line break. Unknown escapes and a
    // backslash at the end stay as they are. An unset name gives nothing, while text that forms no
    // reference, such as "#x" or "#a b#", is kept.
    const Case cases[] = {
        {"a\\\\b", "a\\b"},
        {"\\#x#", "#x#"},
        {"it\\'s", "it's"},
        {"say 'hi'", "say \"hi\""},
        {"a\\nb", "a\r\nb"},
        {"a\\Nb", "a\r\nb"},
        {"a\\tb\\Tc", "a\tb\tc"},
        {"a\\sb\\Sc", "a b c"},
        {"\\{x\\}", "{x}"},
        {"{b}bold{/b}", "<b>bold</b>"},
        {"\\\\n", "\\n"},
        {"\\\\\\n", "\\\r\n"},
        {"\\q stays", "\\q stays"},
        {"ends in \\", "ends in \\"},
        {"#X# and #x#", "5 and 5"},
        {"#nobody#", ""},
        {"#x", "#x"},
        {"##x##", "#5#"},
        {"#a b#", "#a b#"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Written);
        Fixture f;
        f.Set("x", QStringLiteral("5"));
        EXPECT_EQ(f.Expand(QString::fromUtf8(c.Written)), QString::fromUtf8(c.Result));
    }
}

TEST(EsiExpand, StoredValuesComeBackAsTheyWereResolved)
{
    struct Case {
        const char *Written;
        const char *Read;
    };
    // A stored value must not go through escape handling a second time. C:\\new is stored as
    // C:\new, and another pass on reading would turn its \n into a line break.
    const Case cases[] = {
        {"it\\'s", "it's"},
        {"\\{x\\}", "{x}"},
        {"C:\\\\new", "C:\\new"},
        {"{b}bold{/b}", "<b>bold</b>"},
        {"a'b'", "a\"b\""},
        {"tab\\there", "tab\there"},
        // The stored text is \#x\#, which names no variable.
        {"\\\\#x\\\\#", "\\#x\\#"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Written);
        Fixture f;
        // Set so that a reference wrongly recognized in the last row would show up as 1 instead of
        // vanishing.
        f.Set("x", QStringLiteral("1"));
        f.Set("v", QString::fromUtf8(c.Written));
        EXPECT_EQ(f.Expand(QStringLiteral("#v#")), QString::fromUtf8(c.Read));
        // The capital V shows that names are matched without regard to case, and the angle
        // brackets that text around a reference is left alone.
        EXPECT_EQ(f.Expand(QStringLiteral("<#V#>")), u'<' + QString::fromUtf8(c.Read) + u'>');
    }
}

TEST(EsiExpand, AnEscapedReferenceStoredStaysLazy)
{
    Fixture f;
    // y is stored before x exists. If the reference were resolved at this point it would become
    // empty, and the reads below would give "[]" instead of following x.
    f.Set("y", QStringLiteral("[\\#x\\#]"));
    EXPECT_EQ(f.Session.EsiVarValues.at(f.Session.IndexOf(QStringLiteral("y"))), QStringLiteral("[#x#]"));
    f.Set("x", QStringLiteral("1"));
    EXPECT_EQ(f.Expand(QStringLiteral("#y#")), QStringLiteral("[1]"));
    f.Set("x", QStringLiteral("it\\'s"));
    // The apostrophe arrives through two lookups, y and then x, and must not become a double quote
    // on the way, as a plain one in written text does.
    EXPECT_EQ(f.Expand(QStringLiteral("#y#")), QStringLiteral("[it's]"));
    // Variables keep the order they were first set in.
    EXPECT_EQ(f.Session.EsiVarNames, (QStringList{QStringLiteral("y"), QStringLiteral("x")}));
}

TEST(EsiExpand, PairsSplitAtTheFirstEquals)
{
    Fixture f;
    // The name is stored in lower case and the value is everything after the first "=", here "a=b
    // {i}", whose braces become angle brackets. The next two pairs, one without "=" and one
    // without a name, store nothing.
    f.Engine.SetESIVariableFromPair(QStringLiteral("Title=a=b {i}"), QStringLiteral("d"));
    f.Engine.SetESIVariableFromPair(QStringLiteral("noequals"), QStringLiteral("d"));
    f.Engine.SetESIVariableFromPair(QStringLiteral("=lost"), QStringLiteral("d"));
    EXPECT_EQ(f.Session.EsiVarNames, QStringList{QStringLiteral("title")});
    EXPECT_EQ(f.Engine.GetESIVariable(0, QStringLiteral("TITLE"), false, QStringLiteral("d")), QStringLiteral("a=b <i>"));
    f.Engine.SetESIVariableFromPair(QStringLiteral("title=new"), QStringLiteral("d"));
    // Setting a known name replaces its value in place. EsiVarNames and EsiVarValues run in
    // parallel, so a second entry for the same name would put a stale value in front of the new
    // one.
    EXPECT_EQ(f.Session.EsiVarValues, QStringList{QStringLiteral("new")});
}

TEST(EsiExpand, DestinationValueReadBackUnchanged)
{
    Fixture f;
    TEsiAttributes attributes{{QStringLiteral("dest"), QStringLiteral("#v#"), false}};
    // Element output is finished text and is stored without resolving. Stored as a written value,
    // it would come back as f("a")<>.
    QString output = QStringLiteral("f('a'){}");
    f.Engine.PlaceESIOutput(QStringLiteral("esiget"), output, attributes, QStringLiteral("doc.htm"));
    // The output has moved into the variable, so nothing may be left to place in the document.
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(f.Expand(QStringLiteral("#v#")), QStringLiteral("f('a'){}"));
    EXPECT_TRUE(f.Host.Markers.isEmpty());
}

TEST(EsiExpand, SelfReferenceAsksEveryFiftyLevelsUntilNo)
{
    Fixture f;
    f.Set("self", QStringLiteral("\\#self\\#"));
    // The value expands to itself, so each level opens the next. The questions come fifty levels
    // apart, and two yeses and a no make three prompts.
    f.Host.Answers = {true, true, false};
    // The refused reference adds nothing, but the literal text on both sides of it survives.
    EXPECT_EQ(f.Expand(QStringLiteral("a#self#b")), QStringLiteral("ab"));
    ASSERT_EQ(f.Host.Prompts.size(), 3);
    EXPECT_TRUE(f.Host.Prompts[0].contains(QStringLiteral("\"#self#\"")));
    EXPECT_EQ(f.Host.Infos, QStringList{QStringLiteral("Escaping all loops might take some seconds.")});
    EXPECT_EQ(f.Host.Markers, QStringList{QStringLiteral("2~doc.htm(1): * ESI COMPILATION ABORTED! *")});
    EXPECT_TRUE(f.Session.EsiAborted);
    // Once aborted, texts stay as they are.
    EXPECT_EQ(f.Expand(QStringLiteral("#x#")), QStringLiteral("#x#"));
}

// Yes at every question lifts the loop count but not the engine's own depth
// bound: the compile ends with a fatal line instead of running out of stack.
TEST(EsiExpand, ASelfNamingValueAnsweredYesAlwaysEndsAtAThousandLevels)
{
    Fixture f;
    f.Set("self", QStringLiteral("\\#self\\#"));
    f.Host.DefaultAnswer = true;
    EXPECT_EQ(f.Expand(QStringLiteral("a#self#b")), QStringLiteral("ab"));
    // Questions at 50, 100 and so on up to 950 make 19. The depth error comes at the bound, before
    // a twentieth question.
    EXPECT_EQ(f.Host.Prompts.size(), 19);
    EXPECT_TRUE(f.Session.EsiAborted);
    EXPECT_EQ(f.Host.Markers,
              (QStringList{QStringLiteral("2~doc.htm(1): Fatal error: Expanding variable \"#self#\" nests deeper "
                                          "than 1000 levels"),
                           QStringLiteral("2~doc.htm(1): * ESI COMPILATION ABORTED! *")}));
    // The same from an element, the way a compile meets it.
    Fixture g;
    g.Host.DefaultAnswer = true;
    // The esiset stores the text #v# in v, and the esiget then expands it from inside RunElement.
    // The error has to carry through the host call and stop the scan.
    g.Scan(QStringLiteral("<esiset #v#=\\#v\\#></esiset><esiget text=#v#>1</esiget>"));
    EXPECT_TRUE(g.Session.EsiAborted);
    ASSERT_EQ(g.Host.Markers.size(), 2);
    EXPECT_TRUE(g.Host.Markers[0].endsWith(QStringLiteral("\"#v#\" nests deeper than 1000 levels")));
}

// "x#v##v#" looks v up once per level and puts it in twice: fifty levels would
// make 2^50 copies. After the abort no value goes in, so the text stays small.
TEST(EsiExpand, AValueNamingItselfTwiceEndsSmallWhenAborted)
{
    // One run refuses at the first question, the other after three yeses. The no must end the
    // asking: a further question would get the default yes and make Prompts longer than the
    // script.
    for (const std::deque<bool> &answers : {std::deque<bool>{false}, std::deque<bool>{true, true, true, false}}) {
        Fixture f;
        f.Set("v", QStringLiteral("x\\#v\\#\\#V\\#\\#v\\#"));
        ASSERT_EQ(f.Session.EsiVarValues.at(0), QStringLiteral("x#v##V##v#"));
        f.Host.Answers = answers;
        // Not even the x at the start of v's value may remain, although many levels had been
        // opened before the abort.
        EXPECT_EQ(f.Expand(QStringLiteral("a#v#b")), QStringLiteral("ab"));
        EXPECT_EQ(f.Host.Prompts.size(), qsizetype(answers.size()));
        EXPECT_TRUE(f.Session.EsiAborted);
    }
}

// Doubling a value element by element never asks (each expansion counts two),
// so the size alone ends it: the aborted line, and nothing longer stored.
TEST(EsiExpand, AnExpansionPastOneMebibyteEndsTheCompileWithoutAsking)
{
    Fixture f;
    f.Set("a", QString(1000, u'x'));
    QString text;
    // Each element doubles a. Ten doublings give 1000 * 1024 = 1024000 characters, still below
    // 1048576; the eleventh would give 2048000 and fails. The twelfth is there to show that
    // nothing runs after that.
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("<esiset #a#=#a##a#></esiset>");
    text += QStringLiteral("<esiget text=after>1</esiget>");
    EXPECT_TRUE(f.Scan(text).endsWith(QStringLiteral("<esiget text=after>1</esiget>")));
    EXPECT_TRUE(f.Session.EsiAborted);
    EXPECT_TRUE(f.Host.Prompts.isEmpty());
    ASSERT_EQ(f.Host.Markers.size(), 2);
    EXPECT_EQ(f.Host.Markers[0],
              QStringLiteral("2~doc.htm(1): Fatal error: Expanding variable \"#a#\" gives more than 1 MiB of text"));
    EXPECT_EQ(f.Host.Markers[1], QStringLiteral("2~doc.htm(1): * ESI COMPILATION ABORTED! *"));
    // The failed doubling must leave the earlier value in place. Its size also shows that the
    // limit counts characters and not bytes, as 1024000 UTF-16 units already take about 2 MB.
    EXPECT_EQ(f.Session.EsiVarValues.at(0).size(), 1024 * 1000);
    // The eleventh element counts because the host had already been called when its expansion
    // failed.
    EXPECT_EQ(f.Host.Elements, 11);
}

TEST(EsiExpand, ManyReferencesAskAtEachOneAfterTheFiftieth)
{
    Fixture f;
    QString text;
    // None of these names is set, so references to unknown variables count as well. The 51st and
    // the 52nd each ask once, which gives the two prompts below.
    for (int i = 0; i < 52; ++i)
        text += QStringLiteral("#v%1#").arg(i);
    // Repeats of one reference count once.
    text += QStringLiteral("#v0##v0#");
    f.Host.DefaultAnswer = true;
    f.Expand(text);
    EXPECT_EQ(f.Host.Prompts.size(), 2);
}

TEST(EsiCondition, Comparisons)
{
    struct Case {
        const char *Locale;
        const char *Condition;
        bool Holds;
        const char *Warning; // empty: none
    };
    // Upper-case operators compare numbers and lower-case ones compare text: "5 gt 30" holds
    // because "5" sorts after "3", while "5 GT 30" fails. The right side runs to the end, so "5"
    // differs from "5 and more". The left side is measured as written and in characters: "a" and
    // the two-character name near the end are too short, while the three characters of "#x#" are
    // enough.
    const Case cases[] = {
        {"en_US", "#x# GT 3", true, ""},
        {"en_US", "#x# gt 3", true, ""},
        {"en_US", "#x# gt 30", true, ""},
        {"en_US", "#x# GT 30", false, ""},
        {"en_US", "a eq a", false, "2~doc.htm(1): Warning: Invalid condition syntax \"a eq a\"; condition failed"},
        {"en_US", "#x# Eq 5", false, ""},
        {"en_US", "#x# XX 5", false, "2~doc.htm(1): Warning: Invalid operator \"XX\"; condition failed"},
        {"en_US", "#x# EQ", false, "2~doc.htm(1): Warning: Invalid condition syntax \"#x# EQ\"; condition failed"},
        {"en_US", "#x# EQ 5.0", true, ""},
        {"en_US", "#x# eq 5.0", false, ""},
        {"en_US", "#x# ne 5 and more", true, ""},
        {"en_US", "2.5 GT 2", true, ""},
        {"en_US", "1,000 GT 2", false,
         "2~doc.htm(1): Warning: Numerical value expected left of operator \"GT\", but \"1,000\" found; condition "
         "failed"},
        {"en_US", "#x# LT abc", false,
         "2~doc.htm(1): Warning: Value expected right of operator \"LT\", but \"abc\" found; condition failed"},
        {"de_DE", "2,5 GT 2", true, ""},
        {"de_DE", "2.5 GT 2", false,
         "2~doc.htm(1): Warning: Numerical value expected left of operator \"GT\", but \"2.5\" found; condition "
         "failed"},
        // The lower-case operators compare UTF-16 units, so "Z" sorts before "a".
        {"en_US", "Zed lt abc", true, ""},
        {"en_US", "\xc5\x9f\xe4\xb8\xadx gt abc", true, ""},
        {"en_US", "\xc5\x9f\xe4\xb8\xad gt abc", false,
         "2~doc.htm(1): Warning: Invalid condition syntax \"\xc5\x9f\xe4\xb8\xad gt abc\"; condition failed"},
    };
    // Keeps the current default locale. The default applies to the whole process, so without the
    // restore after the loop later tests would run under the last row's locale.
    const QLocale saved;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Locale) + " " + c.Condition);
        // Numbers are read by the default locale: "2,5" is a number under de_DE and "2.5" is not.
        // An ASSERT in this loop would return early and skip the restore, so the checks are
        // EXPECTs.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
        Fixture f;
        f.Set("x", QStringLiteral("5"));
        EXPECT_EQ(f.Engine.EvaluateESICondition(QString::fromUtf8(c.Condition), QStringLiteral("doc.htm")), c.Holds);
        // An empty string means that no marker may appear. Otherwise the whole list is compared,
        // so a second, unexpected marker fails the row too.
        if (*c.Warning)
            EXPECT_EQ(f.Host.Markers, QStringList{QString::fromUtf8(c.Warning)});
        else
            EXPECT_TRUE(f.Host.Markers.isEmpty()) << f.Host.Markers.join(u'|').toStdString();
    }
    QLocale::setDefault(saved);
}

TEST(EsiPlace, LayoutAndDestination)
{
    struct Case {
        const char *Name;
        const char *Element;
        std::vector<std::pair<const char *, const char *>> Attributes;
        bool NewLineMark;
        const char *Output;
        const char *Placed;
        const char *Warning;
    };
    // With new lines on, the output gets a line break on both sides and three blanks before its
    // lines; with them off, only the lines after the first are indented. nl and nnl override the
    // host's mode, and nnl wins over nl. An invalid destination loses the output instead of
    // leaving it in the document.
    const Case cases[] = {
        {"new line on", "esiget", {}, true, "a\r\nb", "\r\n   a\r\n   b\r\n", ""},
        {"new line off", "esiget", {}, false, "a\r\nb", "a\r\n   b", ""},
        {"nl", "esiget", {{"nl", ""}}, false, "a", "\r\n   a\r\n", ""},
        {"nnl", "esiget", {{"nnl", ""}}, true, "a", "a", ""},
        {"nnl over nl", "esiget", {{"nl", ""}, {"nnl", ""}}, true, "a", "a", ""},
        {"esiout", "esiout", {}, true, "a", "", ""},
        {"esiset", "esiset", {{"dest", "#v#"}}, true, "a", "a", ""},
        {"empty output", "esiget", {}, true, "", "", ""},
        {"dest", "esiget", {{"dest", "#w#"}}, true, "a", "", ""},
        {"dest without marks", "esiget", {{"dest", "v"}}, true, "a", "",
         "2~doc.htm(1): Warning: Invalid destination variable \"v\"; result lost"},
        {"dest of one mark", "esiget", {{"dest", "#"}}, true, "a", "",
         "2~doc.htm(1): Warning: Invalid destination variable \"#\"; result lost"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        f.Host.NewLine = c.NewLineMark;
        TEsiAttributes attributes;
        for (const auto &[name, value] : c.Attributes)
            attributes.push_back({QString::fromLatin1(name), QString::fromLatin1(value), false});
        QString output = QString::fromLatin1(c.Output);
        f.Engine.PlaceESIOutput(QString::fromLatin1(c.Element), output, attributes, QStringLiteral("doc.htm"));
        EXPECT_EQ(output, QString::fromLatin1(c.Placed));
        if (*c.Warning)
            EXPECT_EQ(f.Host.Markers, QStringList{QString::fromLatin1(c.Warning)});
        else
            EXPECT_TRUE(f.Host.Markers.isEmpty());
    }
    // The table shows that a destination empties the output, not where the text went. This case
    // reads it back, under a name written in the other case.
    Fixture f;
    TEsiAttributes attributes{{QStringLiteral("dest"), QStringLiteral("#W#"), false}};
    QString output = QStringLiteral("x'{");
    f.Engine.PlaceESIOutput(QStringLiteral("esiget"), output, attributes, QStringLiteral("doc.htm"));
    EXPECT_EQ(f.Engine.GetESIVariable(0, QStringLiteral("w"), false, QStringLiteral("doc.htm")), QStringLiteral("x'{"));
}

// Joins name and value in list order. A bare token and an attribute with an empty value look the
// same here, both as "nl=".
QString attributeList(const TEsiAttributes &attributes)
{
    QStringList parts;
    for (const TEsiAttribute &a : attributes)
        parts << a.Name + u'=' + a.Value;
    return parts.join(u'|');
}

TEST(EsiSplit, Forms)
{
    struct Case {
        const char *Name;
        const char *Tag;
        const char *Attributes;
    };
    // Names are lowered and values keep their case. In "a==b" the value is "=b". A quote that is
    // not closed is dropped, so the value ends at the next blank and the rest becomes a token of
    // its own.
    const Case cases[] = {
        {"unquoted", "esiget text=abc", "text=abc"},
        {"quoted with blanks", "esiget text=\"a b  c\"", "text=a b  c"},
        {"bare token", "esiget nl", "nl="},
        {"three forms in order", "esiget a=1 b=\"x y\" nl c=3", "a=1|b=x y|nl=|c=3"},
        {"no attributes", "esiget", ""},
        {"capitals", "ESIGET TEXT=Abc", "text=Abc"},
        {"duplicates kept in order", "esiget text=a text=b", "text=a|text=b"},
        {"TAB", "esiget\ttext=a\tnl", "text=a|nl="},
        {"CR LF", "esiget\r\ntext=a\r\nnl", "text=a|nl="},
        {"lone LF", "esiget\ntext=a", "text=a"},
        {"above Latin-1", "esiget text=\xc5\x9f\xe4\xb8\xad x=\"\xc3\xbf\"", "text=\xc5\x9f\xe4\xb8\xad|x=\xc3\xbf"},
        {"the element name is no attribute", "esiget get", "get="},
        {"the name's letters again", "esiget get get", "get=|get="},
        {"value with equals", "esiget a==b", "a==b"},
        {"quote left open", "esiget a=\"b c", "a=b|c="},
        {"odd quote in bare", "esiget a=b\"c", "a=b|\"c="},
        {"binary", "esiget \x01\x02 a=b", "a=b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        TEsiAttributes attributes;
        EXPECT_TRUE(f.Engine.SplitESIAttributes(QString::fromUtf8(c.Tag), attributes, QStringLiteral("doc.htm")));
        EXPECT_EQ(attributeList(attributes), QString::fromUtf8(c.Attributes));
    }
}

TEST(EsiSplit, VariableTokensAndFirstWins)
{
    Fixture f;
    // The quotes are escaped so that they are stored as single ones. Plain ones would be stored as
    // double quotes and then read as the delimiters of the value.
    f.Set("v", QStringLiteral("text=\\'a\\' nnl"));
    TEsiAttributes attributes;
    ASSERT_TRUE(f.Engine.SplitESIAttributes(QStringLiteral("esiget #v# text=b"), attributes, QStringLiteral("d")));
    // The value of the bare token is split in turn and its attributes go to the end of the list,
    // so an attribute written in the tag comes before one of the same name from a variable.
    EXPECT_EQ(attributeList(attributes), QStringLiteral("text=b|text='a'|nnl="));
    QString value;
    EXPECT_TRUE(TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("text"), &value));
    EXPECT_EQ(value, QStringLiteral("b"));
    EXPECT_TRUE(attributes[0].Used);
    // The later duplicate stays unused, so it still counts as redundant.
    EXPECT_FALSE(attributes[1].Used);
    EXPECT_FALSE(TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("dest")));
}

TEST(EsiSplit, TheFiftySecondTokenAsks)
{
    // Each token's value is the token again: "v." is no reference, so it stays.
    Fixture f;
    f.Set("v.", QStringLiteral("\\#v.\\#"));
    // The value puts the same token back into the tag, so splitting would not end by itself. The
    // single no is what stops it.
    f.Host.Answers = {false};
    const QString out = f.Scan(QStringLiteral("x<esiget #v.#>old</esiget>y"));
    EXPECT_EQ(out, QStringLiteral("x<esiget #v.#></esiget>y"));
    ASSERT_EQ(f.Host.Prompts.size(), 1);
    EXPECT_TRUE(f.Host.Prompts[0].startsWith(QStringLiteral("50 loops while expanding ESI tag \"esiget #v.#\"")))
        << f.Host.Prompts[0].toStdString();
    EXPECT_EQ(f.Host.Markers, QStringList{QStringLiteral("2~doc.htm(1): * ESI COMPILATION ABORTED! *")});
    EXPECT_EQ(f.Host.Status, QStringList{QStringLiteral("ESI compilation aborted on user request")});
    // The refusal comes while the tag is still being split, before the host is asked to run the
    // element. Its content is emptied all the same.
    EXPECT_EQ(f.Host.Elements, 0);
}

TEST(EsiScan, Documents)
{
    struct Case {
        const char *Name;
        const char *Before;
        const char *After;
        const char *Markers; // joined by |
    };
    const Case cases[] = {
        {"compile", "a<esiget text=x>old</esiget>b", "a<esiget text=x>x</esiget>b", ""},
        {"again gives the same", "a<esiget text=x>x</esiget>b", "a<esiget text=x>x</esiget>b", ""},
        {"capitals", "<ESIGET TEXT=x>old</ESIGET>", "<ESIGET TEXT=x>x</ESIGET>", ""},
        {"name then line break", "<esiget\r\ntext=x>old</esiget>", "<esiget\r\ntext=x>x</esiget>", ""},
        {"name then TAB", "<esiget\ttext=x>old</esiget>", "<esiget\ttext=x>x</esiget>", ""},
        {"stray closing tag", "a\r\n<esiget>1</esiget>\r\n</esiget>", "a\r\n<esiget>1</esiget>\r\n</esiget>",
         "2~doc.htm(3): Fatal error: ESI closing tag found, but opening tag expected|"
         "2~doc.htm(3): * ESI COMPILATION ABORTED! *"},
        {"not closed", "a\n<esiget x=1>1", "a\n<esiget x=1>1",
         "2~doc.htm(2): Fatal error: No closing tag found for <esiget> tag|2~doc.htm(2): * ESI COMPILATION ABORTED! *"},
        {"other closing tag inside", "<esiget text=x>1</esiset>2</esiget>", "<esiget text=x>x</esiget>", ""},
        {"nested same name", "<esiget text=x>1<esiget text=y>2</esiget>3</esiget>z",
         "<esiget text=x>x</esiget>z", ""},
        {"unknown element", "<esifoo>1</esifoo>", "<esifoo>[esifoo]</esifoo>", ""},
        {"output holding an element", "<esiget text=\"{esiget text=q}{/esiget}\">1</esiget>",
         "<esiget text=\"{esiget text=q}{/esiget}\"><esiget text=q></esiget></esiget>", ""},
        {"no tag end", "ok<esiget text=x>1</esiget>\r\n<esibad\r\nmore text",
         "ok<esiget text=x>x</esiget>\r\n<esibad\r\nmore text",
         "2~doc.htm(2): Fatal error: No closing tag found for <esibad> tag|2~doc.htm(2): * ESI COMPILATION ABORTED! *"},
        {"lines counted", "a\r\nb\n\r<esiget text=#nobody# x=1>1</esiget>", "a\r\nb\n\r<esiget text=#nobody# x=1></esiget>",
         "2~doc.htm(4): Warning: Attribute \"x\" not recognized or redundant; ignored"},
        {"no ESI at all", "<p>plain</p>", "<p>plain</p>", ""},
        {"empty", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        // Debug mode makes leftover attributes visible, so a row without markers also shows that
        // its attributes were consumed.
        f.Host.Debug = true;
        f.Set("x", QStringLiteral("x"));
        EXPECT_EQ(f.Scan(QString::fromUtf8(c.Before)), QString::fromUtf8(c.After));
        EXPECT_EQ(f.Host.Markers.join(u'|'), QString::fromUtf8(c.Markers));
    }
}

TEST(EsiScan, ClearEmptiesEveryContentAndRunsNothing)
{
    Fixture f;
    EXPECT_EQ(f.Scan(QStringLiteral("<esiset name=a value=b>x</esiset><esiget text=y>z</esiget>"), true),
              QStringLiteral("<esiset name=a value=b></esiset><esiget text=y></esiget>"));
    EXPECT_EQ(f.Host.Elements, 0);
    EXPECT_EQ(f.Session.IndexOf(QStringLiteral("a")), -1);
}

TEST(EsiScan, VariablesCarryFromElementToElement)
{
    Fixture f;
    // The second tag may be expanded only after the first element has run, since #t# does not
    // exist before that. The line breaks if tags are split ahead of time.
    EXPECT_EQ(f.Scan(QStringLiteral("<esiset #t#={b}hi{/b}></esiset><esiget text=#t#>old</esiget>")),
              QStringLiteral("<esiset #t#={b}hi{/b}></esiset><esiget text=#t#><b>hi</b></esiget>"));
}

TEST(EsiScan, UnbalancedOutputSkipsToTheClosingTag)
{
    Fixture f;
    // The output of esia opens a tag that nothing closes. The scan must not search for its end in
    // the rest of the document, but go on behind </esia>, so that esib still runs.
    f.Host.Element = [](TEsiEngine &, const QString &name, TEsiAttributes &) {
        return TEsiElementResult{name == u"esia" ? QStringLiteral("<esiq>") : QStringLiteral("B"), true};
    };
    EXPECT_EQ(f.Scan(QStringLiteral("<esia></esia><esib></esib>")),
              QStringLiteral("<esia><esiq></esia><esib>B</esib>"));
    EXPECT_EQ(f.Host.Markers.size(), 2);
}

TEST(EsiScan, FiftyFirstElementAsks)
{
    QString text;
    // Questions come before the 51st and the 101st element, so 101 is the smallest count that
    // gives two.
    for (int i = 0; i < 101; ++i)
        text += QStringLiteral("<esiget text=a>x</esiget>\r\n");
    Fixture yes;
    yes.Host.DefaultAnswer = true;
    yes.Scan(text);
    EXPECT_EQ(yes.Host.Prompts.size(), 2);
    EXPECT_EQ(yes.Host.Elements, 101);

    Fixture no;
    no.Host.Answers = {false};
    const QString out = no.Scan(text);
    EXPECT_EQ(no.Host.Elements, 50);
    // There is one element per line, so the line in the marker is also the number of the refused
    // element.
    EXPECT_EQ(no.Host.Markers, QStringList{QStringLiteral("2~doc.htm(51): * ESI COMPILATION ABORTED! *")});
    EXPECT_TRUE(no.Session.EsiAborted);
    // The 51st element lost its content; those after it are untouched.
    const QStringList lines = out.split(QStringLiteral("\r\n"));
    // The text ends in a line break, so 101 elements split into 102 parts, the last one empty.
    // This is an ASSERT because the checks below index into the list.
    ASSERT_EQ(lines.size(), 102);
    EXPECT_EQ(lines[49], QStringLiteral("<esiget text=a>a</esiget>"));
    EXPECT_EQ(lines[50], QStringLiteral("<esiget text=a></esiget>"));
    EXPECT_EQ(lines[51], QStringLiteral("<esiget text=a>x</esiget>"));
}

TEST(EsiScan, SelfReferenceRefusedStopsTheDocument)
{
    Fixture f;
    f.Set("self", QStringLiteral("\\#self\\#"));
    f.Host.Answers = {false};
    // The element that met the refusal loses its old content, while the one after it is not
    // reached and keeps its 2. The reference in the tag stays as written.
    EXPECT_EQ(f.Scan(QStringLiteral("<esiget text=#self#>1</esiget><esiget text=b>2</esiget>")),
              QStringLiteral("<esiget text=#self#></esiget><esiget text=b>2</esiget>"));
    EXPECT_EQ(f.Host.Infos.size(), 1);
    EXPECT_EQ(f.Host.Markers, QStringList{QStringLiteral("2~doc.htm(1): * ESI COMPILATION ABORTED! *")});
    EXPECT_EQ(f.Host.Status, QStringList{QStringLiteral("ESI compilation aborted on user request")});
}

TEST(EsiScan, RedundantAttributesOnlyForAcceptedElementsInDebugMode)
{
    for (const bool debug : {false, true}) {
        Fixture f;
        f.Host.Debug = debug;
        // a is not set, so the first condition does not hold and "extra" goes unreported. The
        // second element runs, takes its text and leaves "more" over, which is reported in debug
        // mode.
        f.Scan(QStringLiteral("<esiget text=a extra condition=\"#a# eq b\">1</esiget><esiget text=a more>1</esiget>"));
        EXPECT_EQ(f.Host.Markers.join(u'|'),
                  debug ? QStringLiteral("2~doc.htm(1): Warning: Attribute \"more\" not recognized or redundant; ignored")
                        : QString());
    }
}

TEST(EsiScan, HostileTextEnds)
{
    Fixture big;
    // The tag has no end, so the search runs through ten million characters and the document must
    // come back unchanged.
    const QString longTag = QStringLiteral("before<esiget ") + QString(10 * 1024 * 1024, u'a');
    EXPECT_EQ(big.Scan(longTag), longTag);
    EXPECT_EQ(big.Host.Markers.size(), 2);

    Fixture many;
    many.Host.DefaultAnswer = true;
    QString text;
    // With this many elements, work that goes over the whole document again for each one would
    // show as a very long run.
    for (int i = 0; i < 100000; ++i)
        text += QStringLiteral("<esiget text=a></esiget>\n");
    // Empty output onto empty contents leaves the text as it was, so it can be compared with the
    // input.
    many.Host.Element = [](TEsiEngine &, const QString &, TEsiAttributes &) { return TEsiElementResult{}; };
    EXPECT_EQ(many.Scan(text), text);
    EXPECT_EQ(many.Host.Elements, 100000);

    Fixture binary;
    QString noise;
    // The remainder stays below 0xD7FF, so no surrogates occur, and i = 0 puts a null character at
    // the very start. The largest product, 4095 * 7919, still fits in an int.
    for (int i = 0; i < 4096; ++i)
        noise += QChar(char16_t((i * 7919) % 0xD7FF));
    noise += QStringLiteral("<esi\x01\xff>\x00</esi\x01\xff>");
    // The resulting text is not checked. The test passes if the scan returns.
    binary.Scan(noise);
    SUCCEED();
}

} // namespace
