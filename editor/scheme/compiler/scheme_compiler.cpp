// The scheme-script compiler: the compile driver, the shared value forms and every
// section of the script language.
#include "editor/scheme/compiler/scheme_compiler.h"

#include "editor/scheme/compiler/scheme_compiler_strings.h"
#include "editor/scheme/compiler/scheme_lexer.h"
#include "editor/text/tab_columns.h"
#include "editor/scheme/token_handlers.h"
#include "platform/delphi_format.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Longer language names and wrap overrides are cut to these lengths with left(), not rejected. An
// indent step outside 0 to MaxIndentStep instead stops the compile with a range error.
constexpr int LanguageNameMax = 35;
constexpr int WrapOverrideMax = 35;
constexpr int MaxIndentStep = 20;
// Body and end parts name handler-table positions; keyword-handler start parts may
// also name the built-ins 10 to 20 directly.
constexpr int MaxHandlerPosition = HandlerTableSize - 1;
constexpr int MaxHandlerStartNumber = STD_C_STRING_SQ;
// Parentheses nest no deeper, so that a damaged or hostile script cannot exhaust
// the stack.
constexpr int MaxExpressionDepth = 256;

// Folds the ASCII letters a to z to upper case, so 'a' (97) becomes 65, and passes other
// characters through. The result is narrowed to one byte, so the caller must have limited c to 0
// to 255 first, as ParseKey does.
quint8 upperAZ(char16_t c)
{
    return quint8((c >= u'a' && c <= u'z') ? c - 32 : c);
}

// Reads one script into scratch tables and settings.
class TScriptCompiler {
public:
    // Holds references only: the lexer, tables and settings must outlive the compiler. Sections
    // write straight into the tables and settings as they are parsed, so a failure leaves them
    // half filled. Compile therefore passes a scratch pair.
    TScriptCompiler(TSYM_Compiler &lexer, TTokenizerTables &tables, TSM_Settings &settings)
        : FLex(lexer), FTables(tables), FSettings(settings) {}

    // FToken is the one token of lookahead for the whole class. Each parsing method expects its
    // first token to be current already and leaves FToken on the first token it did not use.
    void Run();

private:
    // Token operations.
    void Advance() { FToken = FLex.GetToken(); }
    // Does not return, so callers can use it as the last statement of a value-returning method.
    // The lexer raises the error, with the message text looked up by id.
    [[noreturn]] void Fail(int id) const { FLex.Error(SchemeCompilerText(id)); }
    // Checks the current token, then steps past it. Any string or number value the token carried
    // has to be taken from the lexer before this call.
    void Expect(int token, int id)
    {
        Check(token, id);
        Advance();
    }
    // Drops the current token unchecked, requires the next one to be the given token and steps
    // past that too. It suits a keyword that has already been recognised, as in "name =".
    void ExpectNext(int token, int id)
    {
        Advance();
        Expect(token, id);
    }
    // Tests without moving on, so StringValue() and RawText() still belong to the token just
    // checked.
    void Check(int token, int id) const
    {
        if (FToken != token)
            Fail(id);
    }
    void CheckNext(int token, int id)
    {
        Advance();
        Check(token, id);
    }
    // Makes commas optional between list items: "1 2" and "1, 2" read alike, and a trailing comma
    // before the closing bracket is accepted.
    void SkipComma()
    {
        if (FToken == tkComma)
            Advance();
    }
    // Both limits are inclusive, and they appear in the message. This throws directly instead of
    // going through the lexer's Error as Fail does.
    static void RangeCheck(qint64 value, int low, int high)
    {
        if (value < low || value > high)
            throw ESyntaxEditor(orv::Format(SchemeCompilerText(sidRangeError), {low, high}));
    }
    // Entry loops use this to decide whether another item follows. A leading plus or minus does
    // not start a value, which lets CompileStateClauses use those tokens as its own markers.
    bool AtTermStart() const { return FToken == tkNumber || FToken == tkLParen; }

    // Value forms.
    qint32 ParseExpression();
    qint32 ParseTerm();
    quint8 ParseByte();
    TByteSet ParseStateList();
    quint8 ParseDefaultMark();
    QString ParseString();
    QString ParseRawString();
    quint16 ParseKey();
    orv::TShortCut ParseModifiers();
    quint8 ParseFontStyle();

    // Sections.
    void CompileLanguage();
    void CompileEditableStyles();
    void CompileContextStates();
    void CompileMap();
    void CompileEffects();
    void CompileKeys();
    void CompileAutoReplace();
    void CompileTemplates();
    void CompileWords();
    void CompileKwTables();
    void CompileHandlers();
    void CompileTokens();
    void CompileTokenEntry(std::array<std::optional<TTokenDefinition>, 256> &table, quint8 state);
    void CompileStates();
    void CompileContainers();
    void CompileStateClauses(TTokenRecord &record);
    void Finish();

    // Specifiers and character descriptions.
    TSM_CharGroup SingleSpec(const QString &raw);
    void EndSpecs(const QString &raw, TParserEndPart &end);
    bool AtSpecifierStart() const { return FToken == tkString || FToken == tkMatch || AtTermStart(); }
    qint32 ParseMatch();
    TParserPart ParsePart(int maxPosition);
    TParserEndPart ParseEndPart();
    TTokenRecord &Record(quint8 token, const TByteSet &validIn);

    TSYM_Compiler &FLex;
    TTokenizerTables &FTables;
    TSM_Settings &FSettings;
    // Meaningless until Run reads the first token.
    int FToken = tkNone;
    // Number of parentheses open around the current term. It is not restored when an error is
    // thrown, but every catch in this class ends in Fail, so no parsing continues with a stale
    // count.
    int FDepth = 0;
};

// Dispatches on section keywords, which may come in any order and may repeat. The keyword is left
// current for the section method to consume. A section returns at the first token it does not
// know, and that token must then be another section keyword or the end, otherwise the script is
// rejected here.
void TScriptCompiler::Run()
{
    Advance();
    for (;;) {
        switch (FToken) {
        case tkLanguage: CompileLanguage(); break;
        case tkWords: CompileWords(); break;
        case tkKwTables: CompileKwTables(); break;
        case tkHandler: CompileHandlers(); break;
        case tkTokens: CompileTokens(); break;
        case tkMap: CompileMap(); break;
        case tkEffects: CompileEffects(); break;
        case tkStates: CompileStates(); break;
        case tkContainers: CompileContainers(); break;
        case tkKeys: CompileKeys(); break;
        case tkAutoReplace: CompileAutoReplace(); break;
        case tkTemplates: CompileTemplates(); break;
        default: Fail(sidScriptSyntaxError);
        }
        // The end is tested only after a section has been compiled, so a script without any
        // section fails with a syntax error in the switch above.
        if (FToken == tkEnd)
            break;
    }
    Finish();
}

// Gives the tokens without context states of their own the start states, using their final value.
// This matters for scripts without a context-states section, since that section does the same
// filling itself.
void TScriptCompiler::Finish()
{
    for (TByteSet &states : FTables.ContextState)
        if (states.IsEmpty())
            states = FTables.StartStates;
}

// ---- value forms ----

qint32 TScriptCompiler::ParseExpression()
{
    // The operators have equal precedence: 1 or 1 plus 1 is (1 or 1) + 1 = 2, not 3. Unsigned
    // arithmetic makes overflow well defined, and 1 - 2 wraps to 0xFFFFFFFF, which is returned as
    // -1.
    try {
        // 32-bit arithmetic that wraps, evaluated left to right.
        quint32 value = quint32(ParseTerm());
        // Two values side by side need no separator, because a number that follows without an
        // operator ends the first expression. The map section relies on this for its pairs.
        for (;;) {
            const int op = FToken;
            if (op != tkPlus && op != tkMinus && op != tkOr)
                break;
            Advance();
            const quint32 term = quint32(ParseTerm());
            if (op == tkPlus)
                value += term;
            else if (op == tkMinus)
                value -= term;
            else
                value |= term;
        }
        return qint32(value);
    } catch (const ESyntaxEditor &) {
        // Replaces whatever ESyntaxEditor arose while an operand was read, so an error deep inside
        // nested parentheses is reported as a missing expression.
        Fail(sidExpressionExpected);
    }
}

qint32 TScriptCompiler::ParseTerm()
{
    if (FToken == tkNumber) {
        // The value is taken before Advance, which makes the lexer move to the next token.
        const qint32 value = FLex.NumberValue();
        Advance();
        return value;
    }
    if (FToken == tkLParen) {
        // ParseTerm and ParseExpression call each other once per parenthesis, so this bounds the
        // recursion. With a limit of 256, the 257th nested parenthesis fails.
        if (FDepth >= MaxExpressionDepth)
            Fail(sidExpressionExpected);
        ++FDepth;
        Advance();
        const qint32 value = ParseExpression();
        Expect(tkRParen, sidRParenExpected);
        --FDepth;
        return value;
    }
    Fail(sidScriptSyntaxError);
}

// The check runs on the full 32-bit result before narrowing, so 256 or -1 raises a range error
// instead of turning into 0 or 255.
quint8 TScriptCompiler::ParseByte()
{
    const qint32 value = ParseExpression();
    RangeCheck(value, 0, 255);
    return quint8(value);
}

TByteSet TScriptCompiler::ParseStateList()
{
    TByteSet states;
    // The opening bracket is optional here because CompileKwTables has already consumed it; the
    // other callers test for it first. The closing bracket is required either way. An empty list
    // gives an empty set, and what that means is left to the caller.
    if (FToken == tkLBracket)
        Advance();
    while (AtTermStart()) {
        states.Include(ParseByte());
        SkipComma();
    }
    Expect(tkRBracket, sidRBracketExpected);
    return states;
}

// Reads the optional mark in front of a colour: "[*]" gives 1, while "[]" or no bracket gives 0.
// The colour itself still has to follow, even when the mark is set.
quint8 TScriptCompiler::ParseDefaultMark()
{
    if (FToken != tkLBracket)
        return 0;
    Advance();
    quint8 mark = 0;
    if (FToken == tkStar) {
        mark = 1;
        Advance();
    }
    Expect(tkRBracket, sidRBracketExpected);
    return mark;
}

QString TScriptCompiler::ParseString()
{
    Check(tkString, sidStringExpected);
    const QString value = FLex.StringValue();
    Advance();
    return value;
}

// Like ParseString but returns the lexer's raw text. It is used where the string goes on to a
// parser of its own or to a table that takes it raw, such as tab columns, trigger keys and keyword
// tables.
QString TScriptCompiler::ParseRawString()
{
    Check(tkString, sidStringExpected);
    const QString value = FLex.RawText();
    Advance();
    return value;
}

// A key is a one-character string or a numeric code. Letters given as strings are folded to upper
// case, so "a" and "A" both give 65, while a numeric code is kept as written: 97 stays 97.
quint16 TScriptCompiler::ParseKey()
{
    if (FToken == tkString) {
        const QString value = FLex.StringValue();
        if (value.size() != 1)
            Fail(sidSingleCharSpecifier);
        const char16_t c = value[0].unicode();
        // A key code is one byte: a character beyond it names no key.
        RangeCheck(c, 0, 255);
        Advance();
        return upperAZ(c);
    }
    if (!AtTermStart())
        Fail(sidKeySpecRequired);
    return ParseByte();
}

// No bracket means no modifiers, and nothing is consumed. Commas between the modifiers are
// optional, and repeating one has no effect because the bits are combined with or.
orv::TShortCut TScriptCompiler::ParseModifiers()
{
    if (FToken != tkLBracket)
        return 0;
    Advance();
    orv::TShortCut modifiers = 0;
    for (;;) {
        if (FToken == tkShift)
            modifiers |= orv::scShift;
        else if (FToken == tkCtrl)
            modifiers |= orv::scCtrl;
        else if (FToken == tkAlt)
            modifiers |= orv::scAlt;
        else
            break;
        Advance();
        SkipComma();
    }
    Expect(tkRBracket, sidRBracketExpected);
    return modifiers;
}

// "[" font-style bit numbers "]"; only the low byte of a value counts, and values
// whose low byte names no style bit are ignored.
quint8 TScriptCompiler::ParseFontStyle()
{
    Expect(tkLBracket, sidLBracketExpected);
    quint8 style = 0;
    if (FToken != tkRBracket) {
        for (;;) {
            qint32 value = 0;
            try {
                value = ParseExpression();
            } catch (const ESyntaxEditor &) {
                Fail(sidBadFontStyle);
            }
            // For example, [0, 2] gives 1 | 4 = 5. A value of 256 has low byte 0 and so sets bit
            // 0, while 8 sets nothing. Negative values are masked the same way.
            const int bit = value & 0xFF;
            if (bit <= 7)
                style |= quint8(1u << bit);
            if (FToken != tkComma)
                break;
            // Commas are required between values here, unlike in state lists, and one before the
            // closing bracket fails because a value must follow it.
            Advance();
        }
    }
    Expect(tkRBracket, sidRBracketExpected);
    return style;
}

// ---- %%language ----

void TScriptCompiler::CompileLanguage()
{
    for (;;) {
        // The key is saved because FToken moves on to the value before the second switch runs. The
        // first switch accepts the key and consumes "=", the second stores the value. A new simple
        // setting needs a case in both: missing from the first it ends the section, missing from
        // the second its value is left unread.
        const int key = FToken;
        switch (key) {
        case tkLanguage: Advance(); continue;
        case tkEditableStyles: CompileEditableStyles(); continue;
        case tkContextStates: CompileContextStates(); continue;
        case tkName: case tkCase: case tkOptions: case tkExampleText: case tkWordWrapColumn:
        case tkGutter: case tkAnchor: case tkIndentStep: case tkWrapOverride: case tkStartState:
        case tkSelTextColor: case tkSelTextBack: case tkRightMargin: case tkFontName:
        case tkFontSize: case tkFontCharSet: case tkTabColumns: case tkTabDefault:
        case tkBoundStates: case tkGutterColor: case tkMarginColor: case tkMarginWidth:
        case tkGutterFontName: case tkGutterFontSize: case tkGutterFontColor:
        case tkGutterFontStyle:
            ExpectNext(tkEquals, sidEqualsExpected);
            break;
        default:
            return;
        }
        switch (key) {
        case tkName: FSettings.LanguageName = ParseString().left(LanguageNameMax); break;
        // Any nonzero value is stored as 1. The word and keyword-table sections pass on the flag
        // as it stands when they are compiled, so this setting has to precede them to take effect
        // there.
        case tkCase: FTables.LanguageCase = ParseExpression() != 0 ? 1 : 0; break;
        case tkOptions: FSettings.Options = quint32(ParseExpression()); break;
        case tkExampleText: FSettings.ExampleText = ParseString(); break;
        case tkWordWrapColumn: FSettings.WrapColumn = ParseExpression(); break;
        case tkGutter: FSettings.GutterWidth = ParseExpression(); break;
        case tkAnchor: {
            TByteSet anchors;
            if (FToken == tkLBracket)
                anchors = ParseStateList();
            else
                anchors.Include(ParseByte());
            // The anchor set is never left empty: "[]" falls back to state 0. A bare number gives
            // just that state, so 3 gives {3}.
            FTables.AnchorSet = anchors.IsEmpty() ? TByteSet{0} : anchors;
            break;
        }
        case tkIndentStep: {
            const qint32 step = ParseExpression();
            RangeCheck(step, 0, MaxIndentStep);
            FSettings.IndentStep = step;
            break;
        }
        case tkWrapOverride: FSettings.WrapOverride = ParseString().left(WrapOverrideMax); break;
        case tkStartState:
            // The two forms differ: a bracketed list is taken exactly as written, while a bare
            // number is added to state 0. So "[3]" gives {3} but 3 gives {0, 3}.
            if (FToken == tkLBracket) {
                FTables.StartStates = ParseStateList();
            } else {
                FTables.StartStates = TByteSet{0};
                FTables.StartStates.Include(ParseByte());
            }
            break;
        case tkSelTextColor:
            // The mark stands before the colour and has to be read first. The selection
            // background, gutter and margin colours follow the same pattern.
            FSettings.SelTextDefault = ParseDefaultMark();
            FSettings.SelTextColor = ParseExpression();
            break;
        case tkSelTextBack:
            FSettings.SelBackDefault = ParseDefaultMark();
            FSettings.SelTextBack = ParseExpression();
            break;
        case tkRightMargin: FSettings.RightMargin = ParseExpression(); break;
        case tkFontName: FSettings.FontName = ParseString(); break;
        case tkFontSize: FSettings.FontSize = ParseExpression(); break;
        case tkFontCharSet: FSettings.FontCharSet = ParseByte(); break;
        case tkTabColumns: {
            TTabColumnArray columns;
            // All columns are copied from the parsed array, so an earlier tab-column setting is
            // replaced as a whole.
            ParseTabColumns(ParseRawString(), columns);
            for (int n = 0; n < TSM_Settings::TabColumnCount; ++n)
                FSettings.SetTabColumn(n, columns[size_t(n)]);
            break;
        }
        case tkTabDefault: FSettings.TabDefault = ParseExpression(); break;
        case tkBoundStates:
            // Unlike the start state, a bare number here does not bring in state 0: 3 gives {3}.
            if (FToken == tkLBracket) {
                FTables.BoundStates = ParseStateList();
            } else {
                FTables.BoundStates.Clear();
                FTables.BoundStates.Include(ParseByte());
            }
            break;
        case tkGutterColor:
            FSettings.GutterDefault = ParseDefaultMark();
            FSettings.GutterColor = ParseExpression();
            break;
        case tkMarginColor:
            FSettings.MarginDefault = ParseDefaultMark();
            FSettings.MarginColor = ParseExpression();
            break;
        case tkMarginWidth: FSettings.MarginWidth = ParseExpression(); break;
        case tkGutterFontName: FSettings.GutterFont().SetName(ParseString()); break;
        case tkGutterFontSize: FSettings.GutterFont().SetSize(ParseExpression()); break;
        case tkGutterFontColor: FSettings.GutterFont().SetColor(ParseExpression()); break;
        case tkGutterFontStyle: FSettings.GutterFont().SetStyle(ParseFontStyle()); break;
        default: break;
        }
    }
}

void TScriptCompiler::CompileEditableStyles()
{
    // Slots count from 1, and an empty name marks a free one. Starting at the first free slot lets
    // a later list add to an earlier one instead of overwriting it.
    int next = 1;
    while (next <= TSM_Settings::EditableStyleCount && !FSettings.GetEditableStyle(next).Name.isEmpty())
        ++next;
    if (next > TSM_Settings::EditableStyleCount)
        Fail(sidTooManyEditableStyles);
    ExpectNext(tkLParen, sidLParenExpected);
    for (;;) {
        const QString name = ParseString().left(TSM_Settings::EditableStyleNameMax);
        Expect(tkComma, sidCommaExpected);
        const qint32 style = ParseExpression();
        if (style < 0 || style > 255)
            Fail(sidValueMustBeByte);
        Expect(tkRParen, sidRParenExpected);
        // Repeated for each entry, because a list that began with free slots can run out of them
        // partway.
        if (next > TSM_Settings::EditableStyleCount)
            Fail(sidTooManyEditableStyles);
        FSettings.SetEditableStyle(next++, {name, quint8(style)});
        if (FToken != tkComma)
            return;
        ExpectNext(tkLParen, sidLParenExpected);
    }
}

void TScriptCompiler::CompileContextStates()
{
    Advance();
    // Written with or without "=": both forms are in use.
    if (FToken == tkEquals)
        Advance();
    for (;;) {
        Expect(tkLParen, sidLParenExpected);
        std::vector<quint8> tokens;
        // Several tokens can share one state set: "(5, 7 [1 2])" gives tokens 5 and 7 the states 1
        // and 2. The numbers end at the bracket, which may be left out.
        while (AtTermStart()) {
            tokens.push_back(ParseByte());
            SkipComma();
        }
        TByteSet states;
        if (FToken == tkLBracket)
            states = ParseStateList();
        Expect(tkRParen, sidRParenExpected);
        for (quint8 token : tokens) {
            // An empty set counts as not yet specified, so a token given without states can be
            // given again in the same section. A token repeated after receiving states raises the
            // error, even within one pair of parentheses.
            if (!FTables.ContextState[token].IsEmpty())
                throw ESyntaxEditor(orv::Format(SchemeCompilerText(sidContextStateRespecified), {int(token)}));
            FTables.ContextState[token] = states;
        }
        if (FToken != tkComma)
            break;
        Advance();
    }
    // Uses the start states as they stand at this point, so a start state set later does not
    // change the entries filled here. Entries filled with a non-empty set also count as specified
    // if a second context-states section follows.
    for (TByteSet &states : FTables.ContextState)
        if (states.IsEmpty())
            states = FTables.StartStates;
}

// ---- %%map, %%effects ----

void TScriptCompiler::CompileMap()
{
    for (;;) {
        if (FToken == tkMap) {
            Advance();
            continue;
        }
        if (!AtTermStart())
            return;
        // Entries are token and style pairs without separators. If a token is mapped twice,
        // SetTokenStyle is called for both in script order.
        const quint8 token = ParseByte();
        const quint8 style = ParseByte();
        FSettings.SetTokenStyle(token, style);
    }
}

void TScriptCompiler::CompileEffects()
{
    for (;;) {
        if (FToken == tkEffects) {
            Advance();
            continue;
        }
        if (!AtTermStart())
            return;
        const quint8 index = ParseByte();
        TStyleRecord style;
        style.FontStyle = ParseFontStyle();
        style.Foreground = ParseExpression();
        // A star follows its colour and marks it as default. The colour value must be present even
        // then, and it is stored along with the mark.
        if (FToken == tkStar) {
            style.DefaultForeground = 1;
            Advance();
        }
        style.Background = ParseExpression();
        if (FToken == tkStar) {
            style.DefaultBackground = 1;
            Advance();
        }
        // The word is compared without regard to case. Any other string is left unread, which ends
        // the section and makes Run report a syntax error.
        if (FToken == tkString && FLex.StringValue().toLower() == QLatin1String("hotspot")) {
            style.Hotspot = 1;
            Advance();
        }
        style.Defined = 1;
        // Style 0 may be defined again, the later definition replacing the earlier one. For other
        // indexes a second definition is an error.
        if (index != 0 && FSettings.GetStyle(index).Defined)
            Fail(sidDuplicateEffect);
        FSettings.SetStyle(index, style);
    }
}

// ---- %%keys, %%autoreplace, %%templates ----

void TScriptCompiler::CompileKeys()
{
    TKeyboardActionContoller &keys = FSettings.KeyMap();
    for (;;) {
        if (FToken == tkKeys) {
            // A keys section replaces the bindings before it, the defaults included.
            keys.Clear();
            Advance();
            continue;
        }
        if (!AtTermStart())
            return;
        // An entry is a command number with an optional parenthesised list of bindings and an
        // optional name, so a command can be named without being bound.
        const qint32 command = ParseExpression();
        if (FToken == tkLParen) {
            Advance();
            for (;;) {
                const orv::TShortCut modifiers = ParseModifiers();
                // Modifiers come before the key they belong to and are combined into the first key
                // only; the second key of a sequence is a plain code without modifiers.
                const orv::TShortCut first = orv::TShortCut(ParseKey() | modifiers);
                orv::TShortCut second = 0;
                if (FToken == tkComma) {
                    Advance();
                    second = ParseKey();
                }
                keys.AddKey(first, second, command);
                // The bar separates alternative bindings for the same command. It is a different
                // token from the expression operator tkOr, so a numeric key in front of it ends
                // cleanly.
                if (FToken != tkBar)
                    break;
                Advance();
            }
            Expect(tkRParen, sidRParenExpected);
        }
        if (FToken == tkString) {
            const QString name = FLex.StringValue();
            if (name.isEmpty())
                Fail(sidBlankKeyFunctionName);
            keys.SetCommandName(command, name);
            Advance();
        }
    }
}

void TScriptCompiler::CompileAutoReplace()
{
    TAutoReplace &list = FSettings.AutoReplace();
    for (;;) {
        if (FToken == tkAutoReplace) {
            // Each section keyword resets the list, so when the section appears more than once,
            // entries from the earlier ones are dropped.
            list.Reset();
            Advance();
        } else if (FToken == tkActionKeys) {
            ExpectNext(tkEquals, sidEqualsExpected);
            list.SetTriggerKeys(ParseRawString());
        } else if (FToken == tkString) {
            // The word is saved before ExpectNext moves the lexer past it to the "=" and the
            // replacement.
            const QString word = FLex.StringValue();
            ExpectNext(tkEquals, sidEqualsExpected);
            list.AddReplacement(word, ParseString());
        } else {
            return;
        }
    }
}

void TScriptCompiler::CompileTemplates()
{
    TCodeTemplates &templates = FSettings.CodeTemplates();
    for (;;) {
        if (FToken == tkTemplates) {
            // As with auto-replace, each section keyword clears the templates gathered so far.
            templates.Clear();
            Advance();
        } else if (FToken == tkHotKey) {
            ExpectNext(tkEquals, sidEqualsExpected);
            Expect(tkLParen, sidLParenExpected);
            const orv::TShortCut modifiers = ParseModifiers();
            const orv::TShortCut key = orv::TShortCut(ParseKey() | modifiers);
            Expect(tkRParen, sidRParenExpected);
            templates.HotKey = key;
        } else if (FToken == tkString) {
            const QString name = FLex.StringValue();
            Advance();
            QString description;
            // The description in parentheses is optional and stays empty when omitted. The
            // template text after "=" is required.
            if (FToken == tkLParen) {
                Advance();
                description = ParseString();
                Expect(tkRParen, sidRParenExpected);
            }
            Expect(tkEquals, sidEqualsExpected);
            templates.AddMacro(name, description, false, ParseString());
        } else {
            return;
        }
    }
}

// ---- character descriptions and specifiers ----

TSM_CharGroup TScriptCompiler::SingleSpec(const QString &raw)
{
    TSM_CharGroup group;
    // Positions in the raw text count from 1, and ParseCharGroup moves the position past what it
    // read. Anything left over means the string held more than one description, which is an error
    // here.
    int position = 1;
    ParseCharGroup(raw, position, group);
    if (position <= raw.size())
        Fail(sidSingleCharSpecifier);
    return group;
}

// Reads descriptions one after another until the text is used up, adding each to the tables'
// groups. An empty string gives no groups, and more than MaxGroups is an error.
void TScriptCompiler::EndSpecs(const QString &raw, TParserEndPart &end)
{
    int position = 1;
    while (position <= raw.size()) {
        if (end.Count >= TParserEndPart::MaxGroups)
            Fail(sidMaxFourCharSpecifiers);
        const int before = position;
        TSM_CharGroup group;
        ParseCharGroup(raw, position, group);
        // A call that consumes nothing would repeat forever at the same position, so it is turned
        // into an error.
        if (position <= before)
            Fail(sidSingleCharSpecifier);
        end.Groups[end.Count++] = FTables.AddGroup(group);
    }
}

qint32 TScriptCompiler::ParseMatch()
{
    ExpectNext(tkLParen, sidLParenExpected);
    const qint32 number = ParseExpression();
    Expect(tkRParen, sidRParenExpected);
    // Set for the whole scheme as soon as one part uses a custom handler. The handler number is
    // not range-checked, unlike the table positions in ParsePart and ParseEndPart.
    FTables.NeedsCustomParse = 1;
    return number;
}

// A start or body part: one character description, a custom handler, or a handler
// number, which must lie in 0 to maxPosition.
TParserPart TScriptCompiler::ParsePart(int maxPosition)
{
    TParserPart part;
    if (FToken == tkString) {
        // The group is built before Advance because RawText() belongs to the current string token.
        // Kind keeps its initial value for a character description and is set to 1 in the two
        // handler forms.
        part.Group = FTables.AddGroup(SingleSpec(FLex.RawText()));
        Advance();
    } else if (FToken == tkMatch) {
        part.Kind = 1;
        part.Custom = 1;
        part.Number = ParseMatch();
    } else {
        part.Kind = 1;
        part.Number = ParseExpression();
        RangeCheck(part.Number, 0, maxPosition);
    }
    return part;
}

TParserEndPart TScriptCompiler::ParseEndPart()
{
    TParserEndPart end;
    if (FToken == tkString) {
        // An end part may hold several descriptions in one string, where a start or body part
        // holds exactly one.
        EndSpecs(FLex.RawText(), end);
        Advance();
    } else if (FToken == tkMatch) {
        end.Kind = 1;
        end.Custom = 1;
        end.Number = ParseMatch();
    } else {
        end.Kind = 1;
        end.Number = ParseExpression();
        RangeCheck(end.Number, 0, MaxHandlerPosition);
    }
    return end;
}

// The token's record; a new one starts valid in validIn, an existing one gains it.
TTokenRecord &TScriptCompiler::Record(quint8 token, const TByteSet &validIn)
{
    // The returned reference points into the tables' own record, so callers change it in place.
    // Passing an empty set finds or creates the record without widening where the token is valid.
    std::optional<TTokenRecord> &record = FTables.TokenRecords[token];
    if (!record) {
        record.emplace();
        // A new record has empty Add and Remove sets, so it starts flagged as changing no state;
        // CompileStateClauses keeps the flag in step with them.
        record->NoStateChange = 1;
    }
    record->ValidIn.Unite(validIn);
    return *record;
}

// ---- %%words, %%kwTables ----

void TScriptCompiler::CompileWords()
{
    for (;;) {
        if (FToken == tkWords) {
            Advance();
            continue;
        }
        if (FToken != tkString)
            return;
        // An entry is a word, an end description and a token, with an optional state list. The
        // word must be saved before CheckNext moves on to the second string. An empty end
        // description is allowed and gives an empty group without calling SingleSpec.
        const QString word = FLex.StringValue();
        CheckNext(tkString, sidStringExpected);
        const QString endSpec = FLex.RawText();
        const TSM_CharGroup endGroup = endSpec.isEmpty() ? TSM_CharGroup() : SingleSpec(endSpec);
        Advance();
        const quint8 token = ParseByte();
        // Without a state list the word belongs to state 0.
        TByteSet states{0};
        if (FToken == tkLBracket)
            states = ParseStateList();
        try {
            // Any ESyntaxEditor from the keyword table is reported as a duplicate word at the
            // current script position.
            FTables.Keywords.AddKeyword(word, FTables.LanguageCase != 0, token, states, endGroup);
        } catch (const ESyntaxEditor &) {
            Fail(sidDuplicateWord);
        }
        TByteSet validIn = states;
        // The first word to create a token's record also makes the token valid in state 0. For
        // example, a word for token 7 with [2] gives {0, 2}, and a later one with [3] widens that
        // to {0, 2, 3}. The test must precede Record, which creates the record.
        if (!FTables.TokenRecords[token])
            validIn.Include(0);
        Record(token, validIn);
    }
}

void TScriptCompiler::CompileKwTables()
{
    for (;;) {
        if (FToken == tkKwTables) {
            Advance();
            continue;
        }
        if (FToken != tkForState)
            return;
        CheckNext(tkLBracket, sidLBracketExpected);
        Advance();
        TByteSet states;
        // Empty brackets mean state 0 here, whereas ParseStateList would return an empty set. That
        // is why the opening bracket is consumed first and this case is handled separately.
        if (FToken == tkRBracket) {
            states = TByteSet{0};
            Advance();
        } else {
            states = ParseStateList();
        }
        Expect(tkEndsWith, sidScriptSyntaxError);
        const QString endsWith = ParseRawString();
        Expect(tkLParen, sidLParenExpected);
        std::vector<TKeywordEntry> words;
        while (AtTermStart()) {
            const quint8 token = ParseByte();
            Expect(tkIs, sidScriptSyntaxError);
            for (;;) {
                words.push_back({ParseRawString(), token});
                if (FToken != tkComma)
                    break;
                // In (5 is "a", "b", 6 is "c") the comma after "b" is followed by a number, so the
                // inner loop ends and the outer one starts a new group for token 6.
                Advance();
                // A comma also separates one group from the next.
                if (FToken != tkString)
                    break;
            }
        }
        Expect(tkRParen, sidRParenExpected);
        FSettings.AddKeywordTable(states, endsWith, FTables.LanguageCase != 0, words);
    }
}

// ---- %%handler, %%tokens ----

void TScriptCompiler::CompileHandlers()
{
    for (;;) {
        if (FToken == tkHandler) {
            Advance();
            continue;
        }
        if (!AtTermStart())
            return;
        const quint8 token = ParseByte();
        THandlerEntry entry;
        // Remembered before ParsePart consumes the token. A custom start handler takes no end
        // part.
        const bool custom = FToken == tkMatch;
        entry.StartPart = ParsePart(MaxHandlerStartNumber);
        if (FToken == tkQuestion) {
            entry.StartPart.EndFirst = 1;
            Advance();
        }
        // Only a string or a custom handler starts an end part here. A bare number at this point
        // is read as the token of the next entry, so a handler position cannot be used as the end
        // part in this section. An end part must be followed by its include value.
        if (!custom && (FToken == tkString || FToken == tkMatch)) {
            entry.EndPart = ParseEndPart();
            entry.EndPart.Include = ParseExpression() != 0 ? 1 : 0;
        }
        // Each token can have one handler entry; the test comes after the entry is fully read.
        if (FTables.HandlerTable[token])
            Fail(sidDuplicateHandler);
        FTables.HandlerTable[token] = entry;
    }
}

void TScriptCompiler::CompileTokens()
{
    for (;;) {
        if (FToken == tkTokens) {
            Advance();
        } else if (FToken == tkInState) {
            Advance();
            const quint8 state = ParseByte();
            // Entries inside the parentheses go to this state's own table, while those outside go
            // to the default table as entries for state 0. The same start character can therefore
            // be defined once in each table.
            TStateTable &table = FTables.MakeStateTable(state);
            Expect(tkLParen, sidLParenExpected);
            while (AtTermStart())
                CompileTokenEntry(table.Definitions, state);
            Expect(tkRParen, sidRParenExpected);
        } else if (AtTermStart()) {
            CompileTokenEntry(FTables.DefaultTable, 0);
        } else {
            return;
        }
    }
}

void TScriptCompiler::CompileTokenEntry(std::array<std::optional<TTokenDefinition>, 256> &table,
                                        quint8 state)
{
    TTokenDefinition definition;
    definition.Token = ParseByte();
    TSM_CharGroup startGroup;
    if (FToken == tkString) {
        // The group is kept locally as well as added to the tables, because the loop at the end
        // needs its characters to fill the table slots.
        startGroup = SingleSpec(FLex.RawText());
        definition.StartPart.Group = FTables.AddGroup(startGroup);
        Advance();
        const bool customBody = FToken == tkMatch;
        definition.BodyPart = ParsePart(MaxHandlerPosition);
        // A custom body handler replaces the end part, so neither an end part nor an include value
        // is read after it. A body given as characters or as a handler position needs both.
        if (!customBody) {
            if (FToken == tkQuestion) {
                definition.BodyPart.EndFirst = 1;
                Advance();
            }
            definition.EndPart = ParseEndPart();
            definition.EndPart.Include = ParseExpression() != 0 ? 1 : 0;
        }
    } else {
        const qint32 number = ParseExpression();
        // Without a string the start must be a built-in handler. Its possible first characters
        // come from BuiltInFirstChars, and no body or end part is read.
        if (!IsStartBuiltIn(number))
            Fail(sidScriptSyntaxError);
        startGroup = BuiltInFirstChars(number);
        definition.StartPart.Kind = 1;
        definition.StartPart.Number = number;
        definition.StartPart.Group = FTables.AddGroup(startGroup);
    }
    // The state of the enclosing block is always included, so a list can add states but not leave
    // that one out. Within state 2, "[5]" gives {2, 5}; for a default entry it gives {0, 5}.
    TByteSet states{state};
    if (FToken == tkLBracket)
        states.Unite(ParseStateList());
    definition.ValidStates = states;
    Record(definition.Token, states);

    // The table is indexed by first character, and each matching slot gets a copy of the
    // definition. STD_IDENTIFIER, for instance, fills 53 slots: 26 upper-case letters, 26
    // lower-case ones and the underscore. A slot already taken in the same table makes the start
    // ambiguous and fails.
    for (int c = 0; c < 256; ++c) {
        if (!startGroup.Contains(char16_t(c)))
            continue;
        std::optional<TTokenDefinition> &slot = table[size_t(c)];
        if (slot)
            Fail(sidAmbiguousStartSet);
        slot = definition;
    }
}

// ---- %%states, %%containers ----

void TScriptCompiler::CompileStateClauses(TTokenRecord &record)
{
    Expect(tkLParen, sidLParenExpected);
    // Clauses add to what the record already holds, so a token listed in several sections gathers
    // their sets. Empty parentheses leave the sets and the flag as they were.
    while (FToken == tkPlus || FToken == tkMinus) {
        const bool add = FToken == tkPlus;
        Advance();
        TByteSet states;
        if (FToken == tkLBracket)
            states = ParseStateList();
        else
            states.Include(ParseByte());
        (add ? record.Add : record.Remove).Unite(states);
        record.NoStateChange = (record.Add.IsEmpty() && record.Remove.IsEmpty()) ? 1 : 0;
    }
    Expect(tkRParen, sidRParenExpected);
}

void TScriptCompiler::CompileStates()
{
    for (;;) {
        if (FToken == tkStates) {
            Advance();
            continue;
        }
        if (!AtTermStart())
            return;
        const quint8 token = ParseByte();
        quint8 flags = 0;
        // A push or pop in front of the parentheses acts before the state change, one behind them
        // after it. The stored flags hold a single choice: a push or pop behind replaces one in
        // front.
        if (FToken == tkPush || FToken == tkPop) {
            flags = FToken == tkPush ? TTokenRecord::PushBefore : TTokenRecord::PopBefore;
            Advance();
        }
        TTokenRecord &record = Record(token, TByteSet());
        CompileStateClauses(record);
        if (FToken == tkPush) {
            flags = TTokenRecord::PushAfter;
            Advance();
        } else if (FToken == tkPop) {
            flags = TTokenRecord::PopAfter;
            // A pop after the token discards the sets, including those from earlier entries for
            // the same token, and marks the record as changing no state.
            record.Add.Clear();
            record.Remove.Clear();
            record.NoStateChange = 1;
            Advance();
        }
        // Assigned outright, so a later entry for the same token without push or pop clears the
        // earlier flags, although its state sets are merged.
        record.StackFlags = flags;
    }
}

void TScriptCompiler::CompileContainers()
{
    for (;;) {
        if (FToken == tkContainers) {
            Advance();
            continue;
        }
        if (!AtTermStart())
            return;
        const quint8 token = ParseByte();
        // The empty set creates the record if needed but makes the token valid in no further
        // state. The clauses share the Add and Remove sets with the states section.
        TTokenRecord &record = Record(token, TByteSet());
        record.Container = 1;
        CompileStateClauses(record);
    }
}

} // namespace

// Gives the characters that can begin a token of the given built-in; CompileTokenEntry turns them
// into table slots. A number not listed yields an empty group, which would fill no slot, so a new
// start built-in needs a case here as well as acceptance by IsStartBuiltIn.
TSM_CharGroup BuiltInFirstChars(int number)
{
    TSM_CharGroup group;
    auto letters = [&group] {
        group.AddRange('A', 'Z');
        group.AddRange('a', 'z');
    };
    switch (number) {
    case STD_IDENTIFIER:
        letters();
        group.AddChar('_');
        break;
    case STD_NUMBER_OR_FP:
        group.AddRange('0', '9');
        group.AddChar('.');
        break;
    case STD_PASCALSTRING:
    case STD_C_CHAR:
    case STD_C_STRING_SQ:
        group.AddChar('\'');
        break;
    case STD_C_STRING:
    case STD_HTML_STRING:
        group.AddChar('"');
        break;
    case STD_C_NUMBER_OR_FP_SIGNED:
        group.AddRange('0', '9');
        group.AddChar('+');
        group.AddChar('-');
        group.AddChar('.');
        break;
    case STD_NUMBER:
        group.AddRange('0', '9');
        break;
    case STD_MAIL_URL:
        group.AddRange('0', '9');
        letters();
        break;
    case STD_JS_LINE_COMMENT:
        group.AddChar('/');
        break;
    default:
        break;
    }
    return group;
}

// An explicit IncludeFolder wins, otherwise the script's own folder is used. The slash is appended
// only to the derived folder: "schemes/a.txt" gives "schemes/" and "a.txt" gives "./". With
// neither set the result is empty.
QString TSchemeCompiler::EffectiveIncludeFolder() const
{
    if (!IncludeFolder.isEmpty())
        return IncludeFolder;
    if (Script.isEmpty())
        return QString();
    return QFileInfo(Script).path() + u'/';
}

void TSchemeCompiler::Compile(QIODevice &stream)
{
    // The scratch pair starts as a cleared scheme. The gutter font is not part of
    // the defaults, so it starts as the target's.
    auto scratch = std::make_unique<TSchemeTarget>();
    // Copied before the script runs, so gutter font settings in the script override it and those
    // not mentioned keep the target's values.
    const TSchemeFont &font = FSettings.GutterFont();
    scratch->Settings.GutterFont().Set(font.Name(), font.Size(), font.CharSet(), font.Color(), font.Style());
    {
        TSYM_Compiler lexer(stream, EffectiveIncludeFolder());
        TScriptCompiler(lexer, scratch->Tables, scratch->Settings).Run();
    }
    // Reached only when the whole script compiled. An error thrown above leaves the target's
    // tables and settings as they were. The fonts are refreshed last, once the new settings are in
    // place.
    FTables.Assign(scratch->Tables);
    FSettings.Assign(scratch->Settings);
    FSettings.RefreshFonts();
}

bool TSchemeCompiler::CompileScriptFile()
{
    // An unset name or a path that is not a file gives false without an error, and the target is
    // left alone. A file that exists but cannot be read raises ESyntaxEditor instead.
    if (Script.isEmpty() || !QFileInfo(Script).isFile())
        return false;
    orv::TWholeFile file = orv::ReadWholeFile(Script, orv::kOwnFileReadLimit);
    if (!file.ok())
        throw ESyntaxEditor(file.Error);
    QByteArray bytes = std::move(file.Bytes);
    // The buffer reads from bytes without owning it, so bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Compile(buffer);
    return true;
}
