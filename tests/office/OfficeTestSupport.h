#pragma once
// Shared pieces of the office tests: a fake user interface, a temporary data root with its
// "Шаблоны" folder, template fixtures made by LibreOffice itself, and readers of saved files.
#include "core/UserInterface.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#ifndef QUORVEL_QSTRING_PRINTTO
#define QUORVEL_QSTRING_PRINTTO
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
#endif

namespace officetest {

struct Shown {
    QString text, title;
    core::Icon icon;
};

class FakeUi : public core::UserInterface {
public:
    FakeUi() { core::setUserInterface(this); }
    ~FakeUi() override { core::setUserInterface(nullptr); }
    void message(const QString& text, const QString& title, core::Icon icon) override
    {
        messages.push_back({text, title, icon});
    }
    bool question(const QString&, const QString&, core::Icon, bool) override { return false; }
    void notice(const QString& text) override { notices << text; }
    void beep() override {}
    QStringList texts() const
    {
        QStringList out;
        for (const Shown& s : messages)
            out << s.text;
        return out;
    }
    std::vector<Shown> messages;
    QStringList notices;
};

// A data root in a temporary folder: pcPath points at it, "Шаблоны" exists, the globals are reset.
class DataRoot {
public:
    DataRoot();
    QString path(const QString& relative = QString()) const;
    QString templates(const QString& name) const { return path(QStringLiteral("Шаблоны/") + name); }

private:
    QTemporaryDir dir_;
};

// Fails the test when LibreOffice is missing, and gives the session a headless office.
void requireOffice();

// The placeholders of the word-processor fixture and where they sit.
inline const QString kSplit = QStringLiteral("[ФИО.РП]");        // split over a bold and a plain run
inline const QString kInCell = QStringLiteral("[Дата заполнения]"); // in a table cell
inline const QString kInHeader = QStringLiteral("[Номер]");       // in the page header
inline const QString kLong = QStringLiteral("[Описание]");
inline const QString kLines = QStringLiteral("[Адрес]");
inline const QString kNumber = QStringLiteral("[Сумма]");
inline const QString kEmpty = QStringLiteral("[Примечание]");
inline const QString kAbsent = QStringLiteral("[Место работы]");  // not in the template

// Writes a word-processor template with the placeholders above, through LibreOffice, in the format
// of the filter (writer8_template, "MS Word 97 Vorlage", "MS Word 2007 XML Template").
void makeWriterTemplate(const QString& file, const QString& filter);
// Writes a spreadsheet template: sheet "Форма" with "Отчет за [период]" in A1, "[период]" in B2,
// "[периодический]" in B3, "отчет" in B7, 5 in C4, 6 in C5, the name "Заголовок" on D1; a second sheet "Итоги".
void makeCalcTemplate(const QString& file, const QString& filter);

struct WriterText {
    QStringList paragraphs; // the body's paragraphs, table cells included
    QString header;
    QString all() const { return paragraphs.join(QLatin1Char('\n')) + QLatin1Char('\n') + header; }
};
// Opens a saved document and reads its text.
WriterText readWriter(const QString& file);

// The number of documents open in the running office, hidden ones included; 0 when none runs.
int openDocumentCount();

// Opens a saved workbook and reads the given cells ("Форма!A1", "#1!A1" for the first sheet):
// text as text, numbers as doubles, empty cells as null.
std::map<QString, QVariant> readCalc(const QString& file, const QStringList& cells);

} // namespace officetest
