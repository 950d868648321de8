#pragma once
// The procedure library: small text, code-page and naming procedures that every program,
// form and class may call. The date and month procedures are in Dates.h.
#include <QByteArray>
#include <QString>
#include <functional>

namespace core {

// The text with every character of `LowLetter` replaced by the character at the same place in
// `HighLetter` (the program's own letter order); all other characters, ё among them, unchanged.
QString MaxSymbol(const QString& tSymbol);
// The reverse of MaxSymbol: `HighLetter` characters become their `LowLetter` twins.
QString MinSymbol(const QString& tSymbol);

// The number plus one.
double PlusOne(double PrintNomer);

// Year digits of shown dates: 4 or 0 gives four digits, 2 two digits; any other value changes
// nothing. Sets `globals().yearDigits`.
void SetYearDate(double tnYear);

// True when the item, trimmed, equals one element of the comma-separated list, letter case
// ignored. The list as a whole is trimmed, its elements are not: in "3, 5" the second element
// is " 5". An item that holds a comma never matches. A number item is compared by its
// whole-number digits (rounded half away from zero), so 18 is found in "3,5,18,24" and 1 is not.
bool InSet(const QString& tSetSubStr, const QString& tSetStr);
bool InSet(double tSetSubStr, const QString& tSetStr);

// A fresh name for a temporary cursor: an underscore and eight letters or digits, nine
// characters in all. Names never repeat within one run of the program.
QString CasualName();

// Code-page conversion between code page 866 and Windows-1251 for the 65 characters both
// have in their upper halves: Cyrillic capitals А to Я and small а to я (Ё and ё excluded)
// and the numero sign. The text is given and returned as the raw bytes of its code page;
// every byte outside the table (ASCII, Ё, ё, box drawing, ...) passes unchanged.
QByteArray DOS2Win(const QByteArray& ltcStr);
QByteArray Win2DOS(const QByteArray& ltcStr);

// --- Procedures on open tables (the application's session, core::session()) ---

// Appends a blank row to the selected table (after selecting the first alias when given), runs
// the command when one is given, then selects the second alias when given.
void AddZapis(const QString& tAdd_1_ZapisAlias, const QString& tAdd_2_ZapisAlias,
              const std::function<void()>& tActionAddZapis = {});
// Toggles the deletion mark of the current row of the first alias (or the selected one), then
// selects the second alias when given.
void DelZapis(const QString& tDel_1_ZapisAlias, const QString& tDel_2_ZapisAlias);
// Packs a table opened exclusively after asking (unless tShowWait is "NO"); a shared table is
// left alone. Always true.
bool PackDbf(const QString& tSelect = QString(), const QString& tShowWait = QStringLiteral("Yes"),
             const QString& tNameFile = QString());
// True when SizeForm has a row for the form whose OpenForm is true.
bool OpenForm(const QString& ltcNameForm);
// True when the alias is open and its current row has a pending change.
bool ChangeToRecord(const QString& ltcAlias);
// Shows the month-archive window; the window itself belongs to the accounting wing, which
// installs it with setArhiveHandler. Always true.
bool Arhive();
void setArhiveHandler(std::function<void()> handler);

} // namespace core
