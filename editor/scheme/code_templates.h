// The hot-word lists of a scheme: code templates and auto-replace words, kept with
// their texts in a sorted list and, reversed, in a trie that is matched backwards
// from the caret; with their stream forms and the trigger keys of auto-replace.
#pragma once

#include "editor/scheme/keywords.h"
#include "platform/key_table.h"

#include <QChar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One hot word: a template or an auto-replace word with what it expands to.
struct THotWord {
    // Lowered (A to Z) unless added case-sensitively.
    QString Name;
    QString Description;
    // In the stored form: CR line ends, control characters other than TAB as ".".
    QString Text;
};

class TMacroKeywords;

// What a hot-word list asks of the editor control a key came to.
class THotWordControl {
public:
    virtual ~THotWordControl() = default;
    // The number of characters in the text, and the caret's offset.
    virtual qint64 TextSize() = 0;
    virtual qint64 CaretOffset() = 0;
    // A stream over the control's text, standing at the offset.
    virtual TCustomEdStream &StreamAt(qint64 offset) = 0;
    virtual bool StartsWord(QChar c) = 0;
    virtual bool IsInWord(QChar c) = 0;
    // Opens the list's pick list below the caret.
    virtual void OpenPickList(TMacroKeywords &list) = 0;
    // The selection shrinks to its end.
    virtual void CollapseSelection() = 0;
};

// One character typed into an open pick list: the item to select (-1 for none)
// and whether the character is used up; when not, the list handles it itself.
struct TPopupSearchStep {
    int Index = -1;
    bool Consumed = true;
};
// The search goes on with the character; when it then begins no name (names in
// list order, compared lowered), it starts anew from the character alone.
TPopupSearchStep PopupSearchKey(const QStringList &names, QString &search, QChar typed);

class TMacroKeywords : public TKeywords {
public:
    using TMacroFireEvent = std::function<void(TMacroKeywords &sender, const QString &word, QString &text)>;

    TMacroKeywords() = default;
    TMacroKeywords(const TMacroKeywords &) = delete;
    TMacroKeywords &operator=(const TMacroKeywords &) = delete;

    // Adds the word, replacing one of the same name (in any letter case). Name and
    // description are kept within the 255 bytes the stream form carries.
    void AddMacro(const QString &name, const QString &description, bool caseSensitive,
                  const QString &text);
    // Drops every hot word and the trie.
    void Clear() override;
    // Makes the trie anew from the list, every name not case-sensitive.
    void Rebuild();
    // Enabled, and the key is HotKey; a HotKey of 0 is no key and never triggers.
    virtual bool IsTriggerKey(quint16 key, orv::TShiftState shift) const;

    // A key came to the control: true when a hot word before the caret fired, with
    // handled set to SwallowKey. Without one the pick list may open. The caret at
    // the text's start has no word before it.
    bool HandleKey(THotWordControl *control, quint16 &key, bool &handled, orv::TShiftState shift);
    // The pick list's item of that name was chosen: its text goes in with an empty
    // word, so it replaces the selection. A selection that is not the word before
    // the caret, or a part of the name, is kept and the text goes after it.
    void InsertHotWord(THotWordControl &control, const QString &name);
    // The item the pick list opens on: the first whose name holds WordBeforeCaret,
    // else the first; -1 without hot words.
    int PickListStartIndex() const;

    // In name order, letter case ignored.
    const std::vector<std::unique_ptr<THotWord>> &HotWords() const { return FHotWords; }
    // The hot word of that name in any letter case; null when there is none.
    const THotWord *FindHotWord(const QString &name) const;
    // The hot word a record of this trie stands for.
    static const THotWord &HotWordOf(const TKeywordRecord &record)
    {
        return *reinterpret_cast<const THotWord *>(record.Data);
    }

    orv::TShortCut HotKey = orv::scCtrl | 'J';
    // Set by the editor control that has the focus.
    TMacroFireEvent OnFire;
    quint8 Enabled = 1;
    // The trigger key is consumed after an expansion.
    quint8 SwallowKey = 1;
    // Line ends in the text get the indentation of the word's column.
    quint8 AutoIndent = 1;
    // The first "|" of the text marks where the caret goes.
    quint8 CaretMarker = 1;
    // A pick list opens when no name matches.
    quint8 PopupEnabled = 1;
    // The word that stood before the caret when the key came, as the text has it
    // for a match, lowered for the pick list.
    QString WordBeforeCaret;
    // What was typed into the open pick list.
    QString PopupSearch;
    // The open pick list; it belongs to the control that opened it.
    QPointer<QObject> PopupList;

    QString ClassName() const override { return QStringLiteral("TMacroKeywords"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;
    // The index of the hot word of that name in any letter case, or -1.
    int IndexOfHotWord(const QString &name) const;
    void DeleteHotWord(int index);

private:
    void addToTrie(const THotWord &word, bool caseSensitive);

    std::vector<std::unique_ptr<THotWord>> FHotWords;
};

class TCodeTemplates : public TMacroKeywords {
public:
    void AddTemplate(const QString &name, const QString &description, const QString &text);
    // Removes the template of that name in any letter case, if there is one.
    void DeleteTemplate(const QString &name);
    // True, with its text, when the name (in any letter case) is a template.
    bool GetTemplate(const QString &name, QString &text) const;
    virtual void Reset();

    // The source must be a TCodeTemplates, else ESyntaxEditor "Cannot assign %s to %s".
    void Assign(const TSM_Base &source) override;
    // i32 count; per hot word in list order: short string name, short string
    // description, long string text; long string hot key as shortcut text ("Ctrl+J");
    // i32 Enabled.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TCodeTemplates"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;
};

class TAutoReplace : public TCodeTemplates {
public:
    TAutoReplace();

    static const QString &DefaultTriggerText();

    void AddReplacement(const QString &word, const QString &replacement);
    // Reads the trigger-key text: characters stand for the key that types
    // them, "\n" "\r" "\s" "\t" for Return, Space and Tab, "\{Name}" for a key of the
    // key-name list, "\c" for the unshifted key of c. An unclosed "\{" raises
    // ESyntaxEditor "Bad key specifier" and changes nothing. A text longer than the
    // 255 bytes the stream form carries keeps its whole items within that size.
    void SetTriggerKeys(const QString &text);
    const QString &TriggerText() const { return FTriggerText; }
    // Distinct, in the order of the text. Characters that no key types and
    // unknown key names give no key.
    const std::vector<quint16> &TriggerKeys() const { return FTriggerKeys; }

    // The key code with 0x100 for Shift, 0x200 for Ctrl and 0x400 for Alt, the form
    // VkKeyScan gives; 0 for a key code above 255.
    static quint16 KeyCode(quint16 key, orv::TShiftState shift);
    bool IsTriggerKey(quint16 key, orv::TShiftState shift) const override;
    // No words, and the default trigger keys.
    void Reset() override;

    // The source must be a TAutoReplace: a plain template list has no trigger keys.
    void Assign(const TSM_Base &source) override;
    // The templates' form, then a short string TriggerText.
    void SaveToStream(QIODevice &stream) const override;
    void LoadFromStream(QIODevice &stream) override;
    QString ClassName() const override { return QStringLiteral("TAutoReplace"); }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override;

private:
    QString FTriggerText;
    std::vector<quint16> FTriggerKeys;
};
