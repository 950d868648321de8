#pragma once
// The font of the main menu's popups for this workstation: name, size and style kept in the
// settings row `Customer`; whatever way the window closes, the choice is stored, the menu font
// globals take it and the menu is defined again.
#include "ui/forms/oform.h"

namespace ui {

class chk;
class cmdexit;
class cmdhelp;
class read_textbox;
class select;

class SetFontMenu : public oform
{
    Q_OBJECT
    Q_PROPERTY(bool mFontBold MEMBER mFontBold)
    Q_PROPERTY(bool mFontItalic MEMBER mFontItalic)
  public:
    static inline const QString kName = QStringLiteral("ofrmSetFontMenu");
    static inline const QString kCaption = QStringLiteral("Шрифт меню");
    static inline const QString kCursor = QStringLiteral("qNameFont");
    static inline const QString kCustomer = QStringLiteral("Customer");
    static inline const QString kHelpTopic = QStringLiteral("Настройка меню");

    explicit SetFontMenu(QWidget* parent = nullptr);
    ~SetFontMenu() override;

    bool mFontBold = false;
    bool mFontItalic = false;

    select* selFont = nullptr;
    read_textbox* txtSize = nullptr;
    chk* chkBold = nullptr;
    chk* chkItalic = nullptr;
    cmdhelp* cmdHelp = nullptr;
    cmdexit* cmdExit = nullptr;

    // The style letters of the two switches: "BI", "B", "I" or "".
    static QString styleOf(bool bold, bool italic);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void fillFonts();
    void store();
    bool stored_ = false;
};

} // namespace ui
