#pragma once
// New templates: "PatternCreate" asks for a name and makes an empty document or workbook in a
// list's template folder; the dialogs "CreateDot" and "CreateXlt" are offered when a template a
// definition names is missing, and create it (a workbook with the register's header row) or copy
// an existing file in under the expected name.
#include "ui/forms/oform.h"

#include <QString>

class QLabel;
class QPushButton;

namespace ui {

inline const QString kBadTemplateName = QStringLiteral("Недопустимое имя шаблона");

// Whether a typed name may be a template's file name: not empty, no path separators, no drive,
// no "..". The name is taken trimmed.
bool isValidTemplateName(const QString& name);

// The path a typed template name gives in `folder`; empty when the name is not a plain file name
// or would land outside the folder.
QString templatePathIn(const QString& folder, const QString& name, const QString& extension);

// Asks for the name and creates the template: `ltcType` containing "dot" a document, otherwise
// containing "xlt" a workbook; any other type does nothing. False when the file exists already or
// the name is refused ("Недопустимое имя шаблона"); true otherwise, a cancelled question too.
bool PatternCreate(const QString& ltcPath, const QString& ltcType);

// The dialog offered for a missing template: "Создать", "Найти", "Отмена".
class CreateTemplateDialog : public oform
{
    Q_OBJECT
  public:
    enum class Kind { Document, Workbook };
    static inline const QString kDotName = QStringLiteral("ofrmCreateDot");
    static inline const QString kXltName = QStringLiteral("ofrmCreateXlt");

    CreateTemplateDialog(Kind kind, const QString& path, bool withTable, QWidget* parent = nullptr);

    // Creates the template under the path and opens it; false after a message.
    bool Create();
    // Copies a chosen file in under the path and opens the copy; false when nothing was copied.
    bool Find(const QString& chosen);
    bool withTable() const { return withTable_; }

    QLabel* lblText = nullptr;
    QPushButton* cmdCreate = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    Kind kind_;
    QString path_;
    bool withTable_ = false;
};

} // namespace ui
