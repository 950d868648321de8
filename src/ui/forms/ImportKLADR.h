#pragma once
// The window "Импорт из КЛАДРа": the classifier's folder, its regions and the places of the
// current region, and "Импорт", which adds the missing towns and streets of the chosen place,
// district or region to the handbooks and shows what it added in the window "Отчет о выполнении".
// The import runs in one transaction; its progress window's "Отмена" rolls it back.
#include "ui/forms/oform.h"

#include <functional>

class QCheckBox;
class QPushButton;

namespace ui {

class chk;
class cmdexit;
class cmdhelp;
class ogrid;
class read_editbox;
class read_textbox;

class ImportKLADR : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmImportKLADR");
    static inline const QString kCaption = QStringLiteral("Импорт из КЛАДРа");
    static inline const QString kHelpTopic = QStringLiteral("Импорт из КЛАДРа");
    static inline const QString kLoading = QStringLiteral("Идет загрузка данных...");
    static inline const QString kStarted = QStringLiteral("Начался импорт...");
    static inline const QString kChooseTitle = QStringLiteral("Выбор пути");

    explicit ImportKLADR(QWidget* parent = nullptr);

    // The folder of the classifier, ending with a separator (empty: the current folder).
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    bool dos() const;

    // The classifier's folder at opening: the data root's KLADR folder, else the last mounted
    // optical disc holding KLADR/Kladr.dbf at its root, else the data root.
    static QString findFolder();
    // The folder dialog, replaceable by tests: (parent, start folder) -> chosen folder or empty.
    static inline std::function<QString(QWidget*, const QString&)> chooseFolder;

    void loadRegions();
    void loadPlaces();
    void choose();
    // "Импорт": the current row of the place list. False when nothing was done.
    bool Import();

    void KeyPress(int nKeyCode, int nShiftAltCtrl) override;
    bool summatorOnCells() const override { return false; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString folder_;
    read_textbox* txtNameDir_;
    QPushButton* cmdEditPattern_;
    chk* chkDOS_;
    ogrid* grid1_;
    ogrid* grid2_;
    read_textbox* txtShowSearch_;
    QPushButton* cmdOk_;
    cmdhelp* cmdHelp_;
    cmdexit* cmdExit_;
    QString shownRegion_;
};

// The window "Отчет о выполнении" over the log of the latest import.
class KladrLog : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("Oform1");
    static inline const QString kCaption = QStringLiteral("Отчет о выполнении");
    explicit KladrLog(QWidget* parent = nullptr);
    QString text() const;

  private:
    read_editbox* edit_;
    cmdexit* cmdExit_;
};

void registerKladrForms();

} // namespace ui
