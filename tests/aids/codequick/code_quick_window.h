// Code Quick in the program's window, on the shipped tag data, typed as a user types.
#pragma once

#include "../../shell/main_form_fixture.h"
#include "aids/codequick/cq_form.h"
#include "aids/writing_aids.h"
#include "platform/virtual_list_box.h"
#include "shell/common/timer_list.h"

#include <QApplication>

namespace orv::testing {

class CodeQuickWindow : public MainWindowFixture {
protected:
    TCQForm *popup = nullptr;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir().mkpath(configDir() + QStringLiteral("tags"));
        for (const char *name : {"tag.dat", "tagonly.dat"}) {
            QFile::remove(configDir() + QStringLiteral("tags/") + QLatin1String(name));
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BUILT_TAG_FOLDER "/") + QLatin1String(name),
                                    configDir() + QStringLiteral("tags/") + QLatin1String(name)));
        }
        form->Ini->WriteInteger(QStringLiteral("General"), QStringLiteral("cqdelay"), 100);
        form->SetServices(std::make_unique<TWritingAids>(*form), nullptr);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TCQForm *>(w))
                popup = p;
        ASSERT_NE(popup, nullptr);
    }
    // An HTML page with its highlighting done, the caret at the end.
    TSyntaxEditor *document(const QByteArray &text, const QString &name = QStringLiteral("page.htm"))
    {
        TSyntaxEditor *editor = page(text, 0, 0, name);
        if (!editor)
            return nullptr;
        const TTextStore &store = editor->Store();
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        editor->SetSelection(text.size(), text.size());
        return editor;
    }
    void type(TSyntaxEditor *editor, const char *keys) { QTest::keyClicks(editor, QLatin1String(keys)); }
    bool shown() { return form->Aids().CQFormVisible() && popup->isVisible(); }
    // The delay ran out (the one-shot timer stopped itself) and the analysis is done.
    bool delayOver() { return QTest::qWaitFor([&] { return !form->CQTimer->Enabled(); }, 5000); }
};

} // namespace orv::testing
