// Full tokenization of a 10 MB HTML-like text with a small tag-and-comment scheme.
#include "editor/char_group.h"
#include "editor/token_handlers.h"
#include "editor/tokenizer.h"

#include "tests/editor/string_ed_stream.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

TSM_CharGroup groupOf(const char *specification)
{
    TSM_CharGroup group;
    // Positions count from 1 here: a specification such as "&" has just one character, and parsing
    // starts on it.
    int position = 1;
    ParseCharGroup(QString::fromUtf8(specification), position, group);
    return group;
}

// Copies the definition into the slot of each character code from 0 to 255 that the group
// contains. A later call overwrites the slots it shares with an earlier one.
void enter(std::array<std::optional<TTokenDefinition>, 256> &table, const char *startChars,
           const TTokenDefinition &definition)
{
    const TSM_CharGroup start = groupOf(startChars);
    for (int b = 0; b < 256; ++b)
        if (start.Contains(char16_t(b)))
            table[size_t(b)] = definition;
}

// The start part names a numbered handler in place of a character group. The state given here has
// to match the table the definition is entered in.
TTokenDefinition handlerToken(int number, quint8 token, quint8 state)
{
    TTokenDefinition definition;
    definition.StartPart.Kind = 1;
    definition.StartPart.Number = number;
    definition.ValidStates = {state};
    definition.Token = token;
    return definition;
}

// Text (state 0) with blank runs and words; tags (state 3) with names, strings and
// numbers; comments read whole after their keyword.
std::unique_ptr<TSchemeTokenizer> htmlLikeScheme()
{
    auto tokenizer = std::make_unique<TSchemeTokenizer>();
    TTokenizerTables &t = tokenizer->Tables;
    const char *blank = "[\\001- ]";
    TTokenDefinition blanks;
    blanks.StartPart.Group = t.AddGroup(groupOf(blank));
    blanks.BodyPart.Group = blanks.StartPart.Group;
    blanks.BodyPart.EndFirst = 1;
    blanks.EndPart.Count = 1;
    // The run ends at the first character outside the blank group, so this group is the exact
    // complement of the one above.
    blanks.EndPart.Groups[0] = t.AddGroup(groupOf("[^\\001- ]"));
    blanks.ValidStates = {0, 3};
    blanks.Token = 15;
    enter(t.DefaultTable, blank, blanks);
    enter(t.MakeStateTable(3).Definitions, blank, blanks);
    enter(t.DefaultTable, "[A-Za-z_]", handlerToken(STD_IDENTIFIER, 16, 0));
    enter(t.DefaultTable, "&", handlerToken(STD_IDENTIFIER, 17, 0));
    // The table for state 3 exists only because MakeStateTable(3) ran above; this line must stay
    // after it.
    auto &tag = t.StateTables[3]->Definitions;
    enter(tag, "[A-Za-z_]", handlerToken(STD_IDENTIFIER, 7, 3));
    enter(tag, "\"", handlerToken(STD_HTML_STRING, 2, 3));
    enter(tag, "[0-9]", handlerToken(STD_NUMBER_OR_FP, 1, 3));

    const TSM_CharGroup anything;
    t.Keywords.AddKeyword(QStringLiteral("<"), false, 5, {0}, anything);
    t.Keywords.AddKeyword(QStringLiteral("</"), false, 5, {0}, anything);
    t.Keywords.AddKeyword(QStringLiteral(">"), false, 6, {3}, anything);
    t.Keywords.AddKeyword(QStringLiteral("<!--"), false, 12, {0}, anything);
    // An empty group that is negated contains every character, so the comment's body accepts
    // anything up to its end.
    TSM_CharGroup any;
    any.Negate = 1;
    THandlerEntry comment;
    comment.StartPart.Group = t.AddGroup(any);
    comment.StartPart.EndFirst = 1;
    comment.EndPart.Include = 1;
    // The end is three groups in a row, "-", "-" and ">". The fourth slot is filler that the count
    // leaves out.
    comment.EndPart.Count = 3;
    comment.EndPart.Groups = {t.AddGroup(groupOf("-")), t.AddGroup(groupOf("-")), t.AddGroup(groupOf(">")), 0};
    t.HandlerTable[12] = comment;

    // Tokens 5 and 6 swap the states. In "<p>", "<" replaces state 0 with 3, "p" is then read as
    // token 7 from the tag table, and ">" brings state 0 back. Token 12 has no record here.
    TTokenRecord open;
    open.ValidIn = {0};
    open.Add = {3};
    open.Remove = {0};
    t.TokenRecords[5] = open;
    TTokenRecord close;
    close.ValidIn = {3};
    close.Add = {0};
    close.Remove = {3};
    t.TokenRecords[6] = close;
    t.AnchorSet = {5};
    return tokenizer;
}

QString htmlLikeText(qsizetype size)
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
    // Cuts to the exact size, so the text may end in the middle of a tag or a comment.
    text.truncate(size);
    return text;
}

void BM_TokenizeHtmlLike(benchmark::State &state)
{
    const auto tokenizer = htmlLikeScheme();
    const QString text = htmlLikeText(10 * 1024 * 1024);
    qint64 tokens = 0;
    for (auto _ : state) {
        // Each iteration needs a fresh stream and scan, as the last pass left the stream at its
        // end.
        StringEdStream stream(text);
        TTokenScan scan = tokenizer->StartFromToken(0);
        qint64 length = 0;
        // Reset for each pass, so the counter reports the tokens of one pass and not a total.
        tokens = 0;
        while (!stream.AtEnd()) {
            benchmark::DoNotOptimize(tokenizer->NextToken(scan, nullptr, stream, length));
            ++tokens;
        }
    }
    // Counts one byte per character, which fits the all-ASCII text as a file, though QString holds
    // two bytes for each.
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_TokenizeHtmlLike)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
