// The hot-word lists of a scheme: code templates and auto-replace words, kept with
// their texts in a sorted list and, reversed, in a trie that is matched backwards
// from the caret; with their stream forms and the trigger keys of auto-replace.
#pragma once

#include "editor/scheme/keywords.h"
#include "platform/key_table.h"

#include <QString>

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
