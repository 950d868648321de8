#pragma once
// The return of heard materials ("Инф.о рассмотренных материалах"): the period, the sheet of the
// statistics workbook to fill (kept in `My.Otchet` for every user of the data folder), the editing
// of the template, and the run that fills the chosen sheet's header and families and shows it.
#include "ui/forms/oform.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QComboBox;

namespace ui {
class read_textbox;
class PictureButton;
class cmdexcel;
class cmdexit;
class cmdhelp;
} // namespace ui

namespace documents {

inline const QString kInfProtokolTemplate = QStringLiteral("Информация о рассмотренных материалах.xlt");
inline const QString kInfProtokolTemplateOds = QStringLiteral("Информация о рассмотренных материалах.ots");
inline const QString kNoSheet = QStringLiteral("В шаблоне нет листа «%1». Выберите лист отчета.");

// The template the run opens: the OpenDocument template under that profile when it is there,
// else the delivered one.
QString infProtokolTemplate();
// The full path of that template under the data root; empty when it does not exist.
QString infProtokolTemplatePath();

// The chosen sheet of the settings row of `My` (empty: the first sheet). The row is added when
// the table has none left undeleted.
QString myOtchet();
// Writes the sheet choice into `My` and commits it; false when the commit was refused.
bool setMyOtchet(const QString& sheet);

// The first day of the month `delta` months from the month of `start`, and that month's last day.
void monthStep(const QDate& start, int delta, QDate* from, QDate* to);

// The run's hook on the open workbook: the sheet chosen, the header, every family, the progress
// bar. False when the chosen sheet is not in the workbook (the user is told) or the office failed.
bool infProtokolFill(const QDate& from, const QDate& to);

} // namespace documents

namespace ui {

class prnInfProtokol : public oform
{
    Q_OBJECT
  public:
    static inline const QString kWindowName = QStringLiteral("ofrmprnInfProtokol");
    static inline const QString kCaption = QStringLiteral("Инф.о рассмотренных материалах");
    static inline const QString kFrom = QStringLiteral("с");
    static inline const QString kTo = QStringLiteral("по");
    static inline const QString kSheet = QStringLiteral("Лист отчета");
    static inline const QString kTune = QStringLiteral("Настройка шаблона");
    static inline const QString kPrevTip = QStringLiteral("Предыдущий месяц");
    static inline const QString kNextTip = QStringLiteral("Следующий месяц");
    static inline const QString kCalendarTip = QStringLiteral("Календарь");
    static inline const QString kRunTip = QStringLiteral("Сформировать отчет");

    explicit prnInfProtokol(QWidget* parent = nullptr);

    read_textbox* txtDateBegin = nullptr;
    read_textbox* txtDateEnd = nullptr;
    PictureButton* imgDateBegin = nullptr;
    PictureButton* imgDateEnd = nullptr;
    PictureButton* cmdPred = nullptr;
    PictureButton* cmdNext = nullptr;
    QComboBox* cboOtchet = nullptr;
    PictureButton* cmdTune = nullptr;
    cmdexcel* cmdExcel = nullptr;
    cmdexit* cmdExit = nullptr;
    cmdhelp* cmdHelp = nullptr;

    QDate dateBegin() const;
    QDate dateEnd() const;
    void setPeriod(const QDate& from, const QDate& to);
    // Steps the period a month back (-1) or forward (1).
    void stepMonth(int delta);
    // Opens the template itself for editing in a visible office window.
    void tuneTemplate();
    // The last run's result: the workbook made, filled and shown.
    bool lastResult = false;

  private:
    void fillSheets();
};

} // namespace ui
