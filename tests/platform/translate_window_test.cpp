/*
 * Builds a dialog of common widgets and checks that TranslateWindow replaces their titles, labels,
 * tooltips, placeholders, tab names and menu texts. The words come from the active dictionary, in
 * the language last set on it. A second pass in another language must start from the English
 * texts, not from the translations now on show.
 */
#include "platform/translate_window.h"

#include "platform/translation.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;

TEST(TranslateWindow, TranslatesEveryTextAndStartsFromEnglishOnTheNextPass)
{
    TTranslationDictionary dict;
    dict.LoadFromText(QString::fromUtf8("[2]\nAvailable projects=Projekte\nClose=Schlie\xC3\x9F" "en\n"
                                        "Change active project=Projekt wechseln\nName=Name DE\nA hint=Ein Hinweis\n"
                                        "&Open=\xC3\x96&ffnen\nFiles=Dateien\nSearch...=Suchen...\n"
                                        "[3]\nClose=Fermer\n"));
    // The language is set after this call and still takes effect, so the active dictionary is this
    // very object, not a copy.
    SetActiveDictionary(&dict);
    dict.SetLanguage(2);

    QDialog window;
    window.setWindowTitle("Change active project");
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel("Available projects");
    auto *button = new QPushButton("Close");
    button->setToolTip("A hint");
    auto *group = new QGroupBox("Files");
    // This text has no entry and must stay as it is; the box also sits one level deeper, inside
    // the group.
    auto *check = new QCheckBox("Untouched text", group);
    auto *edit = new QLineEdit;
    edit->setPlaceholderText("Search...");
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, "Name");
    auto *menu = new QMenu("Files", &window);
    QAction *open = menu->addAction("&Open");
    auto *spell = new QLabel("Close");
    // The label's text is in the dictionary, so only this property keeps it in English.
    spell->setProperty("orvNoTranslate", true);
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(button), static_cast<QWidget *>(group),
                       static_cast<QWidget *>(edit), static_cast<QWidget *>(tabs), static_cast<QWidget *>(spell)})
        layout->addWidget(w);

    TranslateWindow(&window);
    EXPECT_EQ(window.windowTitle(), "Projekt wechseln");
    EXPECT_EQ(label->text(), "Projekte");
    EXPECT_EQ(button->text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(button->toolTip(), "Ein Hinweis");
    EXPECT_EQ(group->title(), "Dateien");
    EXPECT_EQ(check->text(), "Untouched text");
    EXPECT_EQ(edit->placeholderText(), "Suchen...");
    EXPECT_EQ(tabs->tabText(0), "Name DE");
    EXPECT_EQ(menu->title(), "Dateien");
    EXPECT_EQ(open->text(), QString::fromUtf8("Ö&ffnen"));
    EXPECT_EQ(spell->text(), "Close");

    // Section 3 translates only "Close". The label now shows "Projekte", which is no key, so
    // getting "Available projects" back requires the English text to have been remembered in the
    // first pass.
    dict.SetLanguage(3);
    TranslateWindow(&window);
    EXPECT_EQ(button->text(), "Fermer");
    EXPECT_EQ(label->text(), "Available projects");
    EXPECT_EQ(window.windowTitle(), "Change active project");
    EXPECT_EQ(open->text(), "&Open");
    // Takes the local dictionary out of use before it is destroyed at the end of the test.
    SetActiveDictionary(nullptr);
}
