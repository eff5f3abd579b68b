// A highlighting scheme as a component: its tokenizer tables, settings, word trie
// and compressor, the editor controls it serves, and its stored form (the binary
// property "Parser"). One scheme object serves every control of its language.
#pragma once

#include "editor/scheme/compiled_scheme.h"
#include "editor/scheme/scheme_compressor.h"
#include "editor/scheme/scheme_settings.h"
#include "editor/scheme/tokenizer.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TCustomSyntaxEditor;

enum TOperation : quint8 { opInsert, opRemove };

inline const char *const SRegistryDisabled = "Registry interface disabled in: ";

// The scheme base the editor control knows.
class TCustomSyntaxEditorParser : public QObject {
    Q_OBJECT

public:
    explicit TCustomSyntaxEditorParser(QObject *owner = nullptr);
    ~TCustomSyntaxEditorParser() override;

    // Replaces the options dialog when assigned.
    std::function<void(QObject *Sender)> OnModifyProperties;

    virtual int NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TCustomEdStream &stream,
                          qint64 &length) = 0;
    virtual TTokenScan StartFromToken(quint8 token) const = 0;
    virtual void EditProperties() = 0;

    // What a control needs of the scheme in one of its slots.
    virtual TSM_Settings &Settings() = 0;
    virtual void AttachEditor(TCustomSyntaxEditor *editor) = 0;
    virtual void DetachEditor(TCustomSyntaxEditor *editor) = 0;
    // While its stored form is being read, a scheme is not attached to.
    virtual bool Reading() const = 0;

signals:
    // The removal notice: sent once, at the start of destruction, while the whole
    // scheme (its settings too) still stands.
    void Removing(TCustomSyntaxEditorParser *scheme);

protected:
    // The most derived destructor calls this first; the base's own call is then a no-op.
    void AnnounceRemoval();

private:
    bool FRemovalAnnounced = false;
};

class TSyntaxEditorParser : public TCustomSyntaxEditorParser {
    Q_OBJECT

public:
    explicit TSyntaxEditorParser(QObject *owner = nullptr);
    ~TSyntaxEditorParser() override;

    // ---- stored properties
    // Compile the Script file again once the component has been loaded.
    bool AutoScriptUpdate = false;
    // Kept in the stored form; nothing reads it at run time.
    QString Compile() const { return FCompile; }
    void SetCompile(const QString &value) { FCompile = value; }
    // Registry key for saving styles and keys.
    QString RegistryKey;
    // Path of the scheme script.
    QString Script() const { return FScript; }
    void SetScript(const QString &value);
    bool UseRegistry = false;
    // 999: the options dialog edits the colours of article bodies and hides the fonts.
    int Tag = 0;
    const TCustomParseEvent &OnCustomParse() const { return FTokenizer.OnCustomParse; }
    void SetOnCustomParse(TCustomParseEvent handler) { FTokenizer.OnCustomParse = std::move(handler); }
    // An old compiled form was met outside loading.
    TVersionErrorEvent OnParserVersionError;

    // ---- owned parts
    TSM_Settings &Settings() override { return *FSettings; }
    const TSM_Settings &Settings() const { return *FSettings; }
    TSyntaxKeywords &Keywords() { return FTokenizer.Tables.Keywords; }
    TCompressor &Compressor() { return *FCompressor; }
    TTokenizerTables &Tables() { return FTokenizer.Tables; }
    const TTokenizerTables &Tables() const { return FTokenizer.Tables; }
    const TSchemeTokenizer &Tokenizer() const { return FTokenizer; }

    // Set by RefreshEditors, cleared when an editor failed to take the scheme.
    quint8 SchemeApplied = 0;

    // ---- the attached editors (not owned), in the order they came
    int EditorCount() const { return int(FEditors.size()); }
    TCustomSyntaxEditor *Editor(int index) const { return FEditors.at(size_t(index)).Editor; }
    bool HasEditor(const TCustomSyntaxEditor *editor) const;

    // ---- life cycle
    // Empties the scheme: every table, the word trie and the context sets; start
    // states and anchor set {0}; the settings' defaults.
    void ClearTables();
    // Copies the compiled scheme (tables and settings) of another TSyntaxEditorParser;
    // stored properties and events stay. Any other source raises ESyntaxEditor
    // "Cannot assign a %s to %s".
    void Assign(const QObject *source);
    // The stored form is being read: SetParser does not attach, RefreshEditors
    // waits, and an old compiled form raises instead of being reported.
    void BeginLoading() { FLoading = true; }
    bool Loading() const { return FLoading; }
    bool Reading() const override { return FLoading; }
    // Loading ended: the script compiled again when AutoScriptUpdate is set, then
    // the attached editors refreshed. A compile error is raised after the refresh.
    void Loaded();
    // Reads the stored form (the property alone) as a load does: BeginLoading,
    // ReadParserData, Loaded. A failed read ends loading, leaves the scheme empty
    // and raises.
    void LoadFromStream(QIODevice &stream);
    void SaveToStream(QIODevice &stream) { WriteParserData(stream); }

    // The property's reader and writer; errors lead with the component's name.
    void ReadParserData(QIODevice &stream);
    void WriteParserData(QIODevice &stream);
    // Shows the text of an old compiled form read outside loading when no
    // OnParserVersionError is assigned; an information box by default.
    std::function<void(const QString &text)> ShowVersionError;

    // ---- editors
    void AttachEditor(TCustomSyntaxEditor *editor) override;
    void DetachEditor(TCustomSyntaxEditor *editor) override;
    // A removal of an attached editor takes it off the list and the settings' count.
    void Notification(QObject *component, TOperation operation);
    // Every attached editor re-selects its active slot and so takes the tables and
    // settings anew. One that raises clears SchemeApplied; the others still refresh.
    void RefreshEditors();

    // ---- the script
    // Compiles the script in the stream into this scheme; on an error the scheme
    // stays as it was.
    void Compile(QIODevice &stream);
    // Compiles the Script file and refreshes the editors. False, with nothing done,
    // when Script is empty or names no file; errors propagate without a refresh.
    bool CompileScriptFile();

    // ---- options
    void EditProperties() override { ShowOptionsDialog(31); }
    // OnModifyProperties when assigned (false); else the options dialog with the
    // page mask, refreshing the editors when it was confirmed.
    bool ShowOptionsDialog(int pages);

    // ---- style strings
    // The current (version 6) form of the user-editable settings.
    void StylesToString(QString &s) const;
    // Reads versions 1 to 9 and refreshes the editors, also after a reading error.
    void StylesFromString(const QString &s);
    // Refuses unless UseRegistry is set and RegistryKey given; else writes the
    // style string and the key map into the section RegistryKey of
    // RegistryFolder + "settings/registry.ini". Nothing reads them back.
    void SaveToRegistry();
    // The program's configuration folder, which the program hands its schemes.
    QString RegistryFolder;

    // ---- tokens
    int NextToken(TTokenScan &scan, TCustomSyntaxEditor *editor, TCustomEdStream &stream,
                  qint64 &length) override;
    TTokenScan StartFromToken(quint8 token) const override { return FTokenizer.StartFromToken(token); }
    TByteSet GetAnchorSet() const { return FTokenizer.GetAnchorSet(); }

private:
    struct TAttachment {
        TCustomSyntaxEditor *Editor = nullptr;
        // Kept from the time the editor was whole, for its removal notice.
        const QObject *Object = nullptr;
        TAttachedEditor *Attached = nullptr;
        QMetaObject::Connection Notice;
    };

    void removeEntry(size_t index);

    std::unique_ptr<TSM_Settings> FSettings;
    std::unique_ptr<TCompressor> FCompressor;
    TSchemeTokenizer FTokenizer;
    std::vector<TAttachment> FEditors;
    QString FCompile;
    QString FScript;
    bool FLoading = false;
    bool FDestroying = false;
};

// Runs the options dialog: the dialog's own by default; tests replace it.
extern std::function<bool(TSyntaxEditorParser &scheme, int pages)> OptionsDialogExecute;
