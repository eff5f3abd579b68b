// The key map of a scheme: one- and two-stroke key sequences bound to editor command
// ids, with a display name per command, and the stroke-by-stroke lookup that the
// editor control feeds every key press to.
#pragma once

#include "editor/scheme/scheme_base.h"
#include "editor/text/syntax_editor_error.h"
#include "platform/key_table.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class EKeyControllerException : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

class EAmbigiousKeyPair : public EKeyControllerException {
public:
    using EKeyControllerException::EKeyControllerException;
};

class TKeyboardActionContoller;

// A two-level trie of shortcut values. Second strokes are stored without modifiers;
// no node is both a complete binding and the prefix of a longer one.
class TKeyStore {
public:
    enum TLookupResult { lrPrefix = 0, lrNoMatch = 1, lrCommand = 2 };

    explicit TKeyStore(const TKeyboardActionContoller &owner) : FOwner(owner) {}

    // second 0 (or without a key) binds one stroke. A conflict raises EAmbigiousKeyPair
    // before anything changes.
    void AddKey(orv::TShortCut first, orv::TShortCut second, int command);
    TLookupResult Lookup(orv::TShortCut shortCut);
    void Reset() { FCursor = -1; }
    void Clear();
    int LastCommand() const { return FLastCommand; }
    bool WaitingForSecondStroke() const { return FCursor >= 0; }

    struct TBinding {
        orv::TShortCut First = 0;
        orv::TShortCut Second = 0;
        qint32 Command = -1;
    };
    // Every binding in the trie's depth-first order: the one-stroke bindings in
    // order, then the second-stroke lists from the last first stroke to the first.
    std::vector<TBinding> Bindings() const;

    // The next binding of the command after the last one found; false when none is left.
    bool FindFirst(int command, orv::TShortCut &first, orv::TShortCut &second);
    bool FindNext(int command, orv::TShortCut &first, orv::TShortCut &second);

private:
    struct TKeyNode {
        orv::TShortCut ShortCut = 0;
        bool Terminal = false;
        qint32 Command = -1;
        std::vector<TKeyNode> Children;
    };

    [[noreturn]] void raiseAmbiguous(int command, int other) const;

    const TKeyboardActionContoller &FOwner;
    std::vector<TKeyNode> FRoot;
    // -1 while idle; else the first-stroke node whose second strokes are awaited.
    int FCursor = -1;
    int FLastCommand = -1;
    int FEnumerationPosition = -1;
};

class TKeyboardActionContoller : public TSM_Base {
public:
    using TKeyboardActionEvent = std::function<void(TKeyboardActionContoller &sender, int &actionCode)>;

    TKeyboardActionContoller() : FKeys(*this) {}
    TKeyboardActionContoller(const TKeyboardActionContoller &) = delete;
    TKeyboardActionContoller &operator=(const TKeyboardActionContoller &) = delete;

    // Fired with the command of every complete sequence.
    TKeyboardActionEvent OnKeyboardAction;

    // Drops every binding and every command name.
    void Clear();
    void AddKey(orv::TShortCut first, orv::TShortCut second, int command)
    {
        FKeys.AddKey(first, second, command);
    }
    // Replaces the command's name; the name is cut to the 255 bytes the stream form
    // can hold.
    void SetCommandName(int command, const QString &name);
    // "" for a command without a name.
    QString GetCommandName(int command) const;
    const std::vector<std::pair<QString, int>> &CommandNames() const { return FNames; }

    // Enumerate the command's bindings; a stroke pair of (0, 0) when none is left.
    void FindKeysFirst(int command, orv::TShortCut &first, orv::TShortCut &second);
    void FindKeysNext(int command, orv::TShortCut &first, orv::TShortCut &second);
    std::vector<TKeyStore::TBinding> Bindings() const { return FKeys.Bindings(); }

    // Feeds one key press. A first stroke of a sequence, or a complete sequence, is
    // handled (key and shift become 0); any other key is left alone and ends a
    // sequence that was waiting.
    void ProcessKey(quint16 &key, orv::TShiftState &shift, bool &handled);
    bool WaitingForSecondStroke() const { return FKeys.WaitingForSecondStroke(); }

    // The source must be a key map, else ESyntaxEditor "Cannot assign a %s to a %s".
    void Assign(const TSM_Base &source) override;
    // i32 name count, per name i32 command and short string; i32 binding count, per
    // binding u16 first, u16 second, i32 command, in the trie's depth-first order.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TKeyboardActionContoller"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;

private:
    TKeyStore FKeys;
    std::vector<std::pair<QString, int>> FNames;
};
