#pragma once
// The command-line start of the one-off imports of older lists; no menu or button runs them.
//
//   --import-legacy <folder> [--town <name>]   the older DBF table set kept in <folder>
//   --import-zrl <folder> --town <name>        the town's workbooks "дети.xls" and "Взрослые.xls"
//
// Each option also takes the form --option=value.
#include <QString>
#include <QStringList>

namespace ui {

inline const QString kImportLegacyOption = QStringLiteral("--import-legacy");
inline const QString kImportZrlOption = QStringLiteral("--import-zrl");
inline const QString kImportTownOption = QStringLiteral("--town");

struct LegacyImportOptions
{
    bool present = false; // one of the two import options is given
    bool valid = false;   // and it can run: a folder, a town where one is needed, not both imports
    bool zrl = false;
    QString folder;
    QString town;
    QString error; // what is wrong with the options
};

// Reads the import options of a command line (the program's name first, as QApplication gives it).
LegacyImportOptions parseLegacyImportOptions(const QStringList& arguments);
// The command line without the import options and their values (so that the data-folder argument
// is found among the rest).
QStringList withoutLegacyImportOptions(const QStringList& arguments);

// Runs the import the command line asks for, on the data the start-up opened: -1 when the command
// line asks for none; 0 when the import ran; 1 when it failed, was refused or stopped; 2 when the
// options are wrong. The outcome is told through the user interface.
int runLegacyImportOption(const QStringList& arguments);

} // namespace ui
