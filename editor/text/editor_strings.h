// The control's Lines: a string list whose entries are the rows of the text (a
// wrapped or cut line is several entries), every operation carried out on the
// control's text with the edit-control row operations.
#pragma once

#include <QString>
#include <QStringView>

class TSyntaxEditorCore;

class TCustomSyntaxEditorStrings {
public:
    virtual ~TCustomSyntaxEditorStrings() = default;

    virtual int GetCount() const = 0;
    virtual QString Get(int index) const = 0;
    virtual void Put(int index, QStringView s) = 0;
    virtual void Insert(int index, QStringView s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void SetUpdateState(bool updating) = 0;

    int Count() const { return GetCount(); }
    QString operator[](int index) const { return Get(index); }
    void Add(QStringView s) { Insert(GetCount(), s); }
    // Update counting: the first BeginUpdate and the last EndUpdate reach SetUpdateState.
    void BeginUpdate();
    void EndUpdate();

private:
    int FUpdateCount = 0;
};

class TSyntaxEditorStrings : public TCustomSyntaxEditorStrings {
public:
    explicit TSyntaxEditorStrings(TSyntaxEditorCore &control) : FControl(control) {}

    // Rows; 0 for the empty text.
    int GetCount() const override;
    // The row's characters without its CR (at most 4096); empty past the end.
    QString Get(int index) const override;
    // Replaces the row's characters, its CR kept.
    void Put(int index, QStringView s) override;
    // Inserts s and a line end before the row; at or past the end of a text that
    // does not end in a line end, s starts a line of its own. Nothing for a
    // negative index.
    void Insert(int index, QStringView s) override;
    // Removes the row with its line end.
    void Delete(int index) override;
    void Clear() override;
    void SetUpdateState(bool updating) override;

    TSyntaxEditorCore &Control() const { return FControl; }

private:
    void ReplaceRange(qint64 start, qint64 end, QStringView s);

    TSyntaxEditorCore &FControl;
};
