#pragma once
// The command bar of the list form: the record bar's fourteen buttons with the list's own
// actions (edit, column filter, print menu, add, delete, exit or cancel, accept) and three more,
// the set-up menu, a spacer and the full re-query, seventeen in all. The list form handles the
// keys itself, so the bar routes none.
#include "ui/controls/manipulatedbffull.h"
#include "ui/forms/ListBarCore.h"

namespace ui {

class viewer;

class viewerbar : public manipulatedbffull
{
    Q_OBJECT
  public:
    static inline const QString kTipEdit = listbar::kTipEdit;
    static inline const QString kTipFilter = listbar::kTipFilter;
    static inline const QString kTipSetUp = QStringLiteral("Настройка");
    static inline const QString kTipRefresh = listbar::kTipRefresh;
    static inline const QString kPictureFilter = listbar::kPictureFilter;
    static inline const QString kPictureFilterRed = listbar::kPictureFilterRed;

    explicit viewerbar(viewer* owner);

    GroupButton* cmdTableWizard;
    GroupButton* cmbSpace3;
    GroupButton* cmdRefresh;

    // The filter button's picture: red while the grid has a column condition. The button's
    // property "picture" names it ("filterRed.bmp" or "filter.bmp").
    void setFilterRed(bool red);
    bool filterRed() const { return red_; }

    // The buttons in their order, spacers included.
    QList<GroupButton*> buttons() const;

    void RefreshGo() override;
    void PrintMenuCreate(QMenu* menu) override;
    bool KeyPress(int, int) override { return false; }

    void LocateClick() override;
    void PreviewClick() override;
    void PrintClick(bool prompt = false) override;
    void AddClick() override;
    QString DelClick() override;
    void OkClick() override;

  private:
    viewer* owner_;
    bool red_ = false;
};

} // namespace ui
