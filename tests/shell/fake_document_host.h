// A main window stand-in for the document routines and message lists: a tab row
// of records, scripted answers for prompts and saves, and a log of what was asked.
#pragma once

#include "editor/control/syntax_editor.h"
#include "editor/text/text_file_io.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "shell/common/document_host.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/common/message_lists.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace orv::testing {

// Outcome of the next saves: a real file on disk, a plain false, or an EFileSaveError.
enum class SaveBehaviour { Write, Refuse, Throw };

// THost: the document host, or an interface that extends it (the shell context).
template <class THost = TDocumentHost>
class TFakeDocumentHostOf : public THost {
public:
    // FIni takes its path from FDir, so FDir has to stay declared before it: members are built in
    // the order of declaration.
    TFakeDocumentHostOf() : FIni(FDir.filePath("ORVHTML.ini")) {}

    // ---- what the tests set up and read
    QTemporaryDir FDir;
    TIniFile FIni;
    TMessageLists Lists;
    // Given to every entry at construction. It is declared before Tabs, so the entries are
    // destroyed while this widget still exists.
    QWidget TabControl;
    // Held by pointer, so a reference to an entry survives insertions and removals of other tabs.
    std::vector<std::unique_ptr<TEditorEntry>> Tabs;
    // Index into Tabs, or -1 when there is no tab.
    int Selected = -1;
    int Tag = -1;
    // Runs parallel to Tabs: whatever inserts or removes a tab must do the same here at the same
    // index.
    QStringList Captions;
    QStringList Log;             // the host operations in call order
    QStringList Status;          // status messages
    QStringList Dialogs;         // message box texts
    std::deque<int> Answers;     // answers to message boxes, then No
    std::function<void(const QString &text)> OnDialog; // runs while a message box is up
    QString SaveDialogAnswer;    // empty: cancelled
    TSaveDialogSetup LastSaveDialog;
    SaveBehaviour Saving = SaveBehaviour::Write;
    // Copy of IgnoreTextChanges taken as a document is about to load, so a test can check that the
    // caller had set it by then.
    bool IgnoredDuringLoad = false;
    int Beeps = 0;
    int NextUntitled = 1;

    QString File(const QString &name) const { return FDir.filePath(name); }

    QString Put(const QString &name, const QByteArray &bytes)
    {
        // The bytes are written without line end translation, and the file is closed on return.
        // The path comes back even if the file could not be opened.
        const QString path = File(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }

    // An untitled tab as the main window makes one, selected.
    TEditorEntry &AddUntitled(const QString &virtualFolder = QString())
    {
        // The names run "<Untitled1>", "<Untitled2>" and so on; closing a tab does not free its
        // number.
        auto entry = std::make_unique<TEditorEntry>(&TabControl, this->UntitledPrefix() + QString::number(NextUntitled++) + ">");
        entry->VirtualFolder = virtualFolder;
        return insertTab(std::move(entry), false);
    }

    // Needs a selected tab, since the index is not checked.
    TEditorEntry &Current() { return *Tabs[size_t(Selected)]; }

    // ---- TDocumentHost
    int TabCount() const override { return int(Tabs.size()); }
    TEditorEntry *TabEntry(int index) const override
    {
        return index >= 0 && index < TabCount() ? Tabs[size_t(index)].get() : nullptr;
    }
    int TabIndex() const override { return Selected; }
    void SetTabIndex(int index) override
    {
        // Selections made through this call are logged; those that come from inserting or closing
        // a tab are not.
        Log << QStringLiteral("select %1").arg(index);
        Selected = index;
    }
    int TabTag() const override { return Tag; }
    void SetTabTag(int index) override { Tag = index; }
    void SetTabCaption(int index, const QString &caption) override { Captions[index] = caption; }
    void RepaintTabs() override { Log << QStringLiteral("repaint tabs"); }
    void UpperPCChange() override { Log << QStringLiteral("tab change"); }

    TEditorEntry *CreateDocumentTab(const QString &fileName, const QString &sourceFile, int fileType,
                                    bool deferScheme, bool background) override
    {
        Log << QStringLiteral("create %1 type %2%3%4")
                   .arg(QFileInfo(fileName).fileName())
                   .arg(fileType)
                   .arg(deferScheme ? " deferred" : "")
                   .arg(background ? " background" : "");
        IgnoredDuringLoad = this->IgnoreTextChanges;
        auto entry = std::make_unique<TEditorEntry>(&TabControl, fileName);
        try {
            // The content may come from another file, while the tab keeps fileName as its name and
            // for its file age.
            entry->Memo->LoadFromFile(sourceFile.isEmpty() ? fileName : sourceFile);
        } catch (const ESyntaxEditor &) {
            // The entry is dropped before it reaches the tab row, so a failed load leaves tabs and
            // selection as they were; just the log line remains.
            return nullptr;
        }
        // A deferred scheme sets parser 6 whatever the file type; the requested type is then found
        // in the log alone.
        entry->Memo->SetActiveParser(deferScheme ? 6 : fileType);
        TakeLoadedLineEnds(*entry);
        entry->FileAge = FileAgeOf(fileName);
        return &insertTab(std::move(entry), background);
    }

    // Closes without asking or saving, and reports mrNo whatever preset answer it logs.
    int CloseTab(int index, int presetAnswer, bool, bool, bool) override
    {
        Log << QStringLiteral("close %1 preset %2").arg(index).arg(presetAnswer);
        Tabs.erase(Tabs.begin() + index);
        Captions.removeAt(index);
        // Closing the last of three tabs while it is selected moves the selection from 2 to 1;
        // closing the sole tab gives -1.
        if (Selected >= TabCount())
            Selected = TabCount() - 1;
        return mrNo;
    }

    bool SaveToFile(TEditorEntry &entry, const QString &fileName) override
    {
        const QString target = fileName.isEmpty() ? entry.FileName : fileName;
        // Logged before the outcome is decided, so refused and failed saves appear as well.
        Log << QStringLiteral("save %1").arg(QFileInfo(target).fileName());
        switch (Saving) {
        case SaveBehaviour::Refuse:
            return false;
        case SaveBehaviour::Throw:
            throw EFileSaveError(QStringLiteral("No space left on device"));
        case SaveBehaviour::Write:
            break;
        }
        // Just a real write updates the file age and clears Modified; the other outcomes leave the
        // entry untouched. Saving under another name does not rename the entry.
        entry.Memo->SaveToFile(target);
        entry.FileAge = FileAgeOf(target);
        entry.Modified = false;
        return true;
    }

    void EditorChange(TCustomSyntaxEditor &) override { Log << QStringLiteral("editor change"); }
    void UpdateMainCaption() override { Log << QStringLiteral("caption"); }
    void ShowStatusMessage(const QString &text) override { Status << text; }
    void Beep() override { ++Beeps; }
    void ExecuteCommand(int command) override { Log << QStringLiteral("command %1").arg(command); }
    void StopCodeQuickTimer() override {}
    void RefreshTodoList() override { Log << QStringLiteral("todo"); }
    // Stands for the preview window, open or new, showing this file alone.
    void ShowImagePreview(const QString &fileName) override
    {
        Log << QStringLiteral("preview %1").arg(QFileInfo(fileName).fileName());
    }

    int MessageDlg(const QString &text, int, int) override
    {
        Dialogs << text;
        // Runs before the answer is taken, so the callback can still add the answer to this very
        // message box.
        if (OnDialog)
            OnDialog(text);
        if (Answers.empty())
            return mrNo;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    QString ExecuteSaveDialog(const TSaveDialogSetup &setup) override
    {
        LastSaveDialog = setup;
        return SaveDialogAnswer;
    }

    TIniFile &Ini() override { return FIni; }
    TMessageLists &MessageLists() override { return Lists; }
    QString UntitledPrefix() const override { return QStringLiteral("<Untitled"); }

private:
    TEditorEntry &insertTab(std::unique_ptr<TEditorEntry> entry, bool background)
    {
        // New tabs go to the right of the selected one: at 0 when nothing is selected, at 2 when
        // tab 1 is. A background tab therefore never shifts the selected index.
        const int at = Selected + 1;
        // The caption has to be taken first, because the next line moves the entry away and leaves
        // the pointer null.
        Captions.insert(at, QFileInfo(entry->FileName).fileName());
        Tabs.insert(Tabs.begin() + at, std::move(entry));
        if (!background)
            Selected = at;
        return *Tabs[size_t(at)];
    }
};

using TFakeDocumentHost = TFakeDocumentHostOf<>;

} // namespace orv::testing
