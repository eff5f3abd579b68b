// A real main window, shown offscreen on a program folder of its own, whose
// prompts the test answers and logs; with a folder for the documents.
#pragma once

#include "../test_files.h"
#include "editor/control/syntax_editor.h"
#include "platform/message_dlg.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace orv::testing {

struct TPrompt {
    QString Text;
    int Type = 0;
    int Buttons = 0;
};

class MainWindowFixture : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir docs;
    QStringList errors;
    std::unique_ptr<TMainForm> form;
    QList<TPrompt> prompts;
    std::deque<int> answers; // then No
    QString saveAs;          // the save dialog's answer; empty: cancelled
    QList<TSaveDialogSetup> saveDialogs;

    void SetUp() override
    {
        TMainFormSetup setup;
        setup.ProgramDir = programDir.path();
        setup.SystemDataDir = QStringLiteral(ORV_DATA_DIR);
        setup.ReportError = [this](const QString &message) { errors << message; };
        form = std::make_unique<TMainForm>(setup);
        form->OnMessageDlg = [this](const QString &text, int type, int buttons) {
            prompts << TPrompt{text, type, buttons};
            if (answers.empty())
                return int(mrNo);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        form->OnSaveDialog = [this](const TSaveDialogSetup &setup) {
            saveDialogs << setup;
            return saveAs;
        };
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override
    {
        if (!form)
            return; // the set-up failed before the window was made
        // Nothing may ask any more while the window goes.
        form->OnMessageDlg = [](const QString &, int, int) { return int(mrNo); };
        form.reset();
    }

    QString doc(const QString &name) const { return docs.filePath(name); }
    QString put(const QString &name, const QByteArray &bytes)
    {
        WriteFile(doc(name), bytes);
        return doc(name);
    }
    QString configDir() const { return programDir.path() + QStringLiteral("/configs/config1/"); }

    // Opens the file as a user does and returns its record.
    TEditorEntry *open(const QString &fileName)
    {
        if (!form->OpenFile(fileName, false, false, false))
            return nullptr;
        return form->CurrentEntry();
    }
    // An open HTML page holding the text, focused, with the range selected (anchor to caret).
    TSyntaxEditor *page(const QByteArray &text, qint64 anchor = 0, qint64 caret = 0,
                        const QString &name = QStringLiteral("page.htm"))
    {
        TEditorEntry *entry = open(put(name, text));
        if (!entry)
            return nullptr;
        entry->Memo->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->IsEditorFocused(); }, 5000));
        entry->Memo->SetSelection(anchor, caret);
        return entry->Memo.data();
    }
    // Types the text at the start, as an edit of the user.
    static void edit(TEditorEntry &entry, QStringView text, qint64 at = 0)
    {
        entry.Memo->SetSelStart(at);
        entry.Memo->SetSelLength(0);
        entry.Memo->SetSelText(text);
    }
    QStringList tabNames() const
    {
        QStringList names;
        for (int i = 0; i < form->TabCount(); ++i)
            names << QFileInfo(form->TabEntry(i)->FileName).fileName();
        return names;
    }
};

} // namespace orv::testing
