#pragma once
// Record value templates: a borderless container an editor window places beside its input
// controls. "В шаблон" stores the values of the controls that stand beside it as a named template
// of its table (tables ListDefaultValue and DefaultValue); "Из шаблона" lets the user pick a
// template of that table and writes its values into the table's current, buffered row.
#include "engine/Value.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPushButton;

namespace ui {

class fillintheform : public QWidget
{
    Q_OBJECT
  public:
    static inline const QString kSaveCaption = QStringLiteral("В шаблон");
    static inline const QString kFillCaption = QStringLiteral("Из шаблона");
    static inline const QString kNameTitle = QStringLiteral("Введите наименование шаблона");
    static inline const QString kPickerHeader = QStringLiteral("Имя шаблона");
    static inline const QString kTrue = QStringLiteral("ДА");
    static inline const QString kTemplates = QStringLiteral("ListDefaultValue");
    static inline const QString kValues = QStringLiteral("DefaultValue");
    static inline const QString kListCursor = QStringLiteral("tmpListDefaultValue");
    static inline const QString kChoiceCursor = QStringLiteral("tmpSelectDefaultValue");
    // The name box: a modal dialog with the line edit and the two buttons named so.
    static inline const QString kNameBox = QStringLiteral("frmInputBox");
    static inline const QString kNameEdit = QStringLiteral("txtInput");

    // `alias` is the table whose current row the window edits; with none both buttons are
    // disabled.
    explicit fillintheform(QWidget* parent, const QString& alias = QString(),
                           const QString& name = QStringLiteral("fillintheform"));

    QString Alias;
    // The field, between double quotation marks, that "В шаблон" leaves out (letter case ignored);
    // the default names no field.
    QString NoSave = QStringLiteral("\"*\"");

    QPushButton* Save = nullptr;
    QPushButton* Fill = nullptr;

    // "В шаблон": asks for the name and stores the controls' values as a new template; the new
    // template's Id, or 0 when the box was cancelled or the template could not be added.
    qint64 SaveTemplate();
    // "Из шаблона": the picker of the table's templates; the chosen template is applied to the
    // current row and the window refreshed. The chosen Id, 0 when nothing was applied.
    qint64 FillTemplate();

    // A value as a template keeps it: text trimmed, a number with at most five decimals and no
    // trailing zeros (decimal comma), a date dd.mm.yyyy, a true logical "ДА".
    static QString templateText(const engine::Value& v);

    // The name box; nothing when it was cancelled.
    static std::optional<QString> askName(QWidget* parent);
};

} // namespace ui
