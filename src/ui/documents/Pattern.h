#pragma once
// The template folder "Шаблоны" of the data root: the list of templates for printing ("Pattern",
// window `ofrmPattern`), from which a template opens for editing in a visible office window, and
// the programs "PatternEdit" (open a template by its path) and "PatternCreate" (see
// PatternCreate.h).
#include "ui/forms/oform.h"

#include <QString>
#include <QVector>

namespace ui {

class cmdexit;
class cmdhelp;
class ogrid;

// The data root's template folder, with a closing separator.
QString templatesRoot();

// The kinds of template file both office profiles use, lower case with the dot.
QStringList wordTemplateExtensions();  // ".dot", ".ott", ".doc", ".docx", ".odt"
QStringList excelTemplateExtensions(); // ".xlt", ".ots", ".xls", ".xlsx", ".ods"

struct PatternEntry
{
    QString path; // the sub-folder with a closing "\", empty for the root
    QString name; // the file name as stored on disk
};

// The templates of the root and of its direct sub-folders ("Договоры и акты" left out), in each
// folder the word processor files before the spreadsheet files, ordered by folder and name.
QVector<PatternEntry> listPatterns(const QString& root);

// Opens a template for editing: false with the message when the name is empty ("Имя шаблона не
// задано."), the file is missing, of no known kind or the office could not show it. An empty
// name takes the last template used (`pcToolsPrint`).
bool PatternEdit(const QString& ltcNameFile);

class Pattern : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmPattern");
    static inline const QString kCaption = QStringLiteral("Список шаблонов для печати");
    static inline const QString kCursor = QStringLiteral("lstPattern");

    explicit Pattern(QWidget* parent = nullptr);
    ~Pattern() override;

    // Fills the list cursor and the grid.
    bool Init();
    // Opens the current row's template.
    void EditTemplate();
    // The full path of the current row's file; empty on an empty list.
    QString currentFile() const;

    ogrid* grdList = nullptr;
    QWidget* cmdEdit = nullptr;
    cmdhelp* cmdHelp = nullptr;
    cmdexit* cmdExit = nullptr;
};

} // namespace ui
