#pragma once
// Code-page stamping: one code-page mark written into the header of every DBF file the program
// reads and writes itself, the table images of both databases and the older user list
// ListPerson.dbf of the data root. The SQLite containers keep their text in UTF-8 and carry no
// code page, so nothing of them is touched.
//
// A stamped file keeps its time of change, so the next start does not take a stamped image for a
// changed one and rebuild every table; the databases' cached copies of what the images said are
// dropped instead, so the next full start reads the images' new marks.
#include <QString>
#include <QStringList>
#include <QVector>

namespace core {

// The code page of this computer's Russian text: the one the opener checks the images against.
inline constexpr int kComputerCodePage = 1251;

// The code pages a DBF header can be marked with here, in the order they are offered.
QVector<int> offeredCodePages();
bool isOfferedCodePage(int codePage);
// "1251 — Windows, кириллица" and the like, for the choice dialog.
QString codePageTitle(int codePage);

// The files the stamping writes, in the order it writes them: the .dbf files of IMAGE/<brief
// name>, those of IMAGE/Public, and ListPerson.dbf of the data root when it exists. Extensions
// and folder names are matched ignoring letter case.
QStringList codePageFiles(const QString& dataRoot);

// Writes the code page into the header of one DBF file and gives the file back its time of
// change. False with the reason when the file cannot be opened or written.
bool stampCodePage(const QString& path, int codePage, QString* error = nullptr);

// What the stamping shows while it works: the name of the file being stamped.
class CodePageView
{
  public:
    virtual ~CodePageView() = default;
    virtual void showName(const QString& name) = 0;
};

struct CodePageResult
{
    QStringList stamped; // paths written
    QStringList failed;  // "path: reason"
};

// Stamps every file of codePageFiles(dataRoot) with `codePage` (one of offeredCodePages()) and
// drops the image caches of the databases whose images were stamped. Tables are not touched:
// the caller closes and reopens them.
CodePageResult stampCodePages(const QString& dataRoot, int codePage, CodePageView* view = nullptr);

// The whole run of SetCodePage once the code page is known: pending changes are committed and
// every table closed, the files are stamped, and the data are opened again by the opener in its
// full mode and the post-open step.
CodePageResult setCodePageAndReopen(int codePage, CodePageView* view = nullptr);

} // namespace core
