#pragma once
// The program's identity constants and run-time globals, under the names the rest of the
// system knows them by. One object, owned by the application; `globals()` reaches it.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace core {

struct Globals {
    // Identity constants set by the entry program.
    QString pcServer = QStringLiteral("Local"); // data back end: "Local", "Oracle" or "MySQL"
    QString pcCaption = QStringLiteral("Веларис");
    QString pcBriefName = QStringLiteral("Quorvel");
    bool plSplitMonth = false;
    QString ver_program = QStringLiteral("02.11.00");
    bool plToolBar = true;

    // Declared by Begin.
    QString pcPath;         // data root with a trailing separator
    QString pcParametr;     // sub-folder of the non-shared databases; blank = none
    bool plAllParametr = false;
    QString pcWorkDir;      // current month folder (yyyy_mm); empty while the split is off
    bool plSaldoMoving = false;
    double pnEditOldMonth = 1;
    bool plBindingArh = false;
    double pnDostup = 1;    // 0 default, 1 full access, 2 read-only
    QString pcNameUser;
    double pnIdListUser = 0;
    QString pcNetName;
    QString pcOldPassword;  // held in memory only, never logged or stored
    double pnConnect = -1;
    QString pcOwner;
    bool plOwner = false;
    QString pcTypeMenu;
    double pnDebug = 0;
    bool plOpenOffice = false;
    bool plAutoNom = false;
    bool plAutoDate = false;
    QString pcHelpNameFile;
    double pnExcelStr = 0;
    double pnIdCustomer = 0; // the workstation settings row's ID
    double pnVisible = 0;    // visibility level of the settings row; nothing reads it

    // Declared by Variable.
    std::array<QString, 12> Mes{QStringLiteral("январь"),  QStringLiteral("февраль"), QStringLiteral("март"),
                                QStringLiteral("апрель"),  QStringLiteral("май"),     QStringLiteral("июнь"),
                                QStringLiteral("июль"),    QStringLiteral("август"),  QStringLiteral("сентябрь"),
                                QStringLiteral("октябрь"), QStringLiteral("ноябрь"),  QStringLiteral("декабрь")};
    std::array<QString, 12> Mes_R{QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
                                  QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
                                  QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
                                  QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря")};
    QString LowLetter = QStringLiteral("abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщьыъэюя");
    QString HighLetter = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ");
    // The characters the incremental search and the type-ahead take; ё and Ё belong to them.
    QString AllLetter = LowLetter + HighLetter + QStringLiteral("ёЁ0123456789 .,!@#$%^&*()_-+=!'№;%:?*<>/\\|\"");
    bool plShowExit = false;
    bool plShowMenu = false;
    double plShowClose = 0; // count of open data forms
    QString cLocate;
    bool lNextLocate = false;
    QString pReturnForm;
    QString pcNumberReport;
    QString pcFontNameMenu;
    double pnFontSizeMenu = 0;
    QString pcFontStyleMenu;
    bool plShowLinesGrid = false;
    double pnIdHB = 0;
    double pnIdEdit = 0;
    QString pcToolsPrint;
    bool plEditHB = true;
    bool plMyShowTipsPrn = false;
    QString pcCodeWord;
    QString pcTextWord;

    // Further run-wide state.
    bool plPersonPassword = false;
    // Set by the log-in with the user's row.
    QString pcPrintName;
    QString pcJob;
    QString pcUserAdmin;
    // The user's own global variables from UserVariable, by name in capitals: only names that
    // none of the members above declares.
    QMap<QString, QVariant> userVariables;
    QVariant userVariable(const QString& name) const { return userVariables.value(name.trimmed().toUpper()); }

    // Results of the pop-up tools: the calculator's number and the calendar's day, set only on
    // a choice; the opener sets them first and takes them back when they differ.
    double CalculatorValue = 0;
    QDate CalendarDate;
    double pnSummator = 0; // total of the summator's list
    QString commandLineFolder; // the data-folder argument; outlives the release of the globals

    // Environment: years shown with four digits (SetYearDate 4/0) or two (2).
    int yearDigits = 4;

    void reset() { *this = Globals(); }
};

// The application's one set of globals.
Globals& globals();

} // namespace core
