// The key map of a scheme and its two-level key-sequence trie.
#include "editor/scheme/key_map.h"

#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/scheme_strings.h"
#include "platform/delphi_format.h"

#include <algorithm>

using orv::TShiftState;
using orv::TShortCut;

namespace {

// Stores keyboard bindings of one or two strokes, turns incoming key presses into commands, and
// saves and loads bindings and command names. A pressed key goes through ProcessKey to Lookup,
// which remembers a matched first stroke in a cursor until the next press settles the sequence.
// AddKey keeps each root node either a command or a prefix with children, so a lookup never has to
// choose between them. Bindings flattens the trie into one ordered list, on which both the search
// for a command's keys and the stream format rest.
template <class Nodes>
int indexOfShortCut(const Nodes &nodes, TShortCut shortCut)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].ShortCut == shortCut)
            return int(i);
    return -1;
}

} // namespace

// Does not return: AddKey relies on the throw to leave its path, and calls this before changing
// any node, so a refused binding leaves the trie as it was.
void TKeyStore::raiseAmbiguous(int command, int other) const
{
    throw EAmbigiousKeyPair(orv::Format(QString::fromUtf8(SDuplicateKeySequence),
                                        {FOwner.GetCommandName(command), FOwner.GetCommandName(other)}));
}

void TKeyStore::AddKey(TShortCut first, TShortCut second, int command)
{
    // Only the low byte, the key code without its modifiers, counts in a second stroke: 0x4042 is
    // stored as 0x42, so Ctrl+B and B are the same second key. Lookup masks likewise. A low byte
    // of zero means there is no second stroke.
    const TShortCut secondKey = second & 0xFF;
    const bool oneStroke = secondKey == 0;
    const int at = indexOfShortCut(FRoot, first);
    if (at < 0) {
        TKeyNode node;
        node.ShortCut = first;
        if (oneStroke) {
            node.Terminal = true;
            node.Command = command;
        } else {
            TKeyNode child;
            child.ShortCut = secondKey;
            child.Terminal = true;
            child.Command = command;
            node.Children.push_back(child);
        }
        FRoot.push_back(std::move(node));
        return;
    }
    TKeyNode &node = FRoot[size_t(at)];
    if (oneStroke) {
        // A prefix cannot also be a command, since Lookup would then never get to its children or
        // never to its command. The first child stands for all of them in the message.
        if (!node.Children.empty())
            raiseAmbiguous(command, node.Children.front().Command);
        // Raised for the same command too: binding a sequence twice is an error even when nothing
        // would change.
        if (node.Terminal)
            raiseAmbiguous(command, node.Command);
        node.Terminal = true;
        node.Command = command;
        return;
    }
    if (node.Terminal)
        raiseAmbiguous(command, node.Command);
    const int childAt = indexOfShortCut(node.Children, secondKey);
    if (childAt >= 0) {
        TKeyNode &child = node.Children[size_t(childAt)];
        if (child.Terminal)
            raiseAmbiguous(command, child.Command);
        child.Terminal = true;
        child.Command = command;
        return;
    }
    TKeyNode child;
    child.ShortCut = secondKey;
    child.Terminal = true;
    child.Command = command;
    node.Children.push_back(child);
}

TKeyStore::TLookupResult TKeyStore::Lookup(TShortCut shortCut)
{
    // FCursor is the index in FRoot of the first stroke already matched, or -1 when none is
    // pending. As an index, it stays good when AddKey appends root nodes.
    const bool secondStroke = FCursor >= 0;
    const std::vector<TKeyNode> &list = secondStroke ? FRoot[size_t(FCursor)].Children : FRoot;
    if (secondStroke)
        shortCut &= 0xFF;
    const int at = indexOfShortCut(list, shortCut);
    if (at < 0) {
        // A failed second stroke drops the pending prefix and is not tried again as a first
        // stroke.
        FCursor = -1;
        return lrNoMatch;
    }
    const TKeyNode &node = list[size_t(at)];
    // Children have no children of their own, so this holds only for root nodes and the cursor is
    // always a root index.
    if (!node.Children.empty()) {
        FCursor = at;
        return lrPrefix;
    }
    FLastCommand = node.Command;
    FCursor = -1;
    return lrCommand;
}

void TKeyStore::Clear()
{
    FRoot.clear();
    FCursor = -1;
    FLastCommand = -1;
    FEnumerationPosition = -1;
}

// One-stroke bindings come first in the order added, then the pairs, with their first keys last to
// first but the second keys under each in the order added. With K added before Q, the pairs of Q
// precede those of K.
std::vector<TKeyStore::TBinding> TKeyStore::Bindings() const
{
    std::vector<TBinding> bindings;
    for (const TKeyNode &node : FRoot)
        if (node.Terminal)
            bindings.push_back({node.ShortCut, 0, node.Command});
    for (auto it = FRoot.rbegin(); it != FRoot.rend(); ++it)
        for (const TKeyNode &child : it->Children)
            if (child.Terminal)
                bindings.push_back({it->ShortCut, child.ShortCut, child.Command});
    return bindings;
}

bool TKeyStore::FindFirst(int command, TShortCut &first, TShortCut &second)
{
    FEnumerationPosition = -1;
    return FindNext(command, first, second);
}

// The position is an index into a list rebuilt on each call, so the bindings must not change
// between FindFirst and the calls that follow it.
bool TKeyStore::FindNext(int command, TShortCut &first, TShortCut &second)
{
    const std::vector<TBinding> bindings = Bindings();
    for (int i = FEnumerationPosition + 1; i < int(bindings.size()); ++i) {
        if (bindings[size_t(i)].Command == command) {
            FEnumerationPosition = i;
            first = bindings[size_t(i)].First;
            second = bindings[size_t(i)].Second;
            return true;
        }
    }
    // Past the end, so that further calls keep finding nothing until FindFirst starts over.
    FEnumerationPosition = int(bindings.size());
    first = 0;
    second = 0;
    return false;
}

std::unique_ptr<TSM_Base> TKeyboardActionContoller::NewInstance() const
{
    return std::make_unique<TKeyboardActionContoller>();
}

void TKeyboardActionContoller::Clear()
{
    FKeys.Clear();
    FNames.clear();
}

void TKeyboardActionContoller::SetCommandName(int command, const QString &name)
{
    for (auto it = FNames.rbegin(); it != FNames.rend(); ++it) {
        if (it->second == command) {
            // A reverse iterator's base lies one element further on, so the next one's base is the
            // matched entry itself. The erase invalidates the iterators, hence the break.
            FNames.erase(std::next(it).base());
            break;
        }
    }
    FNames.emplace_back(CutToShortString(name), command);
}

// Searches from the back, so the latest entry wins where a loaded stream names a command twice. An
// unknown command gives an empty name.
QString TKeyboardActionContoller::GetCommandName(int command) const
{
    for (auto it = FNames.rbegin(); it != FNames.rend(); ++it)
        if (it->second == command)
            return it->first;
    return QString();
}

// The found flag is dropped here; a caller sees that there is no binding by both keys being 0.
void TKeyboardActionContoller::FindKeysFirst(int command, TShortCut &first, TShortCut &second)
{
    FKeys.FindFirst(command, first, second);
}

void TKeyboardActionContoller::FindKeysNext(int command, TShortCut &first, TShortCut &second)
{
    FKeys.FindNext(command, first, second);
}

void TKeyboardActionContoller::ProcessKey(quint16 &key, TShiftState &shift, bool &handled)
{
    const TShortCut shortCut = orv::ShortCut(key, shift);
    handled = false;
    switch (FKeys.Lookup(shortCut)) {
    case TKeyStore::lrPrefix:
        // The first stroke of a pair is swallowed as well, so it does not act as ordinary input
        // while the second is awaited.
        handled = true;
        key = 0;
        shift = 0;
        break;
    case TKeyStore::lrCommand:
        handled = true;
        key = 0;
        shift = 0;
        if (OnKeyboardAction) {
            int actionCode = FKeys.LastCommand();
            OnKeyboardAction(*this, actionCode);
        }
        FKeys.Reset();
        break;
    // Key and shift are left untouched and handled stays false, so the caller can still treat the
    // press as input.
    case TKeyStore::lrNoMatch:
        FKeys.Reset();
        break;
    }
}

void TKeyboardActionContoller::Assign(const TSM_Base &source)
{
    // Checked first, since the copy goes through the stream format, which only another key map
    // writes in this layout.
    if (!dynamic_cast<const TKeyboardActionContoller *>(&source))
        throw ESyntaxEditor(orv::Format(QString::fromUtf8(SCannotAssignKeyMap),
                                        {source.ClassName(), ClassName()}));
    CopyThroughStream(source);
}

void TKeyboardActionContoller::SaveToStream(QIODevice &stream) const
{
    // Names go before bindings so that, on loading, a conflict raised by AddKey can already name
    // both commands.
    WriteI32(stream, qint32(FNames.size()));
    for (const auto &[name, command] : FNames) {
        WriteI32(stream, command);
        WriteShortString(stream, name);
    }
    const std::vector<TKeyStore::TBinding> bindings = FKeys.Bindings();
    WriteI32(stream, qint32(bindings.size()));
    for (const TKeyStore::TBinding &binding : bindings) {
        WriteU16(stream, binding.First);
        WriteU16(stream, binding.Second);
        WriteI32(stream, binding.Command);
    }
}

void TKeyboardActionContoller::LoadFromStream(QIODevice &stream)
{
    FNames.clear();
    const qint32 names = ReadI32(stream);
    // The smallest entry takes 5 bytes: 4 for the command and 1 for the length of an empty name.
    if (!StreamCanHold(stream, names, 5))
        throw EReadError(QString::fromUtf8(SStreamReadError));
    for (qint32 i = 0; i < names; ++i) {
        const qint32 command = ReadI32(stream);
        FNames.emplace_back(ReadShortString(stream), command);
    }
    FKeys.Clear();
    const qint32 bindings = ReadI32(stream);
    // Each binding takes 2 + 2 + 4 = 8 bytes. The count is tested before reserve, so a damaged one
    // does not ask for a huge block.
    if (!StreamCanHold(stream, bindings, 8))
        throw EReadError(QString::fromUtf8(SStreamReadError));
    std::vector<TKeyStore::TBinding> read;
    read.reserve(size_t(bindings));
    for (qint32 i = 0; i < bindings; ++i) {
        const TShortCut first = ReadU16(stream);
        const TShortCut second = ReadU16(stream);
        const qint32 command = ReadI32(stream);
        read.push_back({first, second, command});
    }
    // The writer lists two-stroke first keys last to first; adding them in
    // that reversed order again makes a saved map write back the same bytes.
    std::vector<TShortCut> twoStrokeFirsts;
    for (const TKeyStore::TBinding &b : read) {
        if ((b.Second & 0xFF) == 0)
            FKeys.AddKey(b.First, b.Second, b.Command);
        else if (std::find(twoStrokeFirsts.begin(), twoStrokeFirsts.end(), b.First) == twoStrokeFirsts.end())
            twoStrokeFirsts.push_back(b.First);
    }
    // Pairs saved as Q, then K are added as K, then Q, and Bindings, walking the roots backwards,
    // lists Q, then K again. The inner loop keeps the second keys in their saved order.
    for (auto first = twoStrokeFirsts.rbegin(); first != twoStrokeFirsts.rend(); ++first)
        for (const TKeyStore::TBinding &b : read)
            if (b.First == *first && (b.Second & 0xFF) != 0)
                FKeys.AddKey(b.First, b.Second, b.Command);
    FKeys.Reset();
}
