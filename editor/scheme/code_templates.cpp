// Code templates and auto-replace words: their lists, tries, trigger keys and stream forms.
#include "editor/scheme/code_templates.h"

#include "editor/text/ascii_case.h"
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/scheme_strings.h"
#include "editor/text/string_scanner.h"
#include "platform/delphi_format.h"

#include <algorithm>

using orv::TShiftState;

namespace {

// Each UTF-16 unit is mapped on its own, so the length stays the same. Hot-word names, typed
// prefixes and WordBeforeCaret are folded here before they are compared, so the lookups agree on
// what counts as equal.
QString foldAZ(const QString &text)
{
    QString folded = text;
    for (QChar &ch : folded)
        ch = QChar(LowerCaseAZ(ch.unicode()));
    return folded;
}

// This is the sort order of FHotWords: code units compared after folding A to Z, without any
// locale rules, and a name before its own extensions ("for" before "fork"). The binary searches in
// IndexOfHotWord and AddMacro depend on it, so the list has to be kept in exactly this order.
int compareFolded(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = LowerCaseAZ(a[i].unicode());
        const char16_t y = LowerCaseAZ(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// HandleKey matches backwards from the caret, so the trie must meet a name's last character first:
// "for" is stored as "rof".
QString reversed(const QString &text)
{
    QString result = text;
    std::reverse(result.begin(), result.end());
    return result;
}

// Line ends become one CR each (CR LF, LF CR and a lone LF); control characters
// other than TAB and CR become ".", so a text can be neither cut nor split by them.
QString storedText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // At the last character next is 0, which pairs with nothing, so a final CR or LF is
        // handled as a lone line end.
        const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : char16_t(0);
        // A pair is taken greedily from the left and its second half skipped. CR LF CR LF thus
        // gives two CRs, and so does LF LF, since two equal characters form no pair and blank
        // lines survive.
        if ((c == u'\r' && next == u'\n') || (c == u'\n' && next == u'\r')) {
            result += QChar(u'\r');
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            result += QChar(u'\r');
        } else if (c < 32 && c != u'\t') {
            result += QChar(u'.');
        } else {
            result += QChar(c);
        }
    }
    return result;
}

// A hot word matches at the end of a longer word too: any character may stand
// before it.
TSM_CharGroup anyCharacter()
{
    // Chars stays empty and Negate turns it round: Contains computes false != true, which holds
    // for whatever character is asked about.
    TSM_CharGroup group;
    group.Negate = 1;
    return group;
}

bool isAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// No key: what the items of a trigger text give when no key stands for them.
bool isNoKey(quint16 code)
{
    // VkKeyScan returns 0xFFFF for a character that no key types; 0 comes from KeyCode for a key
    // above 255 and from the parser for an unknown key name.
    return code == 0 || code == 0xFFFF;
}

// End lets SetTriggerKeys shorten the text between two items; Code may be a no-key value, because
// such items stay in the text and are dropped when the key list is made.
struct TriggerItem {
    qsizetype End; // 0-based index just after the item
    quint16 Code;
};

// The items of a trigger text, each with the key code it stands for.
std::vector<TriggerItem> parseTriggerText(const QString &text)
{
    std::vector<TriggerItem> items;
    TStringScanner scanner(text);
    while (!scanner.AtEnd()) {
        const char16_t c = scanner.CurrentChar();
        scanner.NextChar();
        quint16 code = 0;
        if (c != u'\\') {
            // The code carries the virtual key in its low byte and the modifiers in its high byte,
            // the same layout KeyCode builds. A capital A typed as Shift+A is 0x141.
            code = orv::VkKeyScan(c);
        } else if (scanner.AtEnd()) {
            // A backslash that ends the text stands for itself.
            code = orv::VkKeyScan(u'\\');
        } else {
            const char16_t d = scanner.CurrentChar();
            scanner.NextChar();
            switch (d) {
            case u'n':
            case u'N':
            case u'r':
            case u'R': code = orv::VK_RETURN; break;
            case u's': code = orv::VK_SPACE; break;
            case u't': code = orv::VK_TAB; break;
            case u'{': {
                QString name;
                // Characters other than ASCII letters and digits are skipped and letters lowered,
                // so "\{Page Up}" is looked up as "pageup". Reaching the end of the text before
                // "}" raises an error.
                while (!scanner.AtEnd() && scanner.CurrentChar() != u'}') {
                    const char16_t n = scanner.CurrentChar();
                    if (isAsciiLetterOrDigit(n))
                        name += QChar(LowerCaseAZ(n));
                    scanner.NextChar();
                }
                if (scanner.AtEnd())
                    throw ESyntaxEditor(SchemeString(SBadKeySpecifier));
                scanner.NextChar();
                const int key = FindKeyName(name);
                // A named key is stored without modifiers. An unknown name gives 0 instead of an
                // error, so the item remains in the text but adds no trigger key.
                code = key >= 0 ? TAutoReplace::KeyCode(quint16(key), 0) : 0;
                break;
            }
            default: {
                // A nonzero high byte means that the character needs a modifier or, with 0xFFFF,
                // that no key types it; both give 0. So "\A", scanned as 0x141, yields no key,
                // while "\a" yields 0x41.
                const quint16 scanned = orv::VkKeyScan(d);
                code = (scanned >> 8) == 0 ? scanned : 0;
                break;
            }
            }
        }
        // The scanner's position is 1-based and already past the item, so subtracting 1 gives the
        // 0-based index just after it.
        items.push_back({scanner.Position() - 1, code});
    }
    return items;
}

} // namespace

// With the names "begin" and "for" and the search "b", typing "f" tries "bf", finds nothing,
// restarts with "f" and returns index 1. The search text is changed in place and has to be handed
// back with the next character.
TPopupSearchStep PopupSearchKey(const QStringList &names, QString &search, QChar typed)
{
    const auto firstBeginning = [&names](const QString &prefix) {
        const QString lowered = foldAZ(prefix);
        for (qsizetype i = 0; i < names.size(); ++i)
            if (foldAZ(names[i]).startsWith(lowered))
                return int(i);
        return -1;
    };
    search += typed;
    if (const int at = firstBeginning(search); at >= 0)
        return {at, true};
    // The search was empty before this character, so starting anew would repeat the same failed
    // lookup. The character is left unconsumed for the list to handle.
    if (search.size() == 1) {
        search.clear();
        return {-1, false};
    }
    // The restart consumes the character even when it finds nothing; the search is then emptied
    // and the index is -1.
    search = QString(typed);
    const int at = firstBeginning(search);
    if (at < 0)
        search.clear();
    return {at, true};
}

std::unique_ptr<TSM_Base> TMacroKeywords::NewInstance() const
{
    return std::make_unique<TMacroKeywords>();
}

int TMacroKeywords::IndexOfHotWord(const QString &name) const
{
    // lower_bound gives the first name not less than the wanted one, which may be a different name
    // or the end, hence the equality test that follows.
    auto it = std::lower_bound(FHotWords.begin(), FHotWords.end(), name,
                               [](const std::unique_ptr<THotWord> &w, const QString &n) {
                                   return compareFolded(w->Name, n) < 0;
                               });
    if (it == FHotWords.end() || compareFolded((*it)->Name, name) != 0)
        return -1;
    return int(it - FHotWords.begin());
}

const THotWord *TMacroKeywords::FindHotWord(const QString &name) const
{
    const int at = IndexOfHotWord(name);
    return at < 0 ? nullptr : FHotWords[size_t(at)].get();
}

// The trie record keeps the address of the word, which HotWordOf turns back into a reference. The
// word must therefore stay at its address while the record exists; the list holds unique_ptrs, so
// growing or shifting the vector does not move it.
void TMacroKeywords::addToTrie(const THotWord &word, bool caseSensitive)
{
    try {
        AddKeyword(reversed(word.Name), caseSensitive, reinterpret_cast<qintptr>(&word), TByteSet{0},
                   anyCharacter());
    } catch (const EKeywords &) {
        // Two names that differ only in characters above U+00FF share one path in
        // the trie, which keeps the first; the second stays a hot word of the list.
    }
}

// The index must be valid. After the erase the trie still holds the address of the destroyed word,
// so the rebuild has to follow before anything matches against it.
void TMacroKeywords::DeleteHotWord(int index)
{
    FHotWords.erase(FHotWords.begin() + index);
    Rebuild();
}

void TMacroKeywords::AddMacro(const QString &name, const QString &description, bool caseSensitive,
                              const QString &text)
{
    auto word = std::make_unique<THotWord>();
    word->Name = CutToShortString(caseSensitive ? name : foldAZ(name));
    word->Description = CutToShortString(description);
    word->Text = storedText(text);

    // The old word goes before the new one enters the trie: DeleteHotWord rebuilds the trie from
    // the list, which does not hold the new word yet, so a record added earlier would be lost.
    const int existing = IndexOfHotWord(word->Name);
    if (existing >= 0)
        DeleteHotWord(existing);
    addToTrie(*word, caseSensitive);
    // The place is searched after the deletion, which may have shifted the positions. Moving the
    // unique_ptr into the list leaves the word's address, already in the trie, unchanged.
    auto at = std::lower_bound(FHotWords.begin(), FHotWords.end(), word->Name,
                               [](const std::unique_ptr<THotWord> &w, const QString &n) {
                                   return compareFolded(w->Name, n) < 0;
                               });
    FHotWords.insert(at, std::move(word));
}

void TMacroKeywords::Clear()
{
    TKeywords::Clear();
    FHotWords.clear();
}

void TMacroKeywords::Rebuild()
{
    // The qualified call empties the trie alone; the overridden Clear would also drop the words
    // that are about to be added again.
    TKeywords::Clear();
    for (const std::unique_ptr<THotWord> &word : FHotWords)
        addToTrie(*word, false);
}

bool TMacroKeywords::IsTriggerKey(quint16 key, TShiftState shift) const
{
    return Enabled && HotKey != 0 && orv::ShortCut(key, shift) == HotKey;
}

// IsTriggerKey is virtual, so the same path serves the single hot key of templates and the key
// list of auto-replace. Opening the pick list still returns false with handled false, and key
// itself is not changed.
bool TMacroKeywords::HandleKey(THotWordControl *control, quint16 &key, bool &handled, TShiftState shift)
{
    if (!control)
        return false;
    // Clearing comes before the key test, so a word gathered for an earlier key cannot reach
    // PickListStartIndex or InsertHotWord.
    WordBeforeCaret.clear();
    handled = false;
    if (!IsTriggerKey(key, shift))
        return false;
    const qint64 size = control->TextSize();
    const qint64 caret = control->CaretOffset();
    // At the text's start no character stands before the caret: a stream there
    // cannot step back and would read the one after it.
    if (size > 0 && caret > 0) {
        // The stream is obtained at the caret and stepped back once, onto the character where the
        // reversed names begin.
        TCustomEdStream &stream = control->StreamAt(caret);
        stream.PrevChar();
        qint64 length = 0;
        qint64 start = 0;
        const TKeywordRecord *record = Match(stream, false, TByteSet{0}, length, start, false);
        if (record && OnFire) {
            // The text is a copy, so OnFire may change it through its reference without touching
            // the stored word. The typed word is read forward from the stream for length
            // characters and so keeps the letter case of the document.
            QString text = HotWordOf(*record).Text;
            QString word;
            for (qint64 i = 0; i < length && !stream.AtEnd(); ++i, stream.NextChar())
                word += QChar(stream.CurrentChar());
            WordBeforeCaret = word;
            OnFire(*this, word, text);
            handled = SwallowKey != 0;
            return true;
        }
        if (!record) {
            // Match has moved the stream, so it is put back at the caret. A caret at the end of
            // the text has no character there, and a null one is tested instead.
            stream.SetCharPos(caret);
            const QChar at = caret < size ? QChar(stream.CurrentChar()) : QChar();
            // A word is gathered when the caret stands at its end, not inside it. For "x = Fo"
            // with the caret at 6, the loop takes offsets 5 and 4, stops at the space at 3 and
            // leaves "fo".
            if (!control->StartsWord(at) && !control->IsInWord(at)) {
                QString word;
                for (qint64 p = caret - 1; p >= 0; --p) {
                    stream.SetCharPos(p);
                    const QChar c(stream.CurrentChar());
                    if (!control->IsInWord(c))
                        break;
                    word.prepend(c);
                }
                WordBeforeCaret = foldAZ(word);
            }
        }
    }
    if (PopupEnabled && !FHotWords.empty())
        control->OpenPickList(*this);
    return false;
}

void TMacroKeywords::InsertHotWord(THotWordControl &control, const QString &name)
{
    if (!OnFire)
        return;
    const QString lowered = foldAZ(name);
    const THotWord *word = FindHotWord(lowered);
    if (!word)
        return;
    // If "fo" stands before the caret and "for" was picked, the name contains the word, so the
    // selection is left for the new text to replace. Otherwise it is collapsed first and nothing
    // selected is lost.
    QString text = word->Text;
    // An empty word occurs in no name, though QString::contains says it does.
    if (WordBeforeCaret.isEmpty() || !lowered.contains(foldAZ(WordBeforeCaret)))
        control.CollapseSelection();
    OnFire(*this, QString(), text);
}

int TMacroKeywords::PickListStartIndex() const
{
    if (FHotWords.empty())
        return -1;
    // The word may occur anywhere in a name, unlike in PopupSearchKey, where names must begin with
    // it: "or" opens the list on "for" if no earlier name holds it.
    if (!WordBeforeCaret.isEmpty()) {
        const QString wanted = foldAZ(WordBeforeCaret);
        for (size_t i = 0; i < FHotWords.size(); ++i)
            if (foldAZ(FHotWords[i]->Name).contains(wanted))
                return int(i);
    }
    return 0;
}

std::unique_ptr<TSM_Base> TCodeTemplates::NewInstance() const
{
    return std::make_unique<TCodeTemplates>();
}

void TCodeTemplates::AddTemplate(const QString &name, const QString &description, const QString &text)
{
    // This looks for the full name. AddMacro searches again with the name cut to short-string
    // length, so an overlong name still replaces the entry it is cut to.
    DeleteTemplate(name);
    AddMacro(name, description, false, text);
}

void TCodeTemplates::DeleteTemplate(const QString &name)
{
    const int at = IndexOfHotWord(name);
    if (at >= 0)
        DeleteHotWord(at);
}

bool TCodeTemplates::GetTemplate(const QString &name, QString &text) const
{
    const THotWord *word = FindHotWord(name);
    if (!word)
        return false;
    text = word->Text;
    return true;
}

void TCodeTemplates::Reset()
{
    // HotKey and Enabled are left as they are.
    Clear();
}

void TCodeTemplates::Assign(const TSM_Base &source)
{
    // The type is tested before anything is copied, so a refused source leaves this list
    // unchanged. A TAutoReplace passes too, being derived from TCodeTemplates.
    if (!dynamic_cast<const TCodeTemplates *>(&source))
        throw ESyntaxEditor(orv::Format(QString::fromUtf8(SCannotAssignTemplates),
                                        {source.ClassName(), ClassName()}));
    CopyThroughStream(source);
}

void TCodeTemplates::SaveToStream(QIODevice &stream) const
{
    // LoadFromStream must read in exactly this order. Case sensitivity, SwallowKey, AutoIndent,
    // CaretMarker and PopupEnabled are not part of the form.
    WriteI32(stream, qint32(HotWords().size()));
    for (const std::unique_ptr<THotWord> &word : HotWords()) {
        WriteShortString(stream, word->Name);
        WriteShortString(stream, word->Description);
        WriteLongString(stream, word->Text);
    }
    WriteLongString(stream, orv::ShortCutToText(HotKey));
    WriteI32(stream, Enabled);
}

void TCodeTemplates::LoadFromStream(QIODevice &stream)
{
    Clear();
    const qint32 count = ReadI32(stream);
    // The smallest item takes 6 bytes: a length byte for each short string and four for the long
    // string's length. A count of 1000 therefore needs at least 6000 bytes left in the stream.
    if (!StreamCanHold(stream, count, 1 + 1 + 4))
        throw EReadError(QString::fromUtf8(SStreamReadError));
    for (qint32 i = 0; i < count; ++i) {
        const QString name = ReadShortString(stream);
        const QString description = ReadShortString(stream);
        const QString text = ReadLongString(stream);
        // Going through AddMacro restores folding, order and trie whatever the order in the
        // stream; of two items with the same name the later one stays.
        AddMacro(name, description, false, text);
    }
    HotKey = orv::TextToShortCut(ReadLongString(stream));
    Enabled = ReadI32(stream) != 0 ? 1 : 0;
}

TAutoReplace::TAutoReplace()
{
    // With SwallowKey 0 HandleKey reports the key as unhandled after an expansion, so a typed ";"
    // can still reach the text behind the replacement.
    SwallowKey = 0;
    AutoIndent = 0;
    CaretMarker = 0;
    PopupEnabled = 0;
}

std::unique_ptr<TSM_Base> TAutoReplace::NewInstance() const
{
    return std::make_unique<TAutoReplace>();
}

const QString &TAutoReplace::DefaultTriggerText()
{
    static const QString text = QStringLiteral(";,:.=()[]\\{Return}\\{Tab}\\{Space}");
    return text;
}

void TAutoReplace::AddReplacement(const QString &word, const QString &replacement)
{
    AddMacro(word, QString(), false, replacement);
}

void TAutoReplace::SetTriggerKeys(const QString &text)
{
    // Parsing may raise an error, so it is finished before any member changes.
    const std::vector<TriggerItem> items = parseTriggerText(text);
    // The text as its short string would read it back: whole items only, so that
    // a stored text never ends inside a "\{...}".
    qsizetype kept = 0;
    qsizetype bytes = 0;
    size_t itemCount = 0;
    // Sizes are counted in UTF-8 bytes. With 250 bytes kept, "\{Return}" would make 259, more than
    // 255, so it is dropped whole together with everything after it.
    for (const TriggerItem &item : items) {
        bytes += text.mid(kept, item.End - kept).toUtf8().size();
        if (bytes > ShortStringMax)
            break;
        kept = item.End;
        ++itemCount;
    }
    // Duplicates and no-key codes are left out: "\n\r" gives Return once.
    std::vector<quint16> keys;
    for (size_t i = 0; i < itemCount; ++i) {
        const quint16 code = items[i].Code;
        if (!isNoKey(code) && std::find(keys.begin(), keys.end(), code) == keys.end())
            keys.push_back(code);
    }
    FTriggerKeys = std::move(keys);
    FTriggerText = text.left(kept);
}

quint16 TAutoReplace::KeyCode(quint16 key, TShiftState shift)
{
    // The low byte holds the key and the bits above it the modifiers, so a larger key would
    // collide with them. Ctrl+Shift+A becomes 0x41 + 0x100 + 0x200 = 0x341.
    if (key > 255)
        return 0;
    quint16 code = key;
    if (shift & orv::ssShift)
        code |= 0x100;
    if (shift & orv::ssCtrl)
        code |= 0x200;
    if (shift & orv::ssAlt)
        code |= 0x400;
    return code;
}

bool TAutoReplace::IsTriggerKey(quint16 key, TShiftState shift) const
{
    if (!Enabled || FTriggerText.isEmpty())
        return false;
    // The inherited HotKey plays no part here. The modifiers must match exactly, so Ctrl+Tab does
    // not trigger when the list holds plain Tab.
    const quint16 code = KeyCode(key, shift);
    return !isNoKey(code) && std::find(FTriggerKeys.begin(), FTriggerKeys.end(), code) != FTriggerKeys.end();
}

void TAutoReplace::Reset()
{
    Clear();
    SetTriggerKeys(DefaultTriggerText());
}

void TAutoReplace::Assign(const TSM_Base &source)
{
    if (!dynamic_cast<const TAutoReplace *>(&source))
        throw ESyntaxEditor(orv::Format(QString::fromUtf8(SCannotAssignTemplates),
                                        {source.ClassName(), ClassName()}));
    CopyThroughStream(source);
}

void TAutoReplace::SaveToStream(QIODevice &stream) const
{
    TCodeTemplates::SaveToStream(stream);
    WriteShortString(stream, FTriggerText);
}

void TAutoReplace::LoadFromStream(QIODevice &stream)
{
    TCodeTemplates::LoadFromStream(stream);
    // The codes are worked out again from the text, as the stream holds no key codes. An unclosed
    // "\{" raises an error here, after the words have been read.
    SetTriggerKeys(ReadShortString(stream));
}
