// The options dialog of the link check and of the document-information search,
// with the settings it reads and writes, and the link collector the window's
// commands and tools use.
#pragma once

#include "platform/ini_file.h"
#include "shell/common/link_collection.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orv {

class TShellContext;

// Its only button closes it; any way of closing it accepts what it shows.
class Tcheckoptionsform : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxRecLevel = 99;

    explicit Tcheckoptionsform(QWidget *parent = nullptr);

    QLineEdit *defaultname = nullptr;
    QCheckBox *external = nullptr, *images = nullptr, *other = nullptr, *unused = nullptr;
    QSpinBox *RecLevel = nullptr;
    QPushButton *Ok = nullptr;
    int HelpContext = 28;

    void reject() override { accept(); }
};

// Shows the dialog in link-check form (section [linkcheck]) or in dependencies
// form ([dependencies], no external box, its own texts), filled from the section;
// returns the choices and writes them back, all but defname, whose edit holds for
// this run only. options.DefaultName is the default when defname is missing.
void ShowLinkCheckOptions(TIniFile &ini, bool dependencies, TLinkCheckOptions &options, QWidget *parent);

// A collector on the window's settings, its open documents and its link-check list.
std::unique_ptr<TLinkCollector> NewLinkCollector(TShellContext &form);
// The collectors' view of the window's open documents: the editor text of the
// file when a tab holds it.
bool OpenDocumentText(TShellContext &form, const QString &fileName, QString &text);

} // namespace orv
