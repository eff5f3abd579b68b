// The scheme-script lexer and preprocessor.
#include "editor/scheme/compiler/scheme_lexer.h"

#include "editor/scheme/compiler/scheme_compiler_strings.h"
#include "platform/delphi_format.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QIODevice>

#include <sys/stat.h>

namespace {

constexpr char16_t CR = 13;
constexpr char16_t LF = 10;
constexpr char16_t NBSP = 160;
// Characters are passed around as int so that this value lies outside the range of char16_t; even
// a NUL in the script cannot be mistaken for the end.
constexpr int EndOfScript = -1;

struct TKeyword {
    const char *Word;
    int Code;
};

// The words are plain strings, not format patterns, so a script writes both percent signs of
// "%%language". Two spellings may share one code, as "%%handler" and "%%handlers" do. Codes must
// not be negative, because ScanToken takes a negative result of the search as no match.
constexpr TKeyword Keywords[] = {
    {"%%language", tkLanguage},
    {"name", tkName},
    {"case", tkCase},
    {"options", tkOptions},
    {"%%words", tkWords},
    {"=", tkEquals},
    {"%%handler", tkHandler},
    {"%%handlers", tkHandler},
    {"%%tokens", tkTokens},
    {"%%map", tkMap},
    {"%%effects", tkEffects},
    {"exampletext", tkExampleText},
    {"editablestyles", tkEditableStyles},
    {"(", tkLParen},
    {")", tkRParen},
    {",", tkComma},
    {"+", tkPlus},
    {"-", tkMinus},
    {"[", tkLBracket},
    {"]", tkRBracket},
    {"?", tkQuestion},
    {"wordwrapcolumn", tkWordWrapColumn},
    {"gutter", tkGutter},
    {"anchor", tkAnchor},
    {"%%states", tkStates},
    {"indentstep", tkIndentStep},
    {"wrapoverride", tkWrapOverride},
    {"%%containers", tkContainers},
    {"%%keys", tkKeys},
    {"shift", tkShift},
    {"ctrl", tkCtrl},
    {"alt", tkAlt},
    {"startstate", tkStartState},
    {"seltextcolor", tkSelTextColor},
    {"seltextback", tkSelTextBack},
    {"rightmargin", tkRightMargin},
    {"fontname", tkFontName},
    {"fontsize", tkFontSize},
    {"tabcolumns", tkTabColumns},
    {"tabdefault", tkTabDefault},
    {"contextstates", tkContextStates},
    {"InState", tkInState},
    {"boundstates", tkBoundStates},
    {"guttercolor", tkGutterColor},
    {"match", tkMatch},
    {"|", tkBar},
    {"%%autoreplace", tkAutoReplace},
    {"%%templates", tkTemplates},
    {"margincolor", tkMarginColor},
    {"marginwidth", tkMarginWidth},
    {"*", tkStar},
    {"actionkeys", tkActionKeys},
    {"hotkey", tkHotKey},
    {"%%kwTables", tkKwTables},
    {"forstate", tkForState},
    {"endswith", tkEndsWith},
    {"is", tkIs},
    {"push", tkPush},
    {"pop", tkPop},
    {"or", tkOr},
    {"fontcharset", tkFontCharSet},
    {"GutterFontName", tkGutterFontName},
    {"GutterFontSize", tkGutterFontSize},
    {"GutterFontColor", tkGutterFontColor},
    {"GutterFontStyle", tkGutterFontStyle},
};

// Text is script source, not a value: it is scanned like typed text when the name is used, so
// "255" for clRed becomes a number token through ReadNumber.
struct TPredefinedMacro {
    const char *Name;
    const char *Text;
};

// Names for colours, option bits, editor commands, virtual keys, character sets and
// built-in token handlers that every script may use.
constexpr TPredefinedMacro PredefinedMacros[] = {
    // markers
    {"ver200", "ver200"},
    {"pt_DEFAULT", "0"},
    {"_use_", "1"},
    {"_discard_", "0"},
    {"__insensitive", "0"},
    {"__sensitive", "1"},
    {"_edge", "0"},
    {"_default_gutter", "34"},
    {"_DEFAULT_START_ANCHOR", "0"},
    // editor option bits
    {"__DEFAULT_OPTIONS", "67099632"},
    {"__OPT_LINE_NUMBERS", "1"},
    {"__OPT_SYNTAX_HIGHLIGHT", "16"},
    {"__OPT_PRINT_WRAP", "32"},
    {"__OPT_PRINT_LINENOS", "64"},
    {"__OPT_PRINT_FILENAME", "128"},
    {"__OPT_PRINT_DATE", "256"},
    {"__OPT_PRINT_PAGENOS", "512"},
    {"__OPT_WORDWRAP", "1024"},
    {"__OPT_AUTOINDENT", "2048"},
    {"__OPT_TABCOLUMN", "4096"},
    {"__OPT_WRAP_OVERRIDE", "8192"},
    {"__WORD_SELECT", "16384"},
    {"__OPT_SHOW_RIGHT_MARGIN", "32768"},
    {"__OPT_SHOW_RMARGIN", "32768"},
    {"__OPT_SHOW_GUTTER", "65536"},
    {"__OPT_SHOW_WRAPCOLUMN", "131072"},
    {"__OPT_TITLE_AS_FILENAME", "262144"},
    {"__OPT_PROCESS_DROP_FILES", "524288"},
    {"__OPT_BLOCK_CURSOR", "1048576"},
    {"__OPT_WRAP_GLYPH", "2097152"},
    {"__OPT_COLUMN_TRACK", "4194304"},
    {"__OPT_USE_TAB", "8388608"},
    {"__OPT_SMART_FILL", "16777216"},
    {"__OPT_OLE_DRAG_SOURCE", "33554432"},
    {"__OPT_SHOW_CONTROL_CHARS", "67108864"},
    {"__OPT_CARET_AFTER_EOL", "134217728"},
    // character kinds
    {"_PASCAL_CHAR", "0"},
    {"_WEB_CHAR", "1"},
    {"_ORIGINAL_CHAR", "2"},
    // built-in token handlers
    {"__STD_IDENTIFIER", "10"},
    {"__STD_NUMBER_OR_FP", "11"},
    {"__STD_PASCALSTRING", "12"},
    {"__STD_C_STRING", "13"},
    {"__STD_C_CHAR", "14"},
    {"__STD_C_NUMBER_OR_FP_SIGNED", "15"},
    {"__STD_NUMBER", "16"},
    {"__STD_MAIL_URL", "17"},
    {"__STD_HTML_STRING", "18"},
    {"__STD_JS_LINE_COMMENT", "19"},
    {"__STD_C_STRING_SQ", "20"},
    // font style bit numbers
    {"fsBold", "0"},
    {"fsItalic", "1"},
    {"fsUnderline", "2"},
    {"fsStrikeout", "3"},
    // colours, red in the low byte
    {"clBlack", "0"},
    {"clMaroon", "128"},
    {"clRed", "255"},
    {"clGreen", "32768"},
    {"clOlive", "32896"},
    {"clLime", "65280"},
    {"clYellow", "65535"},
    {"clNavy", "8388608"},
    {"clPurple", "8388736"},
    {"clTeal", "8421376"},
    {"clGray", "8421504"},
    {"clDkGray", "8421504"},
    {"clSilver", "12632256"},
    {"clLtGray", "12632256"},
    {"clBlue", "16711680"},
    {"clFuchsia", "16711935"},
    {"clAqua", "16776960"},
    {"clWhite", "16777215"},
    // editor commands
    {"caLEFT", "0"},
    {"caRIGHT", "1"},
    {"caLINEHOME", "2"},
    {"caLINEEND", "3"},
    {"caUP", "4"},
    {"caDOWN", "5"},
    {"caPAGEUP", "6"},
    {"caPAGEDOWN", "7"},
    {"caWORDLEFT", "8"},
    {"caWORDRIGHT", "9"},
    {"caDOCSTART", "10"},
    {"caDOCEND", "11"},
    {"caCUT", "12"},
    {"caCOPY", "13"},
    {"caPASTE", "14"},
    {"caDELETE", "15"},
    {"caBACKSPACE", "16"},
    {"caBLOCKIND", "17"},
    {"caBLOCKUND", "18"},
    {"caINSTOGGLE", "19"},
    {"caSETBOOKMARK0", "20"},
    {"caSETBOOKMARK1", "21"},
    {"caSETBOOKMARK2", "22"},
    {"caSETBOOKMARK3", "23"},
    {"caSETBOOKMARK4", "24"},
    {"caSETBOOKMARK5", "25"},
    {"caSETBOOKMARK6", "26"},
    {"caSETBOOKMARK7", "27"},
    {"caSETBOOKMARK8", "28"},
    {"caSETBOOKMARK9", "29"},
    {"caGOTOBOOKMARK0", "30"},
    {"caGOTOBOOKMARK1", "31"},
    {"caGOTOBOOKMARK2", "32"},
    {"caGOTOBOOKMARK3", "33"},
    {"caGOTOBOOKMARK4", "34"},
    {"caGOTOBOOKMARK5", "35"},
    {"caGOTOBOOKMARK6", "36"},
    {"caGOTOBOOKMARK7", "37"},
    {"caGOTOBOOKMARK8", "38"},
    {"caGOTOBOOKMARK9", "39"},
    {"caDELETELINE", "40"},
    {"caUNDO", "41"},
    {"caREDO", "42"},
    {"caDELPREVWORD", "43"},
    {"caPRINTSEL", "44"},
    {"caDELNEXTWORD", "45"},
    // virtual keys
    {"BACKSPACE", "8"},
    {"PGUP", "33"},
    {"PGDN", "34"},
    {"END", "35"},
    {"HOME", "36"},
    {"LEFT", "37"},
    {"UP", "38"},
    {"RIGHT", "39"},
    {"DOWN", "40"},
    {"INSERT", "45"},
    {"DELETE", "46"},
    {"F1", "112"},
    {"F2", "113"},
    {"F3", "114"},
    {"F4", "115"},
    {"F5", "116"},
    {"F6", "117"},
    {"F7", "118"},
    {"F8", "119"},
    {"F9", "120"},
    {"F10", "121"},
    {"F11", "122"},
    {"F12", "123"},
    {"None", "0"},
    // character sets
    {"ANSI_CHARSET", "0"},
    {"DEFAULT_CHARSET", "1"},
    {"SYMBOL_CHARSET", "2"},
    {"MAC_CHARSET", "77"},
    {"SHIFTJIS_CHARSET", "128"},
    {"HANGEUL_CHARSET", "129"},
    {"JOHAB_CHARSET", "130"},
    {"GB2312_CHARSET", "134"},
    {"CHINESEBIG5_CHARSET", "136"},
    {"GREEK_CHARSET", "161"},
    {"TURKISH_CHARSET", "162"},
    {"HEBREW_CHARSET", "177"},
    {"ARABIC_CHARSET", "178"},
    {"BALTIC_CHARSET", "186"},
    {"RUSSIAN_CHARSET", "204"},
    {"THAI_CHARSET", "222"},
    {"EASTEUROPE_CHARSET", "238"},
    {"OEM_CHARSET", "255"},
};

// Adding or removing a predefined macro means changing this count with it.
static_assert(std::size(PredefinedMacros) == 160);

// Folds A to Z only, without regard to the locale; other letters keep their case, so names that
// differ in the case of an accented letter stay different.
QString asciiLowered(QStringView s)
{
    QString r = s.toString();
    for (QChar &c : r)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return r;
}

// Line ends are left out on purpose of the callers that must stop at them, such as the value of a
// #define. Other control characters are not blanks either: a form feed reaches GetToken as an
// unknown character. EndOfScript matches neither this test nor isLineEnd, so loops on them stop at
// the end.
bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == NBSP;
}

bool isLineEnd(int c)
{
    return c == CR || c == LF;
}

enum TDirective { dirNone, dirDefine, dirIfdef, dirIfndef, dirElse, dirEndif, dirInclude };

int directiveOf(QStringView word)
{
    if (word == u"define")
        return dirDefine;
    if (word == u"ifdef")
        return dirIfdef;
    if (word == u"ifndef")
        return dirIfndef;
    if (word == u"else")
        return dirElse;
    if (word == u"endif")
        return dirEndif;
    if (word == u"include")
        return dirInclude;
    return dirNone;
}

// Joins the include folder and a name with "/", adding none when the folder ends with one.
QString includePath(const QString &folder, const QString &name)
{
    // Without this case an empty folder would turn "a.inc" into "/a.inc", a file in the root
    // folder.
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

} // namespace

// Sets NoExpansion while a directive reads its operands and clears it on every exit.
class TSYM_Compiler::TNoExpansionScope {
public:
    explicit TNoExpansionScope(TSYM_Compiler &owner) : FOwner(owner) { FOwner.FNoExpansion = true; }
    // Clears the flag instead of restoring its former value, so scopes must not be nested. They
    // are not, because SkipBlanks starts no directive while the flag is set.
    ~TNoExpansionScope() { FOwner.FNoExpansion = false; }
    TNoExpansionScope(const TNoExpansionScope &) = delete;
    TNoExpansionScope &operator=(const TNoExpansionScope &) = delete;

private:
    TSYM_Compiler &FOwner;
};

TSYM_Compiler::TSYM_Compiler(QIODevice &Stream, const QString &IncludeFolder)
    : FIncludeFolder(IncludeFolder)
{
    // The whole script is read and decoded up front, from the stream's current position.
    FScript = orv::DecodeText(Stream.readAll()).text;
    for (const TPredefinedMacro &macro : PredefinedMacros)
        FMacros.AddText(QString::fromLatin1(macro.Name), QString::fromLatin1(macro.Text));
    for (const TKeyword &keyword : Keywords)
        FKeywords.AddCode(QString::fromLatin1(keyword.Word), keyword.Code);
    // Must come after both tables are filled: this call already runs leading directives and
    // expands a leading macro, so it needs the predefined names. It also means that the
    // constructor itself can raise a script error.
    SkipBlanks();
}

TSYM_Compiler::~TSYM_Compiler() = default;

// The reference is good only until a frame is pushed or popped, so take a copy of what must
// survive CurrentChar or a push.
const QString &TSYM_Compiler::currentText() const
{
    return FFrames.empty() ? FScript : FFrames.back().Text;
}

// The character at a position of the current text, or EndOfScript past its end;
// never crosses into the enclosing text.
int TSYM_Compiler::peekAt(qsizetype position) const
{
    const QString &text = currentText();
    return position < text.size() ? int(text[position].unicode()) : EndOfScript;
}

// Consumes the character at the read position. CR, and LF not after a CR, end a line.
void TSYM_Compiler::step()
{
    const char16_t c = currentText()[FPos].unicode();
    ++FPos;
    if (c == CR || (c == LF && FLastChar != CR)) {
        ++FLine;
        FColumn = 0;
    } else if (c != LF) {
        ++FColumn;
    }
    FLastChar = c;
}

// Goes through step() instead of adding to FPos, so that the line and column stay right.
void TSYM_Compiler::stepOver(qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        step();
}

// The character at the read position after closing every exhausted expansion, or
// EndOfScript at the end of the script itself.
int TSYM_Compiler::CurrentChar()
{
    // A loop, because several frames can end at once. If A stands for B and B for 7, then after
    // the 7 both frames are at their end and reading goes on behind the A. A call can therefore
    // change the current text; code that must stay inside it uses peekAt.
    while (FPos >= currentText().size() && !FFrames.empty()) {
        FPos = FFrames.back().ReturnPos;
        FFrames.pop_back();
    }
    return peekAt(FPos);
}

// Brings the read position to the start of the next token or to the end of the script, running
// directives, dropping comments and opening macro texts on the way. Each of these loops back,
// since what follows may again be a blank, a directive or a macro. In skipped text directives
// still run, so that the closing #endif is found, but macros stay unexpanded.
void TSYM_Compiler::SkipBlanks()
{
    for (;;) {
        const int c = CurrentChar();
        if (c == EndOfScript)
            return;
        if (isBlank(c) || isLineEnd(c)) {
            step();
            continue;
        }
        if (c == '#') {
            if (FNoExpansion)
                return;
            qsizetype n = 0;
            // The word must follow the "#" directly and is taken whole: "# define" and "#defined"
            // are not directives.
            while (peekAt(FPos + 1 + n) != EndOfScript && sym::IsLetter(char16_t(peekAt(FPos + 1 + n))))
                ++n;
            // Directive words are compared case-sensitively: "#ELSE" stays a stray "#".
            const QStringView word = QStringView(currentText()).mid(FPos + 1, n);
            const int directive = directiveOf(word);
            if (directive == dirNone)
                return;
            // The handlers expect the read position just behind the directive word; for "#ifdef"
            // that is 1 + 5 characters.
            stepOver(1 + n);
            switch (directive) {
            case dirDefine: DoDefine(); break;
            case dirIfdef: DoIfdef(true); break;
            case dirIfndef: DoIfdef(false); break;
            case dirElse: DoElse(); break;
            case dirEndif: DoEndif(); break;
            case dirInclude: DoInclude(); break;
            }
            continue;
        }
        if (c == '/') {
            // The second character is looked for in the same text, so a "/" that ends a macro text
            // does not form a comment with a "/" after the macro's name.
            const int next = peekAt(FPos + 1);
            if (next == '/') {
                stepOver(2);
                skipToLineEnd();
                continue;
            }
            if (next == '*') {
                stepOver(2);
                skipBlockComment();
                continue;
            }
            return;
        }
        if (sym::IsIdentStart(char16_t(c))) {
            if (FSkippingText || FNoExpansion)
                return;
            qsizetype n = 0;
            while (peekAt(FPos + n) != EndOfScript && sym::IsIdentChar(char16_t(peekAt(FPos + n))))
                ++n;
            const QString name = currentText().mid(FPos, n);
            const QString *text = FMacros.FindText(name);
            // Not a macro, so the word is left for ScanToken to try as a keyword. Macros are
            // looked up first, which lets a macro hide a keyword of the same name.
            if (!text)
                return;
            const QString expansion = *text;
            // The name must be passed before the push, because PushExpansion keeps FPos as the
            // place to return to; otherwise the same name would be read and expanded again after
            // its text ended.
            stepOver(n);
            PushExpansion(name, expansion);
            continue;
        }
        return;
    }
}

// Runs to the line end (not consumed) or the end of the script; a comment in a macro
// text therefore runs on through the rest of the line where the macro was used.
void TSYM_Compiler::skipToLineEnd()
{
    for (int c = CurrentChar(); c != EndOfScript && !isLineEnd(c); c = CurrentChar())
        step();
}

void TSYM_Compiler::skipBlockComment()
{
    for (int c = CurrentChar(); c != EndOfScript; c = CurrentChar()) {
        step();
        if (c == '*' && CurrentChar() == '/') {
            step();
            return;
        }
    }
}

void TSYM_Compiler::PushExpansion(const QString &Name, const QString &Text)
{
    const QString lowered = asciiLowered(Name);
    // A frame stays on the stack while its text is being read, so finding the name there means the
    // macro is used inside its own expansion. With A defined as B and B as A, using A opens a,
    // then b, and the next a raises the error. Without the check the frames would pile up without
    // end.
    for (const TExpansionFrame &frame : FFrames)
        if (!frame.IsFile && frame.Name == lowered)
            Error(orv::Format(SchemeCompilerText(sidRecursiveExpansion), {lowered}));
    TExpansionFrame frame;
    frame.Name = lowered;
    frame.Text = Text;
    frame.ReturnPos = FPos;
    FFrames.push_back(std::move(frame));
    FPos = 0;
}

// An included file is the same as an open one when device and inode agree, whatever
// the spelling of its path; names differing only in letter case are different files.
void TSYM_Compiler::pushIncludedFile(const QString &Path, const QString &Open, const QString &Close)
{
    // Error throws, so this does not return, and the code after each call can rely on the test
    // having passed.
    const auto unableToOpen = [&] {
        Error(orv::Format(SchemeCompilerText(sidIncludeUnableToOpen), {Open, Path, Close}));
    };
    struct stat info {};
    // A NUL has to be refused before stat, whose C string would end there and name a different
    // file. The regular-file test keeps out folders, devices and pipes, where a read might wait
    // forever.
    if (Path.contains(QChar(0)) || ::stat(QFile::encodeName(Path).constData(), &info) != 0
        || !S_ISREG(info.st_mode))
        unableToOpen();
    const QString name = QStringLiteral("-file-: ") + Path;
    // Only files still open count, so a file may be included twice in a row but not from within
    // itself. stat follows symbolic links, so a link to an open file is caught as well.
    for (const TExpansionFrame &frame : FFrames)
        if (frame.IsFile && frame.Device == quint64(info.st_dev) && frame.Inode == quint64(info.st_ino))
            Error(orv::Format(SchemeCompilerText(sidRecursiveExpansion), {name}));
    const orv::TWholeFile file = orv::ReadWholeFile(Path, orv::kOwnFileReadLimit);
    if (!file.ok())
        unableToOpen();
    TExpansionFrame frame;
    frame.Name = name;
    frame.Text = orv::DecodeText(file.Bytes).text;
    // DoInclude has already passed the closing delimiter, so reading resumes right behind the
    // directive.
    frame.ReturnPos = FPos;
    frame.IsFile = true;
    frame.Device = quint64(info.st_dev);
    frame.Inode = quint64(info.st_ino);
    FFrames.push_back(std::move(frame));
    FPos = 0;
}

void TSYM_Compiler::PushCondition()
{
    FConditions.push_back({FSkippingText, FNoExpansion});
}

// "#define Foo foo" therefore leaves Foo as it was: still undefined for #ifdef, or with its
// earlier text.
void TSYM_Compiler::DefineMacro(const QString &Name, const QString &Value)
{
    // A macro whose text is its own name would only ever expand into a recursion error.
    if (asciiLowered(Value) == asciiLowered(Name))
        return;
    FMacros.AddText(Name, Value);
}

// The caller must have seen an identifier start at FPos. Reading stops at the end of the current
// text, so a name at the end of a macro text is not joined with letters that follow the macro's
// use.
QString TSYM_Compiler::ReadIdentifier()
{
    const qsizetype start = FPos;
    while (peekAt(FPos) != EndOfScript && sym::IsIdentChar(char16_t(peekAt(FPos))))
        step();
    return currentText().mid(start, FPos - start);
}

void TSYM_Compiler::DoDefine()
{
    // A definition in a region that is skipped defines nothing.
    if (FSkippingText) {
        skipToLineEnd();
        return;
    }
    // The name has to be read unexpanded: in "#define clRed 1" the word clRed would otherwise turn
    // into 255 and raise "Macro name expected".
    TNoExpansionScope scope(*this);
    SkipBlanks();
    const int c = CurrentChar();
    if (c == EndOfScript || !sym::IsIdentStart(char16_t(c)))
        Error(SchemeCompilerText(sidMacroNameExpected));
    const QString name = ReadIdentifier();
    // Stops at a line end, so a "#define X" with nothing behind it gets an empty value instead of
    // the next line.
    while (isBlank(CurrentChar()))
        step();
    // The value runs to the line end, on through the end of a macro text or an included file.
    QString value;
    // The value is stored as written, with comments and macro names inside it untouched; they take
    // effect when the macro is used, with the definitions that hold then.
    for (int v = CurrentChar(); v != EndOfScript && !isLineEnd(v); v = CurrentChar()) {
        value += QChar(char16_t(v));
        step();
    }
    qsizetype end = value.size();
    while (end > 0 && (value[end - 1].unicode() <= ' ' || value[end - 1].unicode() == NBSP))
        --end;
    value.truncate(end);
    DefineMacro(name, value);
}

void TSYM_Compiler::DoIfdef(bool defined)
{
    // Pushed even when the region is already skipped, so that the matching #endif pops this entry
    // and not that of an outer condition. The name is then left unread and passes by as skipped
    // text.
    PushCondition();
    if (FSkippingText)
        return;
    QString name;
    {
        // Limited to this block so that expansion is on again afterwards. Expanding a defined
        // macro here would replace the very name to be tested.
        TNoExpansionScope scope(*this);
        SkipBlanks();
        const int c = CurrentChar();
        if (c == EndOfScript || !sym::IsIdentStart(char16_t(c)))
            Error(SchemeCompilerText(sidIfdefMacroNameExpected));
        name = ReadIdentifier();
    }
    // For "#ifndef X" with X defined, true differs from false and the text is skipped; for "#ifdef
    // X" the two agree and it is read.
    if (FMacros.Contains(name) != defined)
        FSkippingText = true;
}

void TSYM_Compiler::DoElse()
{
    if (FConditions.empty())
        Error(SchemeCompilerText(sidElseWithoutIfdef));
    // The saved flag tells whether the text around the condition is skipped; if so, neither branch
    // may be switched on.
    if (FConditions.back().SkippingText)
        return;
    FSkippingText = !FSkippingText;
}

void TSYM_Compiler::DoEndif()
{
    if (FConditions.empty())
        Error(SchemeCompilerText(sidEndifWithoutIfdef));
    const TPreprocessorFlags flags = FConditions.back();
    FConditions.pop_back();
    // Restores the state from before the #ifdef, so leaving an inner condition inside a skipped
    // region keeps on skipping.
    FSkippingText = flags.SkippingText;
    FNoExpansion = flags.NoExpansion;
}

void TSYM_Compiler::DoInclude()
{
    if (FSkippingText)
        return;
    TNoExpansionScope scope(*this);
    SkipBlanks();
    const int open = CurrentChar();
    if (open != '<' && open != '"')
        Error(SchemeCompilerText(sidIncludeNotEnclosed));
    const QChar close = open == '<' ? u'>' : u'"';
    step();
    // The name is read with peekAt and up to the line end, so it must close within the text and
    // the line where it starts.
    const qsizetype start = FPos;
    int c = peekAt(FPos);
    while (c != EndOfScript && c != close.unicode() && !isLineEnd(c)) {
        step();
        c = peekAt(FPos);
    }
    if (c != close.unicode())
        Error(orv::Format(SchemeCompilerText(sidIncludeMissingTerminator), {QString(close)}));
    const QString name = currentText().mid(start, FPos - start);
    // Moves past the closing delimiter before the push records FPos as the return position.
    step();
    // A name in quotes is used as written, so a relative one is resolved against the working
    // folder of the process, not against FIncludeFolder.
    const QString path = open == '<' ? includePath(FIncludeFolder, name) : name;
    pushIncludedFile(path, QString(QChar(char16_t(open))), QString(close));
}

// Returns the token's code and leaves its value in FRawText, FNumber, FIdentifier or FStrayChar,
// where it stays until the next token of that kind.
int TSYM_Compiler::ScanToken()
{
    SkipBlanks();
    const int c = CurrentChar();
    if (c == EndOfScript)
        return tkEnd;
    qsizetype position = FPos;
    // MatchLongest moves the local position, not FPos; stepOver then covers the same distance so
    // that lines and columns are counted.
    const int keyword = FKeywords.MatchLongest(currentText(), position);
    if (keyword >= 0) {
        stepOver(position - FPos);
        return keyword;
    }
    // Skipped text goes by one character at a time and is not read as strings or numbers, so a
    // lone apostrophe in it cannot swallow the #endif.
    if (FSkippingText) {
        step();
        return tkNone;
    }
    if (c == '\'') {
        readString();
        return tkString;
    }
    if (sym::IsDigit(char16_t(c))) {
        ReadNumber();
        return tkNumber;
    }
    if (sym::IsIdentStart(char16_t(c))) {
        FIdentifier = ReadIdentifier();
        return tkIdentifier;
    }
    FStrayChar = QChar(char16_t(c));
    step();
    return tkChar;
}

void TSYM_Compiler::ReadNumber()
{
    // Accumulated in 32 bits and wrapped, so a colour such as 2147483663 keeps its bit pattern.
    quint32 value = 0;
    for (int c = peekAt(FPos); c != EndOfScript && sym::IsDigit(char16_t(c)); c = peekAt(FPos)) {
        value = value * 10 + quint32(c - '0');
        step();
    }
    // 2147483663 ends up as -2147483633 here. A sign is not part of a number: "-" is a token of
    // its own.
    FNumber = qint32(value);
}

// A string ends at its closing quote or at the end of the current text; a backslash
// before a line end joins the next line without the line end and its leading blanks.
void TSYM_Compiler::readString()
{
    // Escapes are kept undecoded in FRawText for StringValue; here they matter only so that an
    // escaped quote does not close the string.
    step();
    FRawText.clear();
    for (int c = peekAt(FPos); c != EndOfScript; c = peekAt(FPos)) {
        if (c == '\\') {
            const int next = peekAt(FPos + 1);
            step();
            if (isLineEnd(next)) {
                step();
                // The range includes CR and LF, so the LF of a CR LF pair and empty lines go too.
                for (int b = peekAt(FPos); (b >= 1 && b <= 32) || b == NBSP; b = peekAt(FPos))
                    step();
                if (peekAt(FPos) == '\\')
                    step();
                continue;
            }
            FRawText += u'\\';
            if (next != EndOfScript) {
                FRawText += QChar(char16_t(next));
                step();
            }
            continue;
        }
        step();
        if (c == '\'') {
            if (peekAt(FPos) == '\'')
                step();
            return;
        }
        FRawText += QChar(char16_t(c));
    }
}

// Decodes FRawText into a new string and leaves it as it is, so it can be called again until the
// next string is scanned.
QString TSYM_Compiler::StringValue() const
{
    QString value;
    const QString &raw = FRawText;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i].unicode();
        if (c != '\\') {
            value += QChar(c);
            continue;
        }
        // A backslash at the very end has nothing to escape and is dropped.
        if (++i >= raw.size())
            break;
        const char16_t e = raw[i].unicode();
        char16_t decoded;
        switch (e) {
        case 'n': case 'N': decoded = 13; break;
        case 'r': case 'R': decoded = 10; break;
        case 't': case 'T': decoded = 9; break;
        case 'b': case 'B': decoded = 8; break;
        case 'e': case 'E': decoded = 27; break;
        case 's': case 'S': decoded = 32; break;
        case 'x': case 'X': {
            unsigned v = 0;
            // Takes as many hex digits as follow and keeps the low 8 bits: "\x141" goes 1, 20, 321
            // and so ends as 65, an "A". Setting bit 0x20 folds the letter to lower case, so "F"
            // and "f" both give 15. With no digit the value is 0, which cuts the string off below.
            while (i + 1 < raw.size() && sym::IsHexDigit(raw[i + 1].unicode())) {
                const char16_t h = raw[++i].unicode();
                const unsigned digit = sym::IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10;
                v = (v * 16 + digit) & 0xFF;
            }
            decoded = char16_t(v);
            break;
        }
        default:
            if (sym::IsOctalDigit(e)) {
                unsigned v = e - '0';
                // Works the same way in base 8: "\101" goes 1, 8, 65.
                while (i + 1 < raw.size() && sym::IsOctalDigit(raw[i + 1].unicode()))
                    v = (v * 8 + (raw[++i].unicode() - '0')) & 0xFF;
                decoded = char16_t(v);
            } else {
                decoded = e;
            }
        }
        value += QChar(decoded);
    }
    // The value ends before its first NUL, so 'ab\0cd' yields "ab".
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0)
        value.truncate(nul);
    return value;
}

int TSYM_Compiler::GetToken()
{
    for (;;) {
        const int token = ScanToken();
        if (token == tkEnd)
            return token;
        // Tested after the scan, because directives run inside it: the token right behind an
        // #endif is already returned, and one behind a failed #ifdef is dropped.
        if (FSkippingText)
            continue;
        // By now macros and keywords have been tried, so a remaining word is an error. Callers
        // therefore see keywords, strings, numbers and tkEnd, but not tkIdentifier, tkChar or
        // tkNone.
        if (token == tkIdentifier)
            Error(SchemeCompilerText(sidIdentifier) + QStringLiteral(" \"") + FIdentifier
                  + QStringLiteral("\" ") + SchemeCompilerText(sidUnknown));
        if (token == tkChar)
            Error(orv::Format(SchemeCompilerText(sidUnknownCharacter), {int(FStrayChar.unicode())}));
        return token;
    }
}

void TSYM_Compiler::Error(const QString &Message) const
{
    throw ESYM_COMP_ERROR(
        orv::Format(SchemeCompilerText(sidErrorNearLine), {FLine + 1, FColumn + 1, Message}),
        FLine + 1, FColumn + 1, Message);
}
