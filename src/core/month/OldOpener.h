#pragma once
// The older start-up opener `opentable_old`: a data root chosen once and kept in the free table
// `Path`, the settings row of the program in `Customer` (with every column it needs), one log-in
// against the older user table `ListPerson`, the station's row in `Monitor`, the window sizes
// `SizeForm` of this layout, the working month in `WorkDir`, then the folders and every database
// through the same image engine as the main opener (each month folder its own containers), the
// program settings, the id counter and the post-open step.
//
// Every failure inside is absorbed and the sequence goes on; what the image engine absorbed is
// logged by it and told to the user once at the end, never dropped.
#include "core/startup/Opener.h"
#include "engine/Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace core::month {

inline const QString kOldOpenerCaption = QStringLiteral("Идет подготовка к работе");
inline const QString kOpeningDatabases = QStringLiteral(" Открываются базы данных");
inline const QString kCodePageTitle = QStringLiteral("Внимание! Не совпадение кодировки");
inline const QString kOpenErrorsTitle = QStringLiteral("Внимание");
inline const QString kOpenErrors =
    QStringLiteral("При подготовке таблиц возникли ошибки (записаны в TEMP/opener.log):\n%1");
inline const QString kEmptyPasswordTitle = QStringLiteral("Внимание");
inline const QString kSeededUser = QStringLiteral(
    "Создан пользователь \"%1\" без пароля.\nЗадайте ему пароль, пока к программе не подключились другие.");
inline const QString kNoPasswordUser = QStringLiteral("У пользователя \"%1\" не задан пароль");

// The free tables of this opener, as the code makes them.
engine::Schema pathSchema();        // BasePath M, ArhPath M, Login C(30), Phone C(20), Dolvn C(30)
engine::Schema monitorSchema();     // Programm C(30), Login C(30), Date1 T, Date2 T
engine::Schema oldSizeFormSchema(); // Programm C(20), NameForm C(20), Left..Height N(5), OpenForm L
engine::Schema workDirSchema();     // PROGRAMM C(20), PARAMETR C(1), WORKDIR C(7)
// The columns `Customer` must have, in the order they are added (a new table starts with ID).
engine::Schema oldCustomerColumns();

// The width of `ListPerson.Password` that holds a password hash; an older file with a narrower
// column is rewritten wider when a hash is first stored.
constexpr int kPasswordHashWidth = 128;

// One user of `ListPerson`.
struct Person
{
    qint64 id = 0;
    QString name;
    QString netName;
    bool hasPassword = false;
};

// The log-in against `ListPerson.dbf` of the data root: the users with access to this program
// (their access column, named after the brief name, not 0), at most three attempts. Passwords
// are argon2id hashes; a plain value of older data is accepted once and replaced by its hash.
class ListPersonLogin
{
  public:
    enum class Result { LoggedIn, TryAgain, Refused };
    explicit ListPersonLogin(QString dbfPath);

    const QVector<Person>& users() const { return users_; }
    bool load();
    int attempt() const { return attempt_; }
    Result Ok(qint64 personId, const QString& typed);
    qint64 loggedIn() const { return logged_; }

  private:
    bool storeHash(qint64 personId, const QString& hash);
    QString path_;
    QVector<Person> users_;
    int attempt_ = 1;
    qint64 logged_ = 0;
};

// Makes `ListPerson.dbf` with its first user (`Id` 1, `name`, access 1, no password).
bool createListPerson(const QString& dbfPath, const QString& name);

class opentable_old
{
  public:
    explicit opentable_old(const QString& ltHidden = QString(), bool ltlUpdateStru = false);

    // Properties.
    int CountZapusk = 0;
    QString PCError;
    QString OtherDataBase;
    bool UpdateStru = false;
    bool Hidden = false;
    QString txtShowNameDBF = kOpeningDatabases;
    // The user of the first `ListPerson` row of a new data root (an installation setting).
    QString DefaultPersonName = QStringLiteral("Администратор");
    // Read from `Path` and from `Prop`.
    QString pcLogin;
    QString pcSchText;

    // What the opener needs of its window and the user.
    std::function<void(const QString&)> showName;
    std::function<QString()> chooseFolder;       // the folder dialog for a blank data root
    std::function<bool(ListPersonLogin&)> login; // the log-in dialog; true when logged in
    std::function<void()> shutDown;              // the orderly shut-down after a failed log-in

    // The preparation, once; false when the log-in failed (the program is then shut down).
    bool Activate();

    bool Path();
    bool Options();
    void SizeForm();
    void WorkDir();
    void CreateDir();
    bool Start();
    bool SetProp();
    bool OpenDataBase(const QString& ltcNameDataBase) { return engine_.OpenDataBase(ltcNameDataBase); }
    bool OpenOtherDataBase(const QString& ltcNameDataBase)
    {
        return engine_.OpenOtherDataBase(ltcNameDataBase);
    }
    bool OpenTable(const QString& ltcNameTable, const QString& ltcNameDataBase, bool ltlChkTable)
    {
        return engine_.OpenTable(ltcNameTable, ltcNameDataBase, ltlChkTable);
    }

    // What was absorbed in this run (the image engine's errors included).
    QStringList errors() const;
    bool loginFailed() const { return loginFailed_; }
    // Whether the image engine leaves the images untouched (an image naming no alias included).
    bool imagesReadOnly() const { return imagesReadOnly_; }

    // The count of log-ins still to run: 1 at program start, 0 once a log-in went through (a
    // later run of the opener asks no more).
    static int pnCountZapuskPerson();
    static void resetLogin();

  private:
    void absorb(const QString& step, const QString& error);
    void show(const QString& text);
    bool runLogin();
    void openPersonCursor();
    void monitor();
    void createIdDbf();

    opentable engine_;
    QStringList errors_;
    bool loginFailed_ = false;
    bool imagesReadOnly_ = false;
};

} // namespace core::month
