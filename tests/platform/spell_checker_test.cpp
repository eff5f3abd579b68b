/*
 * Tests the spelling code in layers: the word scanner on plain strings, the parser that reads rows
 * through callbacks, TSpellChecker with its files, and the check dialog driven by a script instead
 * of a user. Checker tests that set a configuration file put addict.cfg in a temporary folder, and
 * the user's word list is kept beside it. Tests that set no dictionary folder rely on an installed
 * English dictionary. Several tests open a second checker on the same files, to tell what was
 * saved from what was only held in memory.
 */
#include "platform/spell_checker.h"
#include "platform/spell_dialogs.h"
#include "platform/spell_word_parser.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

namespace {

// One scanned word. Word holds the decoded text, while Position and Length count the text as
// written: "M&uuml;ller" has 6 letters in Word but a Length of 11.
struct TWordSeen {
    QString Word;
    int Position;
    int Length;
    bool Skip;
};

// Runs the scanner to the end of the text. It keeps its place in pos and inTag between calls, so
// both must live outside the loop and start at 0 and false.
std::vector<TWordSeen> WordsOf(const QString &text)
{
    std::vector<TWordSeen> seen;
    int pos = 0;
    bool inTag = false;
    TSpellWord w;
    while (NextSpellWord(text, pos, inTag, w))
        seen.push_back({w.Word, w.Position, w.Length, w.Skip});
    return seen;
}

// A failed ASSERT leaves only this function, not the calling test. The file is closed on return,
// so a checker can read it at once.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array.
QByteArray ReadFile(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SpellWordParser, WordsOfTaggedText)
{
    struct Case {
        const char *name;
        QString text;
        std::vector<TWordSeen> words;
    };
    // Positions are 0-based offsets into the written text. In the first case the opening tag takes
    // 15 characters, so "Hello" starts at 15; "</p>" and the blank follow it, and "world" starts
    // at 25. A curly apostrophe inside a word comes back as a straight one, and words with digits
    // are still reported, but marked Skip.
    const std::vector<Case> cases = {
        {"tags are passed over", QStringLiteral("<p class=\"big\">Hello</p> world"),
         {{QStringLiteral("Hello"), 15, 5, false}, {QStringLiteral("world"), 25, 5, false}}},
        {"a tag open to the end", QStringLiteral("one <a href=x"), {{QStringLiteral("one"), 0, 3, false}}},
        {"an entity is its character, the length the written text", QStringLiteral("M&uuml;ller x"),
         {{QStringLiteral("M\u00fcller"), 0, 11, false}, {QStringLiteral("x"), 12, 1, false}}},
        {"an entity that is no letter ends the word", QStringLiteral("a&nbsp;b"),
         {{QStringLiteral("a"), 0, 1, false}, {QStringLiteral("b"), 7, 1, false}}},
        {"an unknown entity ends the word, a numeric one is its letter", QStringLiteral("ab&zzz;c caf&#233; &#160;x"),
         {{QStringLiteral("ab"), 0, 2, false}, {QStringLiteral("c"), 7, 1, false},
          {QStringLiteral("caf\u00e9"), 9, 9, false}, {QStringLiteral("x"), 25, 1, false}}},
        {"inner apostrophes only", QStringLiteral("'don't' dogs' x\u2019y"),
         {{QStringLiteral("don't"), 1, 5, false}, {QStringLiteral("dogs"), 8, 4, false},
          {QStringLiteral("x'y"), 14, 3, false}}},
        {"words with digits are skipped", QStringLiteral("abc1 2nd 42 ok"),
         {{QStringLiteral("abc1"), 0, 4, true}, {QStringLiteral("2nd"), 5, 3, true}, {QStringLiteral("42"), 9, 2, true},
          {QStringLiteral("ok"), 12, 2, false}}},
        {"letters above U+00FF", QStringLiteral("na\u00efve \u0141\u00f3d\u017a \u03b1\u03b2"),
         {{QStringLiteral("na\u00efve"), 0, 5, false}, {QStringLiteral("\u0141\u00f3d\u017a"), 6, 4, false},
          {QStringLiteral("\u03b1\u03b2"), 11, 2, false}}},
    };
    for (const Case &c : cases) {
        const std::vector<TWordSeen> got = WordsOf(c.text);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(got.size(), c.words.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Word, c.words[i].Word) << c.name << " " << i;
            EXPECT_EQ(got[i].Position, c.words[i].Position) << c.name << " " << i;
            EXPECT_EQ(got[i].Length, c.words[i].Length) << c.name << " " << i;
            EXPECT_EQ(got[i].Skip, c.words[i].Skip) << c.name << " " << i;
        }
    }
}

// The parser reports each word's 1-based place and each finished row, and a tag
// opened on an earlier row is still open when the parser starts below it.
TEST(SpellWordParser, ReportsWordsAndRowsThroughMessages)
{
    // Parsing starts at row 1, so only a look back at row 0 can tell that "href=x>" is the rest of
    // a tag and not text.
    const QStringList rows = {QStringLiteral("<a"), QStringLiteral("href=x>one two"), QStringLiteral("three")};
    std::vector<std::pair<quint32, quintptr>> sent;
    TEditorSpellParser parser(
        [&](int row, QString &text) {
            // Returning false is how the parser learns that there are no more rows.
            if (row < 0 || row >= rows.size())
                return false;
            text = rows[row];
            return true;
        },
        [&](quint32 msg, quintptr w) { sent.emplace_back(msg, w); });
    parser.SetStartRow(1);
    parser.Start();
    QStringList words;
    // An empty word marks the end of the text.
    for (QString w = parser.NextWord(); !w.isEmpty(); w = parser.NextWord())
        words << w;
    EXPECT_EQ(words, QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    // "href=x>" takes 7 characters, so "one" is at place 8 and "two" at 12. The row message
    // follows the last word of a row and comes for the last row too; row 0, above the start, sends
    // none.
    const std::vector<std::pair<quint32, quintptr>> expected = {
        {SpellWordAtMessage, 8}, {SpellWordAtMessage, 12}, {SpellNextRowMessage, 0},
        {SpellWordAtMessage, 1}, {SpellNextRowMessage, 0}};
    EXPECT_EQ(sent, expected);
}

TEST(SpellChecker, ChecksWithTheSystemDictionary)
{
    QTemporaryDir dir;
    TSpellChecker checker;
    checker.SetConfigurationFile(dir.filePath(QStringLiteral("addict.cfg")));
    // Stops here because a checker without a dictionary accepts every word, and the positive
    // checks below would then prove nothing.
    ASSERT_TRUE(checker.Loaded()) << "needs hunspell-en-us";
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("house")));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("don't")));
    EXPECT_FALSE(checker.IsWordCorrect(QStringLiteral("housse")));
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("housse")).contains(QStringLiteral("house")));
    // An umlaut alone does not exempt a word from the check.
    EXPECT_FALSE(checker.IsWordCorrect(QStringLiteral("M\u00fcllerx")));
}

// The user's words live in default.udt beside the options, one UTF-8 word a line;
// a damaged list loses only its bad lines.
TEST(SpellChecker, UserWordsAndIgnoredWords)
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("addict.cfg"));
    const QString udt = dir.filePath(QStringLiteral("default.udt"));
    // Of these lines the second is not valid UTF-8, the third holds two words, the fourth is empty
    // and the last repeats the first. "zorbl" is kept without the blanks around it, so two words
    // remain.
    WriteFile(udt, QByteArray("qwzzy\n\xff\xfe bad\ntwo words\n\n  zorbl  \nqwzzy\n"));
    TSpellChecker checker;
    checker.SetConfigurationFile(cfg);
    ASSERT_TRUE(checker.Loaded());
    EXPECT_EQ(checker.UserWords(), QStringList({QStringLiteral("qwzzy"), QStringLiteral("zorbl")}));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("qwzzy")));

    QSignalSpy accepted(&checker, &TSpellChecker::WordAccepted);
    checker.AddWord(QStringLiteral("Gr\u00fcnkohlx"));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("Gr\u00fcnkohlx")));
    // Adding a word saves at once and writes the list as it was understood, so the damaged lines
    // are gone from the file.
    EXPECT_EQ(ReadFile(udt), QByteArray("qwzzy\nzorbl\nGr\xc3\xbcnkohlx\n"));
    checker.IgnoreWord(QStringLiteral("blorft"));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("blorft")));
    // Both ways of accepting a word send the signal, although only AddWord changes the file.
    ASSERT_EQ(accepted.count(), 2);
    EXPECT_EQ(accepted[0][0].toString(), QStringLiteral("Gr\u00fcnkohlx"));

    // A second checker reads the words back; the ignore list is not saved.
    TSpellChecker again;
    again.SetConfigurationFile(cfg);
    EXPECT_TRUE(again.IsWordCorrect(QStringLiteral("Gr\u00fcnkohlx")));
    EXPECT_FALSE(again.IsWordCorrect(QStringLiteral("blorft")));
    again.RemoveWord(QStringLiteral("Gr\u00fcnkohlx"));
    EXPECT_FALSE(again.IsWordCorrect(QStringLiteral("Gr\u00fcnkohlx")));
}

// A word list that cannot be written says so, naming it, and the word stays
// accepted for the rest of the run.
TEST(SpellChecker, AnUnwritableWordListIsReported)
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("addict.cfg"));
    // A folder where the list should be: no file can be written there.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("default.udt"))));
    TSpellChecker checker;
    checker.SetConfigurationFile(cfg);
    ASSERT_TRUE(checker.Loaded());
    QStringList messages;
    // Takes the place of a message to the user, so that the test can compare the exact text.
    checker.ReportError = [&messages](const QString &message) { messages << message; };
    QSignalSpy accepted(&checker, &TSpellChecker::WordAccepted);
    checker.AddWord(QStringLiteral("qwzzyx"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Unable to write to ") + dir.filePath(QStringLiteral("default.udt")));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("qwzzyx")));
    // The signal comes even though saving failed, as the word does count from now on.
    EXPECT_EQ(accepted.count(), 1);
}

// Options and auto-corrections in addict.cfg; a file naming no dictionary of ours
// (the old form) counts as no choice, and a damaged one keeps its good lines.
TEST(SpellChecker, OptionsFileAndDictionaryChoice)
{
    QTemporaryDir dir;
    const QString cfg = dir.filePath(QStringLiteral("addict.cfg"));
    // Neither the old "Main" entry nor "American" names a dictionary that exists here, so the
    // checker falls back to en_US. The options after the garbage line must still be read.
    WriteFile(cfg, QByteArray("[default]\nMain=dicts\\American.dct\n\x01\x02 garbage line\n"
                              "[Options]\nImmediateChangeAll=0\nDictionary=American\n[AutoCorrect]\nteh=the\n"));
    TSpellChecker checker;
    checker.SetConfigurationFile(cfg);
    EXPECT_EQ(checker.Dictionary(), QStringLiteral("en_US"));
    EXPECT_TRUE(checker.Loaded());
    EXPECT_FALSE(checker.ImmediateChangeAll);
    QString replacement;
    ASSERT_TRUE(checker.AutoCorrection(QStringLiteral("teh"), replacement));
    EXPECT_EQ(replacement, QStringLiteral("the"));

    QSignalSpy changed(&checker, &TSpellChecker::OptionsChanged);
    checker.ConvertSpecialChars = false;
    checker.AddAutoCorrection(QStringLiteral("recieve"), QStringLiteral("receive"));
    checker.SaveOptions();
    // Changing a field, adding a correction and saving lead to one signal in all, not one for each
    // step.
    EXPECT_EQ(changed.count(), 1);
    // A fresh checker can know these values only from the file.
    TSpellChecker again;
    again.SetConfigurationFile(cfg);
    EXPECT_FALSE(again.ConvertSpecialChars);
    EXPECT_TRUE(again.AutoCorrection(QStringLiteral("recieve"), replacement));
    EXPECT_EQ(replacement, QStringLiteral("receive"));
}

// With nothing to compare against, accepting every word keeps a whole text from being marked as
// wrong.
TEST(SpellChecker, WithoutADictionaryNothingIsMisspelt)
{
    QTemporaryDir dir;
    TSpellChecker checker;
    // Set before the configuration file, because that call already picks and loads a dictionary.
    checker.SetDictionaryFolder(dir.path());
    checker.SetConfigurationFile(dir.filePath(QStringLiteral("addict.cfg")));
    EXPECT_FALSE(checker.Loaded());
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("housse")));
    // A dictionary whose files are empty does not load either.
    WriteFile(dir.filePath(QStringLiteral("xx_XX.aff")), "SET UTF-8\n");
    WriteFile(dir.filePath(QStringLiteral("xx_XX.dic")), "");
    // Both files exist this time, so success must depend on their content and not only on finding
    // them.
    EXPECT_FALSE(checker.SetDictionary(QStringLiteral("xx_XX")));
    EXPECT_FALSE(checker.Loaded());
}

// A Latin-1 dictionary cannot hold a word with a character above U+00FF: such a
// word is never called misspelt.
TEST(SpellChecker, WordsTheDictionaryCannotHoldAreNotMisspelt)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("la_LA.aff")), "SET ISO8859-1\n");
    WriteFile(dir.filePath(QStringLiteral("la_LA.dic")), "2\ncaf\xe9\nhouse\n");
    TSpellChecker checker;
    checker.SetDictionaryFolder(dir.path());
    ASSERT_TRUE(checker.SetDictionary(QStringLiteral("la_LA")));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("caf\u00e9")));
    // Shows that this dictionary does reject unknown words, so the next word passes only because
    // its first letter, U+0142, has no place in Latin-1.
    EXPECT_FALSE(checker.IsWordCorrect(QStringLiteral("cafe")));
    EXPECT_TRUE(checker.IsWordCorrect(QStringLiteral("\u0142\u00f3dz")));
}

namespace {

// A text target over a string, as the check dialog sees an editor.
struct TStringTarget final : TSpellCheckTarget {
    QString Value;
    QString Text() override { return Value; }
    void Select(qint64, qint64) override {}
    void Replace(qint64 start, qint64 length, const QString &text) override { Value.replace(start, length, text); }
    QRect ScreenRect() override { return QRect(0, 0, 400, 300); }
    QRect SelectionScreenRect() override { return QRect(10, 10, 40, 16); }
};

} // namespace

// The check dialog's actions, scripted: change, change all, ignore all, undo.
TEST(SpellCheckDialog, ScriptedActions)
{
    QTemporaryDir dir;
    TSpellChecker checker;
    checker.SetConfigurationFile(dir.filePath(QStringLiteral("addict.cfg")));
    ASSERT_TRUE(checker.Loaded());
    checker.StartSession();
    TStringTarget target;
    target.Value = QStringLiteral("<b>teh</b> houze is teh blorft house, blorft teh end");
    std::vector<QString> asked;
    // "teh" is asked about once, and its two later places are changed without a question. The undo
    // given at the first "blorft" takes back "horse", so "houze" is asked again and then "blorft"
    // again; ignoring that one also covers its second place.
    std::vector<TSpellAnswer> answers = {
        {saChangeAll, QStringLiteral("the")},   // teh
        {saChange, QStringLiteral("horse")},    // houze
        {saUndo, {}},                            // blorft: undoes houze
        {saChange, QStringLiteral("house")},    // houze again
        {saIgnoreAll, {}},                       // blorft
    };
    size_t next = 0;
    SetSpellCheckScript([&](const QString &word, const QStringList &) {
        asked.push_back(word);
        // Once the answers are used up, any further question cancels the check, so a surplus
        // question shows up as a failure and cannot go on for ever.
        return next < answers.size() ? answers[next++] : TSpellAnswer{saCancel, {}};
    });
    int words = 0;
    EXPECT_TRUE(RunSpellCheck(checker, target, 0, target.Value.size(), dpClearOfEditor, words));
    // The script outlives the call and refers to local variables of this test, so it must be
    // removed before they go.
    SetSpellCheckScript(nullptr);
    EXPECT_EQ(target.Value, QStringLiteral("<b>the</b> house is the blorft house, blorft the end"));
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("teh"), QStringLiteral("houze"), QStringLiteral("blorft"),
                                           QStringLiteral("houze"), QStringLiteral("blorft")}));
    // The text has 9 words. Going back over "houze" and "blorft" after the undo does not count
    // them twice.
    EXPECT_EQ(words, 9);
}

// The check returns false when cancelled and leaves the text as it was.
TEST(SpellCheckDialog, CancelStopsTheCheck)
{
    QTemporaryDir dir;
    TSpellChecker checker;
    checker.SetConfigurationFile(dir.filePath(QStringLiteral("addict.cfg")));
    TStringTarget target;
    target.Value = QStringLiteral("one twoo three fourr");
    SetSpellCheckScript([](const QString &, const QStringList &) { return TSpellAnswer{saCancel, {}}; });
    int words = 0;
    EXPECT_FALSE(RunSpellCheck(checker, target, 0, target.Value.size(), dpClearOfEditor, words));
    SetSpellCheckScript(nullptr);
    // "one" passes and "twoo" brings the question that is cancelled. The word in question is
    // counted, the two after it are not.
    EXPECT_EQ(words, 2);
    EXPECT_EQ(target.Value, QStringLiteral("one twoo three fourr"));
}
