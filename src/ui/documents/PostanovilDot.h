#pragma once
// The resolution templates handbook: the list "HB_PostanovilDot" ("Печать постановлений", window
// `ofrmHB_PostanovilDot`) of the rows of one type, and its edit dialogs "HB_PostanovilDotEdit" (a
// single resolution: name and template) and "HB_PostanovilDotEditGroup" (a group resolution: the
// same with the substitution line repeated per material). The dialogs open the template for
// editing or offer to create it.
#include "ui/forms/oform.h"

#include <QString>

class QPushButton;

namespace ui {

class cmdexit;
class cmdhelp;
class ogrid;
class read_editbox;
class read_textbox;

// The full path of a row's template: the template folder + the trimmed name, ".dot" added when
// the name has no extension of a word processor template or document.
QString resolutionTemplatePath(const QString& word);

class HB_PostanovilDot : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmHB_PostanovilDot");
    static inline const QString kCaption = QStringLiteral("Печать постановлений");
    static inline const QString kTable = QStringLiteral("HB_PostanovilDot");
    static inline const QString kCursor = QStringLiteral("lstHB_PostanovilDot");

    explicit HB_PostanovilDot(QWidget* parent = nullptr);
    ~HB_PostanovilDot() override;

    // Takes the type (trimmed, upper-cased) and fills the list; false when the table is not open.
    bool Init(const QString& ltcType);
    QString Type() const { return type_; }

    void Requery(qint64 id);
    qint64 currentId() const;
    void Add();
    void Delete();
    void Edit();

    ogrid* grdList = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdEdit = nullptr;
    cmdhelp* cmdHelp = nullptr;
    cmdexit* cmdExit = nullptr;

  private:
    QString type_;
};

// Both edit dialogs; the group one adds the substitution line.
class HB_PostanovilDotEdit : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmHB_PostanovilDotEdit");
    static inline const QString kGroupName = QStringLiteral("ofrmHB_PostanovilDotEditGroup");

    HB_PostanovilDotEdit(bool group, QWidget* parent = nullptr);

    // Stands the dialog on the row (0: the current row of the table); false when there is none.
    bool Init(qint64 id);
    // The template button: opens the template, or offers "CreateDot" for a missing one.
    void EditTemplate();
    QString workArea() const { return work_; }

    read_textbox* txtName = nullptr;
    read_textbox* txtWord = nullptr;
    read_editbox* edtStr = nullptr;
    QPushButton* cmdWord = nullptr;
    cmdexit* cmdExit = nullptr;
    cmdhelp* cmdHelp = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QString work_;
};

// Registers "HB_PostanovilDot" {type}, "HB_PostanovilDotEdit" and "HB_PostanovilDotEditGroup"
// {optional row Id}.
void registerPostanovilDotForms();

} // namespace ui
