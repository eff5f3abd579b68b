// Words for the spell checker, read from a text that may hold HTML: markup is
// passed over, an entity inside a word stands for its character, and a word
// holding a digit is handed out only to be skipped.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace orv {

struct TSpellWord {
    QString Word;     // as checked: entities read as their characters, apostrophes plain
    int Position = 0; // of its first written character
    int Length = 0;   // written characters, entities included
    bool Skip = false;
};

// The next word of text from pos on; pos ends after it. inTag carries the state
// of a tag that runs on past the end of the text. False when none is left.
bool NextSpellWord(QStringView text, int &pos, bool &inTag, TSpellWord &word);

// The word parser for a message-driven editor control: it reads the control's
// rows one by one and reports each word's place with the word message and each
// finished row with the next-row message; the control's handler of the latter
// may skip rows or stop the parser.
class TEditorSpellParser {
public:
    // The row's text; false when there is no such row.
    using TRowText = std::function<bool(int row, QString &text)>;
    using TSend = std::function<void(quint32 msg, quintptr wParam)>;

    TEditorSpellParser(TRowText rowText, TSend send);

    void SetRange(qint64 start, qint64 end);
    void SetStartRow(int row) { FStartRow = row; }
    // Reads from the start row on; the state of a tag open before that row is
    // taken from the rows above it.
    void Start();
    // The next word, empty at the end.
    QString NextWord();
    bool SkipWord() const { return FWord.Skip; }
    const TSpellWord &Word() const { return FWord; }

    // For the control's next-row handler.
    int RowIndex() const { return FRow; }
    void SkipRow() { ++FRow; }
    void Stop() { FStopped = true; }

private:
    bool LoadRow();
    bool TagOpenAt(int row);

    TRowText FRowText;
    TSend FSend;
    qint64 FRangeStart = 0;
    qint64 FRangeEnd = 0;
    int FStartRow = 0;
    int FRow = 0;
    int FLoadedRow = -1;
    int FPos = 0;
    bool FInTag = false;
    bool FStopped = true;
    QString FText;
    TSpellWord FWord;
};

constexpr quint32 SpellWordAtMessage = 0x1634;
constexpr quint32 SpellNextRowMessage = 0x1635;

} // namespace orv
