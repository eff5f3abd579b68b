// A small tag-and-comment scheme built in code, for the highlighting tests and
// benchmarks: text (state 0) with blanks and words, tags (state 3) with names,
// strings and numbers, comments read whole after their keyword. Its anchor, the
// tag opener, is read in state 0 only, so it is a true restart point.
#pragma once

#include "editor/scheme/char_group.h"
#include "editor/scheme/token_handlers.h"
#include "editor/scheme/tokenizer.h"

#include <memory>

namespace htmllike {

// Parses one description from its first character, positions counting from 1. The text must be
// well formed, since a range such as "z-a" throws.
inline TSM_CharGroup GroupOf(const char *groupText)
{
    TSM_CharGroup group;
    int position = 1;
    ParseCharGroup(QString::fromUtf8(groupText), position, group);
    return group;
}

// Writes the definition to each of the 256 byte slots the group contains. An entry already there
// is overwritten, so for overlapping groups the later call wins.
inline void Enter(std::array<std::optional<TTokenDefinition>, 256> &table, const char *startChars,
                  const TTokenDefinition &definition)
{
    const TSM_CharGroup start = GroupOf(startChars);
    for (int b = 0; b < 256; ++b)
        if (start.Contains(char16_t(b)))
            table[size_t(b)] = definition;
}

inline TTokenDefinition HandlerToken(int number, quint8 token, quint8 state)
{
    TTokenDefinition definition;
    definition.StartPart.Kind = 1;
    definition.StartPart.Number = number;
    definition.ValidStates = {state};
    definition.Token = token;
    return definition;
}

// Some of these numbers are also indexes: the two tag tokens into the token records, 12 into the
// handler table.
enum : quint8 { tkNumber = 1, tkString = 2, tkTagOpen = 5, tkTagClose = 6, tkName = 7, tkComment = 12,
                tkBlank = 15, tkWord = 16, tkEntity = 17 };

inline std::unique_ptr<TSchemeTokenizer> Scheme()
{
    auto tokenizer = std::make_unique<TSchemeTokenizer>();
    TTokenizerTables &t = tokenizer->Tables;
    t.StartStates = {0};
    const char *blank = "[\\001- ]";
    TTokenDefinition blanks;
    blanks.StartPart.Group = t.AddGroup(GroupOf(blank));
    blanks.BodyPart.Group = blanks.StartPart.Group;
    blanks.BodyPart.EndFirst = 1;
    blanks.EndPart.Count = 1;
    // The end group is the complement of the blanks, so the run stops at the first other
    // character.
    blanks.EndPart.Groups[0] = t.AddGroup(GroupOf("[^\\001- ]"));
    blanks.ValidStates = {0, 3};
    blanks.Token = tkBlank;
    Enter(t.DefaultTable, blank, blanks);
    // MakeStateTable has to come first: the tag entries below reach the table of state 3 by plain
    // access to StateTables.
    Enter(t.MakeStateTable(3).Definitions, blank, blanks);
    Enter(t.DefaultTable, "[A-Za-z_]", HandlerToken(STD_IDENTIFIER, tkWord, 0));
    Enter(t.DefaultTable, "&", HandlerToken(STD_IDENTIFIER, tkEntity, 0));
    auto &tag = t.StateTables[3]->Definitions;
    Enter(tag, "[A-Za-z_]", HandlerToken(STD_IDENTIFIER, tkName, 3));
    Enter(tag, "\"", HandlerToken(STD_HTML_STRING, tkString, 3));
    Enter(tag, "[0-9]", HandlerToken(STD_NUMBER_OR_FP, tkNumber, 3));

    const TSM_CharGroup anything;
    t.Keywords.AddKeyword(QStringLiteral("<"), false, tkTagOpen, {0}, anything);
    t.Keywords.AddKeyword(QStringLiteral("</"), false, tkTagOpen, {0}, anything);
    t.Keywords.AddKeyword(QStringLiteral(">"), false, tkTagClose, {3}, anything);
    t.Keywords.AddKeyword(QStringLiteral("<!--"), false, tkComment, {0}, anything);
    // An empty group that is negated contains each character, so a comment may go on with whatever
    // follows its keyword.
    TSM_CharGroup any;
    any.Negate = 1;
    THandlerEntry comment;
    comment.StartPart.Group = t.AddGroup(any);
    comment.StartPart.EndFirst = 1;
    comment.EndPart.Include = 1;
    comment.EndPart.Count = 3;
    // Three end characters in a row close the comment; the count of 3 leaves the fourth slot
    // unused.
    comment.EndPart.Groups = {t.AddGroup(GroupOf("-")), t.AddGroup(GroupOf("-")), t.AddGroup(GroupOf(">")), 0};
    t.HandlerTable[12] = comment;

    // The two records swap the states. After "<" state 3 takes the place of state 0, so a letter
    // then begins a name and not a word, until ">" swaps them back.
    TTokenRecord open;
    open.ValidIn = {0};
    open.Add = {3};
    open.Remove = {0};
    t.TokenRecords[tkTagOpen] = open;
    TTokenRecord close;
    close.ValidIn = {3};
    close.Add = {0};
    close.Remove = {3};
    t.TokenRecords[tkTagClose] = close;
    t.AnchorSet = {tkTagOpen};
    return tokenizer;
}

// Repeats the chunk and cuts the result to exactly size characters, so it may end inside a tag or
// a comment; size 0 gives an empty text.
inline QString Text(qsizetype size)
{
    const QString chunk = QStringLiteral(
        "<table class=\"grid\" width=\"100\" border=1>\r"
        "  <tr><td align=\"left\">Cell &amp; text with several words</td></tr>\r"
        "<!-- a comment that runs over a few words -->\r"
        "<p>Some paragraph text, 12.5 per cent, and <a href=\"page.html\">a link</a>.</p>\r");
    QString text;
    text.reserve(size + chunk.size());
    while (text.size() < size)
        text += chunk;
    text.truncate(size);
    return text;
}

} // namespace htmllike
