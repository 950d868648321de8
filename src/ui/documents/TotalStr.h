#pragma once
// Every field of a record as a placeholder: "[<caption>]" for each field of the field catalogue,
// the caption taken from the field's table image, with the handbook name and the shown handbook
// fields of a reference ("[<caption>.<sub-caption>]") and a date also in words
// ("[Строка.<caption>]"). Templates can so use any field without a rule of its own.
#include "core/records/CaseQueries.h"
#include "engine/Value.h"
#include "office/Placeholders.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace documents {

// The default names of the record cursor and of the field catalogue of a document run.
inline const QString kRecordCursor = QStringLiteral("prnList");
inline const QString kCatalogueCursor = QStringLiteral("imgList");

// The ids a print command is given: a number, or numbers in a text separated by commas (the lists
// put the text between apostrophes and may pad it with blanks); zeros and repeats dropped, the
// order kept.
QList<qint64> idList(const QVariant& ids);
// A stored value as the word-processor functions take it (null stays null).
QVariant wordValue(const engine::Value& v);
// The stored name of an open table or cursor, to name it in a query; empty when it is not open.
QString storageOf(const QString& alias);

// Hands the filled document over as WordPrint's preview does. Where no office window can be shown,
// the copy saved in the data root's TEMP gets a name no other run takes (the template's name, the
// time and a number, the file reserved before the office writes it), and the user is told where it
// is. False when the office failed.
bool showWordDocument();

// A person's address and employment on a date, each read once, giving the texts of GetAdress and
// GetEmp for every part ("ALL", "Индекс", "Нас.пункт", "Улица", "Дом", "Квартира"; "School",
// "Work", "Dolvn"): a document asks for many parts of one person.
class PersonOnDate {
public:
    PersonOnDate(qint64 person, const QDate& date);
    // As GetAdress: "Адрес не задан" when no address holds; empty for person 0.
    QString adress(const QString& part = QStringLiteral("ALL")) const;
    bool hasAdress() const { return person_ == 0 || address_.found; }
    // As GetEmp: empty when nothing holds.
    QString emp(const QString& part) const;

private:
    qint64 person_ = 0;
    core::AddressOnDate address_;
    core::EmploymentOnDate employment_;
};

// Puts one placeholder's value into a value map, in the text the word processor receives (null and
// the empty date give "", a date dd.mm.yyyy, a text trimmed); a placeholder already there keeps its
// first value.
void putValue(office::PendingReplacements& values, const QString& placeholder, const QVariant& value);

// Puts "[Адрес]" and its parts ("[Индекс]", "[Нас.пункт]", "[Улица]", "[Дом]", "[Квартира]") of a
// person's address on a date. Where none holds the user is told that the document goes out without
// an address on that date, and the placeholders are put empty.
void putAddress(office::PendingReplacements& values, const PersonOnDate& place, const QDate& date);

// Builds the field catalogue cursor (`Field_Name`, `Field_Type`, `Caption`) from the table images
// of the program's database named in `tables` ("Person", "Protokol"), identical rows once, in the
// images' order. False when none of the images can be read.
bool openFieldCatalogue(const QStringList& tables, const QString& cursor = kCatalogueCursor);

// While one lives, prnTotalStr and prnHB read the field catalogue and the handbooks' shown fields
// once, not once per record: a document run over many records keeps one.
class TotalStrScope {
public:
    TotalStrScope();
    ~TotalStrScope();
    TotalStrScope(const TotalStrScope&) = delete;
    TotalStrScope& operator=(const TotalStrScope&) = delete;

private:
    bool owner_ = false; // an inner scope shares the outer one's cache
};

// Adds the field placeholders of the current row of `record` to `values`: one per catalogue row
// whose field name is neither `Id` nor in `NoField` (upper-case names, each quoted and preceded by
// a comma: `,"FIO","SEX"`; empty skips only `Id`). Logicals read "да"/"нет"; a reference
// `Id<table><digits>` to an open handbook gives the handbook row's `Name` and its shown fields
// (prnHB); a date gives dd.mm.yyyy and "[Строка.<caption>]" in words; anything else the companion
// column "c" + field when the record has one, else the field's value. Fields the record lacks are
// skipped. False when the record or the catalogue is not open.
bool prnTotalStr(office::PendingReplacements& values, const QString& NoField = QString(),
                 const QString& record = kRecordCursor, const QString& catalogue = kCatalogueCursor);
// The same for the document being filled: every pair goes through office::WordReplace.
bool prnTotalStr(const QString& NoField = QString());

// Adds the sub-field placeholders of one handbook reference: for every field of the handbook's
// table image shown in the handbook's grid, "[<ltccaption>.<sub-field caption>]" gets the value of
// that field in the handbook's undeleted row `ltnidhb` (empty when there is no such row).
void prnHB(office::PendingReplacements& values, const QString& ltct, double ltnidhb, const QString& ltccaption);
// The same for the document being filled, through office::WordReplace.
void prnHB(const QString& ltct, double ltnidhb, const QString& ltccaption);

} // namespace documents
