#pragma once
// The commission's own details ("Собственные реквизиты"): the single row of `My` edited in bound
// boxes, the program-wide options, three list switches of the logged-in user kept in his row of
// `ListUser`, and six buttons that fill the contract papers from their templates with the
// commission as the customer.
#include "ui/forms/oform.h"

#include <QVector>

class QPushButton;

namespace ui {

class chk;
class cmdhelp;
class cmdword;
class okcancel;

class MyKomiss : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmMyKomiss");
    static inline const QString kCaption = QStringLiteral("Собственные реквизиты");
    static inline const QString kMy = QStringLiteral("My");
    static inline const QString kListUser = QStringLiteral("ListUser");
    static inline const QString kAgeTip =
        QStringLiteral("В журнале входящего  материала отображать количество лет правонарушителя");
    static constexpr int kHelpContext = 13;

    explicit MyKomiss(QWidget* parent = nullptr);

    // The row of `My` in use: the first not marked deleted, added through NewRecord when there is
    // none. False when the table is not open or the row could not be added.
    static bool positionMy();
    // Puts `ListUser` on the logged-in user's row (the data archive leaves it on the first one);
    // false when the user has no row there.
    static bool positionUser();

    okcancel* OkCancel = nullptr;
    cmdword* cmdWord = nullptr;
    cmdhelp* cmdHelp = nullptr;
    QVector<QPushButton*> paperButtons;

    // "Сохранить": the codes checked, then the row committed and the office choice taken.
    void Save();
    // A contract button: the paper's template filled from the row as it stands.
    bool printPaper(int index);

  private:
    void fillPlaceholders();
    QWidget* boxOf(const QString& field) const;
};

// Registers "MyKomiss", "About", "Programmer" and "SetFontMenu".
void registerServiceForms();

} // namespace ui
