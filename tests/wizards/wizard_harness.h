// The wizard call as the program makes it: the exchange file written or
// deleted, the library loaded for the call, the entry point called under the
// hourglass, the text read back and split at the result. A hook works the
// modal dialog the call shows.
#pragma once

#include "platform/shared_library.h"
#include "platform/wait_cursor.h"
#include "platform/wizard_abi.h"
#include "platform/wizard_exchange.h"
#include "tests/test_files.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace orv::testing {

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A file beside the test program, where the wizards look for the program's
// dictionary and help; every test writes the same content, atomically.
inline void PutBesideProgram(const QString &relative, const QByteArray &bytes)
{
    const QString name = QCoreApplication::applicationDirPath() + u'/' + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(name).path()));
    QSaveFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    ASSERT_TRUE(file.commit());
}

inline const QByteArray kDictionary = "[1 English]\n"
                                      "[2 Deutsch]\n"
                                      "Font=Schrift\n"
                                      "Harness=Geschirr\n"
                                      "Cancel=Abbrechen\n"
                                      "Not available yet: %1=Noch nicht verf\xC3\xBC" "gbar: %1\n";
inline const QByteArray kHelpMap = "[Map]\r\n19=wizards.htm\r\n";

// Runs work on the first modal widget that matches, then closes it if work left it open.
inline void WhenModal(std::function<bool(QWidget &)> match, std::function<void(QWidget &)> work)
{
    QTimer::singleShot(0, [match, work] {
        QPointer<QWidget> found;
        const bool shown = QTest::qWaitFor(
            [&] {
                QWidget *w = QApplication::activeModalWidget();
                if (w && match(*w))
                    found = w;
                return !found.isNull();
            },
            10000);
        if (!shown) {
            ADD_FAILURE() << "the expected window did not show";
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        work(*found);
        if (found && found->isVisible())
            found->close();
    });
}

inline std::function<bool(QWidget &)> Named(const QString &objectName)
{
    return [objectName](QWidget &w) { return w.objectName() == objectName; };
}

inline bool IsMessageBox(QWidget &w) { return qobject_cast<QMessageBox *>(&w) != nullptr; }

inline void Click(QWidget &dialog, const char *button)
{
    auto *b = dialog.findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The Cancel of whatever step or page shows: "CancelBtn" where the dialog has
// one, else the shown button that reads "Cancel" in the call's language, else Escape.
inline void ClickCancel(QWidget &dialog)
{
    if (auto *b = dialog.findChild<QPushButton *>(QStringLiteral("CancelBtn"))) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
    }
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->isVisible() && (b->text() == QLatin1String("Cancel") || b->text() == QLatin1String("Abbrechen"))) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    // A cancel button with a picture only: Escape is Cancel too.
    QTest::keyClick(&dialog, Qt::Key_Escape);
}

struct TWizardCallSpec {
    QString Library;
    QString Entry;
    std::optional<QString> Tag; // edit mode: what the program selected
    QString SelectedText;
    QString DocumentFileName = QStringLiteral("/web/index.htm");
    QPoint Mouse;
    QWidget *Owner = nullptr;
};

struct TWizardOutcome {
    int Result = -1;
    QString Opening, Closing;
};

class WizardHarness : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("ORVHTML.ini"));
    QString exchange = dir.filePath(QStringLiteral("inter.dat"));

    void SetUp() override
    {
        PutBesideProgram(QStringLiteral("german.mld"), kDictionary);
        PutBesideProgram(QStringLiteral("data/help/Orvanehelp.map"), kHelpMap);
        PutBesideProgram(QStringLiteral("data/help/index.htm"), "<html></html>");
        PutBesideProgram(QStringLiteral("data/help/wizards.htm"), "<html></html>");
    }

    static TWizardCallSpec pelkor(const char *entry)
    {
        TWizardCallSpec spec;
        spec.Library = QStringLiteral(ORV_PELKOR);
        spec.Entry = QString::fromLatin1(entry);
        return spec;
    }
    static TWizardCallSpec harness(const char *entry = "HARNESS")
    {
        TWizardCallSpec spec;
        spec.Library = QStringLiteral(ORV_HARNESS_WIZARD);
        spec.Entry = QString::fromLatin1(entry);
        return spec;
    }

    // What the program's wizard call does, with work run on the dialog.
    TWizardOutcome runExpert(const TWizardCallSpec &spec, std::function<bool(QWidget &)> match,
                             std::function<void(QWidget &)> work)
    {
        TWizardOutcome outcome;
        QString error;
        const bool prepared = spec.Tag ? WriteExchangeFile(exchange, *spec.Tag, error)
                                       : DeleteExchangeFile(exchange, error);
        EXPECT_TRUE(prepared || QFileInfo(exchange).isDir()) << error.toStdString();
        TSharedLibrary library;
        if (!library.Open(spec.Library)) {
            ADD_FAILURE() << library.ErrorText().toStdString();
            return outcome;
        }
        const auto entry = reinterpret_cast<TWizardEntry>(library.Symbol(spec.Entry));
        if (!entry) {
            ADD_FAILURE() << library.ErrorText().toStdString();
            return outcome;
        }
        bool worked = false;
        if (work)
            WhenModal(match, [&worked, work](QWidget &w) {
                work(w);
                worked = true;
            });
        {
            const QByteArray iniName = ini.toUtf8(), exchangeName = exchange.toUtf8(),
                             folder = (dir.path() + u'/').toUtf8(), selected = spec.SelectedText.toUtf8(),
                             document = spec.DocumentFileName.toUtf8();
            TWaitCursor hourglass;
            outcome.Result = entry(spec.Owner, iniName.constData(), exchangeName.constData(), folder.constData(),
                                   selected.constData(), document.constData(), spec.Mouse.x(), spec.Mouse.y());
        }
        EXPECT_TRUE(!work || worked) << spec.Entry.toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor stack is left as found";
        if (outcome.Result < 0)
            return outcome;
        QString text;
        EXPECT_TRUE(LoadExchangeFile(exchange, text, error)) << error.toStdString();
        const qsizetype at = std::clamp<qsizetype>(outcome.Result, 0, text.size());
        outcome.Opening = text.left(at);
        outcome.Closing = text.mid(at);
        return outcome;
    }
};

} // namespace orv::testing
