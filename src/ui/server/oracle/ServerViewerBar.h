#pragma once
// The command group of the server list: the record group's fourteen buttons with the list's own
// pictures, tips and actions (edit, filter, print menu, add, delete, help) and three more, a
// spacer, the column set-up and the re-query: seventeen in all. Every action is the list form's.
#include "ui/controls/manipulatedbffull.h"
#include "ui/forms/ListBarCore.h"

namespace ui::oracle {

class viewer;

class ServerViewerBar : public manipulatedbffull
{
    Q_OBJECT
  public:
    static inline const QString kTipEdit = listbar::kTipEdit;
    static inline const QString kTipFilter = listbar::kTipFilter;
    static inline const QString kTipRefresh = listbar::kTipRefresh;
    static inline const QString kPictureFilter = listbar::kPictureFilter;
    static inline const QString kPictureFilterRed = listbar::kPictureFilterRed;

    explicit ServerViewerBar(viewer* owner);

    GroupButton* cmbSpace3;
    GroupButton* cmdTableWizard;
    GroupButton* cmdRefresh;

    // The call text of the further fields of an added row: a quoted field list and a quoted
    // value list ("'Children','1'"); false, nothing changed, when it does not read.
    bool setAddOtherField(const QString& callText);
    QString addOtherFieldText() const { return addOtherText_; }

    // The filter button's picture: red while a column condition of the view is set.
    void setFilterRed(bool red);
    bool filterRed() const { return red_; }

    // The seventeen buttons in their order, spacers included.
    QList<GroupButton*> buttons() const;

    void RefreshGo() override;

    void LocateClick() override;
    void PreviewClick() override;
    void PrintClick(bool prompt = false) override;
    void AddClick() override;
    QString DelClick() override;
    void HelpClick() override;
    void OkClick() override {}

  private:
    viewer* owner_;
    QString addOtherText_;
    bool red_ = false;
};

} // namespace ui::oracle
