// The Code Quick module of the writing aids: the delay timer's analysis at the
// caret, the list it builds from the tag database, and the popup beside the caret.
#pragma once

#include "aids/codequick/code_quick.h"
#include "shell/common/service_defaults.h"

#include <QPointer>

#include <memory>

class TSyntaxEditor;

namespace orv {

class TCQForm;
class TTagLookup;

class TCodeQuickAids : public TDefaultWritingAids {
public:
    TCodeQuickAids(TShellContext &mainForm, TTagLookup &tags);
    ~TCodeQuickAids() override;

    void CQTimerTimer(TTimerEvent *sender) override;
    void hidecq() override;
    bool CQFormExists() const override { return true; }
    bool CQFormVisible() const override { return FVisible; }
    bool CQListVisible() const override;
    bool CQListKeyDown(int key) override;

    // true when nothing is to be shown: the popup was hidden, or the typed text
    // already is the selected entry's name while the popup is hidden.
    bool BuildCodeQuickList(const QString &tag, const QString &attribute, const QString &value, const QString &kind);
    void ResetCodeQuick();

    TCQForm &CQForm() { return *FForm; }
    TCodeQuickList &List() { return FList; }

private:
    void placePopup();
    void showPopup();
    // The list's key-down: Enter accepts the selected entry; false when it let the key go.
    bool CQKeyDown(quint16 &key);
    void drawRow(int index, const QRect &rect);
    bool rowToolTip(QEvent *event);

    TTagLookup &FTags;
    TCodeQuickList FList;
    std::unique_ptr<TCQForm> FForm;
    bool FVisible = false;
    // Where the tag of the list shown starts; where the one Enter closed without
    // a row started, until the delay that Enter armed has run (-1: none).
    qint64 FListTagStart = -1;
    qint64 FClosedByEnterAt = -1;
    // The editor whose text the list was built from: Enter accepts only there.
    QPointer<TSyntaxEditor> FListEditor;
    std::unique_ptr<QObject> FHintFilter;
};

} // namespace orv
