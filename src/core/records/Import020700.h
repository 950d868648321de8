#pragma once
// The data step of version 02.07.00: the employment history is filled from the study place, work
// place and position that each person record carried before the history existed.
#include <QString>

namespace core::records {

// Appends one employment row per person (every row of `Person`, marked deleted or not, so that a
// person restored later still has his history) with the person's `IdHB_Work`, `Dolvn` and
// `IdHB_School`, without a date or comment, so that it holds on every date before his dated rows.
// Rows already in `Employment` stay as they are: nothing is marked deleted or renumbered; the new
// rows take fresh keys from the table's counter. All in one transaction.
//
// The version step calls it once, for data older than 02.07.00 only. False, with nothing changed,
// when a table is not open, the change is refused on this workstation (with its notice) or a
// write fails.
bool Import020700();

} // namespace core::records
