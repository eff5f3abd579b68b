// A document editor with the shipped HTML scheme, which colours its text itself,
// for tests of the tag routines that read the scheme's token kinds.
#pragma once

#include "editor/control/syntax_editor.h"
#include "editor/control/syntax_editor_parser.h"
#include "editor/scheme/shipped/shipped_schemes.h"
#include "tests/shell/fake_document_host.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::testing {

inline TSyntaxEditorParser &HtmlScheme()
{
    static TSyntaxEditorParser *scheme = [] {
        auto *s = new TSyntaxEditorParser();
        LoadShippedScheme(QStringLiteral("HTMLParser"), s->Tables(), s->Settings());
        return s;
    }();
    return *scheme;
}

// A control with the shipped HTML scheme that colours its text itself.
struct THtmlEditor {
    TSyntaxEditor Editor;
    orv::testing::TFakeDocumentHost Host;

    THtmlEditor()
    {
        Editor.resize(600, 400);
        Editor.SetParser(1, &HtmlScheme());
        Editor.SetActiveParser(1);
    }
    ~THtmlEditor() { Editor.SetParser(1, nullptr); }

    // Loads the text from a file, as a document is opened.
    void Load(const QByteArray &bytes)
    {
        const QString name = Host.FDir.filePath("page.html");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Editor.LoadFromFile(name);
        const TTextStore &store = Editor.Store();
        ASSERT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
    }
    // The offset of the first occurrence of a stored text (line ends as CR).
    qint64 At(const QString &stored, qint64 plus = 0) const
    {
        const qsizetype at = Editor.Core().Store().Text().indexOf(stored);
        EXPECT_GE(at, 0) << stored.toStdString();
        return at + plus;
    }
    QString Text() const { return Editor.Core().Store().Text(); }
    QString Selected() const { return Editor.GetSelText(); }
};

} // namespace orv::testing
