// Files that are not open, changed in the main window's hidden editor: loaded
// as the loader finds them and saved back in their own encoding and line ends.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

class TShellContext;

class TScratchFileRun {
public:
    explicit TScratchFileRun(TShellContext &mainForm) : FMainForm(mainForm) {}

    // False, with the reason said, when the file cannot be read.
    bool Load(const QString &fileName);
    // False when nothing was written: the reason is said, or the file is noted
    // in NotSaved when its encoding cannot hold the text and the user kept it.
    bool Save(const QString &fileName);

    // Files left unchanged since UTF-8 was refused for them.
    QStringList NotSaved;

private:
    TShellContext &FMainForm;
    // The answer to the UTF-8 question, asked once per run; 0 not asked yet.
    int FSwitchToUtf8 = 0;
};

// One message naming the documents a run left alone, or nothing when there are none.
void ReportSkippedDocuments(TShellContext &mainForm, const QString &reason, const QStringList &names);

} // namespace orv
