#pragma once
// The page of a person's editor in server mode: the marital status (a server lookup over
// `SemPol` storing into `List.IdSemPol`), the spouses (a child-row container over the cursor
// `Suprug` that the window fills) and the relatives (an editing grid over the cursor
// `RelativeList`, read here for the person `pnIdEdit`, with the kinship picked in the server
// handbook "HB" over `Relative`). The relatives reach the server when the window is saved.
//
// The hosting window fills the cursors `List` (the person's row: `Id`, `Sex`, `IdSemPol`) and
// `Suprug`, sets `pnIdEdit`, then runs Init.
#include "ui/controls/PageContainers.h"

#include <QString>

class QLabel;
class QToolButton;

namespace ui::oracle {

class gridforedit;
class select;
class slavebase;

class person : public ui::pgf
{
    Q_OBJECT
  public:
    static inline const QString kList = QStringLiteral("List");
    static inline const QString kRelatives = QStringLiteral("RelativeList");
    static inline const QString kKinship = QStringLiteral("Relative");
    static inline const QString kSpouses = QStringLiteral("Suprug");
    static inline const QString kSemPolCaption = QStringLiteral("Семейное положение");
    static inline const QString kWife = QStringLiteral("Супруга");
    static inline const QString kHusband = QStringLiteral("Супруг");
    static inline const QString kTipAdd = QStringLiteral("Добавить");
    static inline const QString kTipDel = QStringLiteral("Удалить");
    static inline const QString kPickCaption = QStringLiteral("...");
    // The relatives' fields written back when the window is saved.
    static inline const QString kSavedFields = QStringLiteral("Id,IdList,Famil,Imya,Otches,Data,IdRelative");
    // The relatives grid's pick column (1-based), whose cell opens the kinship handbook.
    static constexpr int kPickColumn = 7;

    explicit person(QWidget* parent = nullptr, const QString& name = QStringLiteral("person"));
    ~person() override;

    select* SelectSemPol = nullptr;
    slavebase* SlaveBaseSuprug = nullptr;
    QLabel* txtCaption = nullptr;
    gridforedit* oGridRelativeList = nullptr;
    QToolButton* cmdAddNadbavka = nullptr;
    QToolButton* cmdDelNadbavka = nullptr;

    // Reads the person's relatives, sets up the three parts and refreshes. False (the failed
    // read logged) when the relatives could not be read.
    bool Init();
    // The spouses' caption by the person's sex, then the marital status shown again.
    void Refresh();
    // The page keeps its designed size: it never rescales its controls.
    void Resize() override {}

    // The pick of the kinship of the current relative: the handbook "HB" over `Relative` at the
    // row's `IdRelative`; a different choice is stored with its name and marks the row changed.
    void PickRelative();
    // A new relative of the person ("Add"); the current one marked for deletion ("Del").
    void AddRelative();
    void DelRelative();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool readRelatives();
    void setUpRelatives();
    void setUpSpouses();
};

} // namespace ui::oracle
