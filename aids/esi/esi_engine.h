// The ESI engine without a window: variables, escapes and conditions, the
// balance check, the split of a tag into attributes, placing an element's output
// and the scan of one document that puts every element's output in place.
//
// The scan works on a TEsiBuffer and reports through a TEsiHost, so the compile
// runs can hand it the editor and the message list, and tests a string and
// scripted answers.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orv {

class TGrep;

// The text of one document as the scan sees it. Offsets are 0-based UTF-16 units.
class TEsiBuffer {
public:
    virtual ~TEsiBuffer() = default;
    virtual QString Text() const = 0;
    virtual qsizetype Length() const = 0;
    virtual QString Mid(qsizetype from, qsizetype length) const = 0;
    // Plain text, any letter case, from the offset on; -1 when there is none.
    virtual qsizetype Find(const QString &what, qsizetype from) const = 0;
    virtual qsizetype Caret() const = 0;
    virtual void SetCaret(qsizetype offset) = 0;
    // The caret ends after the new text, however the buffer counts its line ends.
    virtual void Replace(qsizetype start, qsizetype length, const QString &text) = 0;
    // 1-based line of the file that holds the offset.
    virtual int LineOf(qsizetype offset) const = 0;
};

// A buffer on a string; a CR LF, a lone CR and a lone LF each end a line.
class TEsiStringBuffer : public TEsiBuffer {
public:
    explicit TEsiStringBuffer(QString text = {}) : FText(std::move(text)) {}
    QString Text() const override { return FText; }
    qsizetype Length() const override { return FText.size(); }
    QString Mid(qsizetype from, qsizetype length) const override { return FText.mid(from, length); }
    qsizetype Find(const QString &what, qsizetype from) const override;
    qsizetype Caret() const override { return FCaret; }
    void SetCaret(qsizetype offset) override { FCaret = qBound<qsizetype>(0, offset, FText.size()); }
    void Replace(qsizetype start, qsizetype length, const QString &text) override;
    int LineOf(qsizetype offset) const override;

private:
    QString FText;
    qsizetype FCaret = 0;
    // The last line asked for, to count on from.
    mutable qsizetype FLineOffset = 0;
    mutable int FLine = 1;
};

// One attribute of a tag: the name lower-cased, the value as written.
struct TEsiAttribute {
    QString Name;
    QString Value;
    bool Used = false;
};
using TEsiAttributes = std::vector<TEsiAttribute>;

// What an element's own work gives back to the frame around it.
struct TEsiElementResult {
    QString Output;
    // Its condition held and no needed attribute was missing.
    bool Accepted = false;
};

class TEsiEngine;

// What the engine asks of the program around it.
class TEsiHost {
public:
    virtual ~TEsiHost() = default;
    // One line of the ESI message list.
    virtual void AddMarker(const QString &line) = 0;
    // The line mark in the document's tab, when it is open.
    virtual void MarkESILine(int line, const QString &document) = 0;
    virtual void ShowStatusMessage(const QString &text) = 0;
    // A Yes/No confirmation; true for Yes.
    virtual bool Confirm(const QString &text) = 0;
    // An information box with OK.
    virtual void Inform(const QString &text) = 0;
    virtual bool DebugMode() const = 0;
    virtual bool NewLineMode() const = 0;
    // The element's own work, between the split and placing the output.
    virtual TEsiElementResult RunElement(TEsiEngine &engine, const QString &name, TEsiAttributes &attributes,
                                         bool clear, const QString &base, const QString &document) = 0;
    // The compile of an included file.
    virtual void CompileESIFile(const QString &fileName, bool clear) = 0;
    // The security guard of a write to a file: true when it may go to the target
    // as named; false when it is blocked and target now names a redirect file.
    virtual bool ConfirmESIWrite(QString &target, bool append, const QString &document) = 0;
    // The guard of a program start: true when the command may run.
    virtual bool ConfirmESIExecution(const QString &command, const QString &document) = 0;
};

// The state one compile run shares across its documents.
class TEsiSession {
public:
    // Names lower-cased, in the order they were first set; values parallel.
    QStringList EsiVarNames;
    QStringList EsiVarValues;
    // The files being compiled, innermost last: the name as the run was given it
    // (compared as files, not as text), whether the run opened the file's tab
    // itself, and the document's own name, which its messages carry.
    struct TFileEntry {
        QString Name;
        bool OpenedByRun = false;
        QString Document;
    };
    std::vector<TFileEntry> EsiFileStack;
    bool EsiAborted = false;
    int EsiCurrentLine = 1;
    // The answer to switching files to UTF-8 whose encoding cannot hold a write; 0 not asked yet.
    int SwitchToUtf8 = 0;

    // -1 when the name (lower-cased) is not set.
    qsizetype IndexOf(const QString &lowerName) const { return FIndex.value(lowerName, -1); }
    void Set(const QString &lowerName, const QString &value);

private:
    QHash<QString, qsizetype> FIndex;
};

class TEsiEngine {
public:
    TEsiEngine(TEsiSession &session, TEsiHost &host);
    ~TEsiEngine();

    TEsiSession &Session;
    TEsiHost &Host;

    // "2~document(line): text" at the element's line, and the line mark.
    void AddESIMessage(const QString &text, const QString &document);

    // Values put in as finished text, escapes resolved, in one pass.
    QString ExpandESIText(int count, const QString &text, const QString &document);
    // The stored value; with expand, the references it holds put in.
    QString GetESIVariable(int count, const QString &name, bool expand, const QString &document);
    void SetESIVariable(const QString &name, const QString &value, bool expand, const QString &document);
    void SetESIVariableFromPair(const QString &pair, const QString &document);
    bool EvaluateESICondition(const QString &condition, const QString &document);

    // False, with the fatal lines, when the text's ESI tags do not pair.
    bool CheckESIBalance(const QString &text, const QString &document);
    // The tag text's attributes; false when the user stopped the split.
    bool SplitESIAttributes(const QString &tagText, TEsiAttributes &attributes, const QString &document);
    // The first attribute of that name, marked used.
    static bool TakeESIAttribute(TEsiAttributes &attributes, const QString &name, QString *value = nullptr);
    // "dest", "nl" and "nnl": where the output goes and how it is laid out.
    void PlaceESIOutput(const QString &name, QString &output, TEsiAttributes &attributes, const QString &document);
    void CheckRedundantAttributes(const TEsiAttributes &attributes, const QString &document);
    // The output of one element: split, condition, the element's work, placing.
    QString ExecuteESITag(const QString &name, const QString &tagText, bool clear, const QString &base,
                          const QString &document);
    // Every element's content replaced by its output (or emptied when clearing).
    // False when the balance check refused the document.
    bool ScanESITags(TEsiBuffer &buffer, const QString &document, const QString &base, bool clear);

private:
    QString substitute(int count, const QString &text, bool escapes, const QString &document);
    // The reference's value, looked up once per text, appended to result.
    void putValue(int &count, const QString &reference, QHash<QString, QString> &values, QString &result,
                  const QString &document);
    void fatalAt(int line, const QString &text, const QString &document);
    // The message and the aborted line; the compile ends.
    void abortWith(const QString &message, const QString &document);

    // Each routine's pattern, compiled on first use; a call that finds it busy
    // (an element compiling another document) takes one of its own.
    struct TPattern {
        std::unique_ptr<TGrep> Grep;
        bool Busy = false;
    };
    TPattern FSplit, FBalance;
    // How many stored values are being expanded, one inside the other.
    int FDepth = 0;
    friend class TPatternUse;
};

} // namespace orv
