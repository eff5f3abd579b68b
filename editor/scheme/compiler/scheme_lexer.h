// The scheme-script lexer and preprocessor: macros, conditionals and includes in
// the manner of the C preprocessor, and the tokens the scheme compiler reads.
#pragma once

#include "editor/text/syntax_editor_error.h"
#include "editor/scheme/word_store.h"

#include <QString>

#include <vector>

class QIODevice;

// An error at a position of the script. Line and Column are counted from 1;
// Detail is the message without the position.
class ESYM_COMP_ERROR : public ESyntaxEditor {
public:
    ESYM_COMP_ERROR(const QString &Message, int Line, int Column, const QString &Detail)
        : ESyntaxEditor(Message), FLine(Line), FColumn(Column), FDetail(Detail) {}
    int Line() const { return FLine; }
    int Column() const { return FColumn; }
    const QString &Detail() const { return FDetail; }

private:
    int FLine;
    int FColumn;
    QString FDetail;
};

// Token codes. Keywords are matched without regard to letter case; the codes are
// part of the language, so they never change.
enum TSymToken : int {
    tkNone = -1, // only inside the lexer: a character of a skipped region
    tkLanguage = 20,        // "%%language"
    tkName = 21,            // "name"
    tkCase = 22,            // "case"
    tkOptions = 23,         // "options"
    tkWords = 24,           // "%%words"
    tkEquals = 25,          // "="
    tkHandler = 26,         // "%%handler", "%%handlers"
    tkTokens = 27,          // "%%tokens"
    tkMap = 28,             // "%%map"
    tkEffects = 29,         // "%%effects"
    tkExampleText = 33,     // "exampletext"
    tkEditableStyles = 34,  // "editablestyles"
    tkLParen = 35,          // "("
    tkRParen = 36,          // ")"
    tkComma = 37,           // ","
    tkPlus = 38,            // "+"
    tkMinus = 39,           // "-"
    tkLBracket = 40,        // "["
    tkRBracket = 41,        // "]"
    tkQuestion = 42,        // "?"
    tkWordWrapColumn = 43,  // "wordwrapcolumn"
    tkGutter = 44,          // "gutter"
    tkAnchor = 45,          // "anchor"
    tkStates = 46,          // "%%states"
    tkIndentStep = 47,      // "indentstep"
    tkWrapOverride = 48,    // "wrapoverride"
    tkContainers = 49,      // "%%containers"
    tkKeys = 50,            // "%%keys"
    tkShift = 51,           // "shift"
    tkCtrl = 52,            // "ctrl"
    tkAlt = 53,             // "alt"
    tkStartState = 54,      // "startstate"
    tkSelTextColor = 55,    // "seltextcolor"
    tkSelTextBack = 56,     // "seltextback"
    tkRightMargin = 57,     // "rightmargin"
    tkFontName = 58,        // "fontname"
    tkFontSize = 59,        // "fontsize"
    tkTabColumns = 60,      // "tabcolumns"
    tkTabDefault = 61,      // "tabdefault"
    tkContextStates = 62,   // "contextstates"
    tkInState = 63,         // "InState"
    tkBoundStates = 64,     // "boundstates"
    tkGutterColor = 65,     // "guttercolor"
    tkMatch = 66,           // "match"
    tkBar = 67,             // "|"
    tkAutoReplace = 68,     // "%%autoreplace"
    tkTemplates = 69,       // "%%templates"
    tkMarginColor = 70,     // "margincolor"
    tkMarginWidth = 71,     // "marginwidth"
    tkStar = 72,            // "*"
    tkActionKeys = 73,      // "actionkeys"
    tkHotKey = 74,          // "hotkey"
    tkKwTables = 75,        // "%%kwTables"
    tkForState = 76,        // "forstate"
    tkEndsWith = 77,        // "endswith"
    tkIs = 78,              // "is"
    tkPush = 79,            // "push"
    tkPop = 80,             // "pop"
    tkOr = 81,              // "or"
    tkFontCharSet = 82,     // "fontcharset"
    tkIdentifier = 90,      // neither keyword nor macro
    tkNumber = 91,          // a decimal number: NumberValue
    tkString = 92,          // a quoted string: RawText, StringValue
    tkEnd = 93,             // the end of the script
    tkChar = 94,            // any other character: StrayChar
    tkGutterFontName = 95,  // "GutterFontName"
    tkGutterFontSize = 96,  // "GutterFontSize"
    tkGutterFontColor = 97, // "GutterFontColor"
    tkGutterFontStyle = 98, // "GutterFontStyle"
};

// Reads one scheme script. The script and every included file are read into memory
// once; the line and column counters run on through macro texts and included files.
class TSYM_Compiler {
public:
    // Reads the stream from its position to its end and processes the directives and
    // comments at the head of the script, so it may raise ESYM_COMP_ERROR.
    // IncludeFolder resolves #include <name>; #include "name" resolves against the
    // current folder.
    TSYM_Compiler(QIODevice &Stream, const QString &IncludeFolder);
    ~TSYM_Compiler();
    TSYM_Compiler(const TSYM_Compiler &) = delete;
    TSYM_Compiler &operator=(const TSYM_Compiler &) = delete;

    // The next token code. An identifier or a stray character raises ESYM_COMP_ERROR,
    // so the result is a keyword, tkNumber, tkString or tkEnd.
    int GetToken();

    qint32 NumberValue() const { return FNumber; }
    const QString &Identifier() const { return FIdentifier; }
    QChar StrayChar() const { return FStrayChar; }
    // The last string as written, escapes kept; a backslash line continuation is removed.
    const QString &RawText() const { return FRawText; }
    // The last string with its escapes decoded, up to the first character 0.
    QString StringValue() const;

    // Raises ESYM_COMP_ERROR with the message at the position reached.
    [[noreturn]] void Error(const QString &Message) const;

    // 0-based counters of the position reached.
    int Line() const { return FLine; }
    int Column() const { return FColumn; }

    const TWordStore &Macros() const { return FMacros; }

private:
    struct TExpansionFrame {
        QString Name; // lowered macro name, or "-file-: " and the path
        QString Text;
        qsizetype ReturnPos = 0;
        bool IsFile = false;
        quint64 Device = 0;
        quint64 Inode = 0;
    };
    struct TPreprocessorFlags {
        bool SkippingText = false;
        bool NoExpansion = false;
    };
    class TNoExpansionScope;

    const QString &currentText() const;
    int peekAt(qsizetype position) const;
    void step();
    void stepOver(qsizetype count);
    int CurrentChar();

    void SkipBlanks();
    void skipToLineEnd();
    void skipBlockComment();
    int ScanToken();
    QString ReadIdentifier();
    void ReadNumber();
    void readString();

    void PushExpansion(const QString &Name, const QString &Text);
    void pushIncludedFile(const QString &Path, const QString &Open, const QString &Close);
    void PushCondition();
    void DefineMacro(const QString &Name, const QString &Value);
    void DoDefine();
    void DoIfdef(bool defined);
    void DoElse();
    void DoEndif();
    void DoInclude();

    QString FScript;
    qsizetype FPos = 0;
    std::vector<TExpansionFrame> FFrames;
    int FLine = 0;
    int FColumn = 0;
    char16_t FLastChar = 0;
    QString FIncludeFolder;

    TWordStore FMacros;
    TWordStore FKeywords;
    std::vector<TPreprocessorFlags> FConditions;
    bool FSkippingText = false;
    bool FNoExpansion = false;

    qint32 FNumber = 0;
    QString FIdentifier;
    QChar FStrayChar;
    QString FRawText;
};
