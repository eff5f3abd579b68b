// The Code Quick module of the writing aids: the delay timer's analysis at the
// caret, the list it builds from the tag database, and the popup beside the caret.
#pragma once

#include "aids/codequick/code_quick.h"
#include "shell/common/service_defaults.h"

#include <functional>
#include <memory>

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
    void CQListKeyDown(int key) override;

    // true when nothing is to be shown: the popup was hidden, or the typed text
    // already is the selected entry's name while the popup is hidden.
    bool BuildCodeQuickList(const QString &tag, const QString &attribute, const QString &value, const QString &kind);
    void ResetCodeQuick();

    TCQForm &CQForm() { return *FForm; }
    TCodeQuickList &List() { return FList; }
    // Enter on a selected row of the shown list; what it inserts comes with the popup's drawing.
    std::function<void(int row)> OnAccept;

private:
    void placePopup();
    void showPopup();
    void drawRow(int index, const QRect &rect);
    bool rowToolTip(QEvent *event);

    TTagLookup &FTags;
    TCodeQuickList FList;
    std::unique_ptr<TCQForm> FForm;
    bool FVisible = false;
    std::unique_ptr<QObject> FHintFilter;
};

} // namespace orv
