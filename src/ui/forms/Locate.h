#pragma once
// The search dialog: looks for a typed value in one column of a table and steps through the
// further matches. The value typed is kept in the global `cLocate` from one opening to the next
// (in the environment's text form: dd.mm.yyyy dates, ".T."/".F." logicals); `lNextLocate` tells
// the caller's loop whether a further match exists, so it opens the dialog again.
#include "engine/Value.h"
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

class QPushButton;

namespace ui {

class read_textbox;

class locate : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmLocate");
    static inline const QString kCaption = QStringLiteral(" Поиск");
    static inline const QString kFind = QStringLiteral("Найти");
    static inline const QString kCancel = QStringLiteral("Отмена");
    static inline const QString kNotFound = QStringLiteral("Строка не найдена");
    static inline const QString kNotFoundTitle = QStringLiteral(" Ошибка поиска");

    enum class Kind { Text, Number, Date, Logical };

    // The table, the column's field or expression (the program's own SQL over the table's
    // columns), the column's caption for the title and an input mask for the value (empty: none).
    locate(const QString& ltcAlias, const QString& ltcField, const QString& ltcCaption, const QString& ltcMask,
           QWidget* parent = nullptr);
    ~locate() override;

    QString Alias;
    QString BackAlias;
    QString FieldLocate;
    QString OldTextLocate;

    read_textbox* txtLocate = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdCancel = nullptr;

    Kind kind() const { return kind_; }
    // "Найти": searches, moves the table to the row found (or back where it stood), sets
    // `lNextLocate` and closes.
    void Find();
    // "Отмена": no further match; closes.
    void Cancel();

    // The value in the text form `cLocate` keeps.
    static QString textOf(const engine::Value& v, Kind kind);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    struct Test
    {
        QString condition;
        engine::Value param;
    };
    QVector<Test> tests(const engine::Value& typed) const;
    QString columnSql(engine::Alias& a) const;
    void learnKind();
    engine::Value startValue() const;

    Kind kind_ = Kind::Text;
    bool next_ = false; // a find-next opening
    bool restored_ = false;
    bool searched_ = false;
};

// The form `Locate`: arguments alias, field or expression, caption, input mask; modal.
QVariant openLocate(const FormArgs& args);

// A mask of the run time's input masks (9 # X A N ! and literals) as a Qt input mask.
QString qtInputMask(const QString& mask);

} // namespace ui
