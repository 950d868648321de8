/*
 * Extends a print menu with what is found on disk and in the database at that moment. The
 * registered command unpacks its loosely typed arguments and calls WordListMenu, which first adds
 * bars for the files of the code's folder and then bars for the matching rows of ReportsList. One
 * running number goes through separators and bars alike and is returned, so that the caller can go
 * on numbering from there.
 */
#include "ui/documents/WordListMenu.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/shell/Windows.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QVector>

#include <algorithm>

namespace ui {

namespace {

struct RegisterRow
{
    qint64 id = 0;
    QString name;
};

// Falls back to the current directory when pcPath is empty, and adds a slash just when the root
// ends in neither kind: root "D:\Base" and code " Case " give "D:\Base/Шаблоны/Case".
QString listFolder(const QString& code)
{
    QString root = core::globals().pcPath;
    if (root.isEmpty()) root = QDir::currentPath();
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\'))) root += QLatin1Char('/');
    return root + QStringLiteral("Шаблоны/") + code.trimmed();
}

// The undeleted registers of a list code, by name. The code is compared in Qt rather than in
// SQL so that Cyrillic letter case is folded as well.
QVector<RegisterRow> registersOf(const QString& code)
{
    QVector<RegisterRow> rows;
    engine::Session& s = core::session();
    engine::Alias* reports = s.alias(QStringLiteral("ReportsList"));
    if (!reports) return rows;
    // Both sides are trimmed and raised to upper case, so the code " дело" finds a register whose
    // Type is "Дело".
    const QString wanted = code.trimmed().toUpper();
    engine::Session::SelectGuard guard(s);
    const QString scratch = QStringLiteral("_qv_menureports");
    engine::Alias* r = s.query(QStringLiteral("SELECT \"Id\", \"Name\", \"Type\" FROM %1 WHERE _deleted = 0")
                                   .arg(reports->container()->storageName(reports->tableName())),
                               scratch);
    if (!r) return rows;
    for (bool ok = r->goTop(); ok && !r->eof(); ok = r->skip(1)) {
        if (r->field(2).toString().trimmed().toUpper() != wanted) continue;
        rows.append({r->field(0).toInt(), r->field(1).toString().trimmed()});
    }
    // The rows have been copied by now, so the scratch cursor can go; its fixed name is used again
    // on the next call.
    s.close(scratch);
    // Names that differ just in letter case count as equal and keep the order in which the query
    // gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const RegisterRow& a, const RegisterRow& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

} // namespace

QStringList listTemplateFiles(const QString& folder)
{
    // The patterns ignore letter case, so "LETTER.DOCX" is found too. A folder that does not exist
    // gives an empty list.
    QStringList names =
        QDir(folder).entryList({QStringLiteral("*.dot"), QStringLiteral("*.ott"), QStringLiteral("*.doc"),
                                QStringLiteral("*.docx"), QStringLiteral("*.odt")},
                               QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    return names;
}

int WordListMenu(QMenu* menu, int ltnIdBar, const QString& ltcCodeForm, const QString& ltcCommand,
                 const QString& lcListId, const QString& ltcTable, const QString& ltcSelect,
                 const QString& ltcNowDot)
{
    if (!menu) return ltnIdBar;
    // Example with ltnIdBar 5, two templates and one register: separator 6, templates bar7 and
    // bar8, separator 9, register bar10, and 10 is returned.
    int bar = ltnIdBar;
    const QString code = ltcCodeForm.trimmed();
    const QString command = ltcCommand.trimmed();
    const QString ids = lcListId;
    const QString table = ltcTable.trimmed();
    const QString select = ltcSelect.trimmed().isEmpty() ? table : ltcSelect.trimmed();

    // Template bars: a separator as soon as the folder holds a template, offered or not.
    const QStringList files = code.isEmpty() ? QStringList() : listTemplateFiles(listFolder(code));
    if (!files.isEmpty()) {
        menu->addSeparator();
        ++bar;
    }
    for (const QString& file : files) {
        // The file name has to occur with its extension: the text "Letter" does not hide
        // "Letter.dot".
        if (!ltcNowDot.isEmpty() && ltcNowDot.contains(file, Qt::CaseInsensitive)) continue;
        const QString prompt = QFileInfo(file).completeBaseName();
        // A hidden file named just ".dot" has no base name, so there would be nothing to show.
        if (prompt.trimmed().isEmpty()) continue;
        const QString templ = code + QLatin1Char('\\') + file;
        QAction* a = menu->addAction(prompt);
        a->setObjectName(QStringLiteral("bar%1").arg(++bar));
        // The menu is the context object, so the connection ends with it.
        QObject::connect(a, &QAction::triggered, menu, [command, ids, templ] {
            runCommand(command, {ids, templ});
        });
    }

    // Register bars, after a separator only when the folder held templates.
    const QVector<RegisterRow> registers = registersOf(code);
    if (!registers.isEmpty() && !files.isEmpty()) {
        menu->addSeparator();
        ++bar;
    }
    for (const RegisterRow& r : registers) {
        QAction* a = menu->addAction(r.name);
        a->setObjectName(QStringLiteral("bar%1").arg(++bar));
        const qint64 id = r.id;
        QObject::connect(a, &QAction::triggered, menu, [id, table, select] {
            openForm(QStringLiteral("Reports"), {QVariant(id), QVariant(true), table, select});
        });
    }
    return bar;
}

void registerWordListMenu()
{
    registerCommand(QStringLiteral("WordListMenu"), [](const FormArgs& args) -> QVariant {
        auto* menu = qobject_cast<QMenu*>(args.value(0).value<QObject*>());
        const int last = args.value(1).toInt();
        if (!menu) return last;
        const QVariant skip = args.value(7);
        // WordListMenu searches a single text, so a list is joined first: {"a.dot", "b.dot"}
        // becomes "a.dot,b.dot".
        const QString nowDot = skip.typeId() == QMetaType::QStringList
                                   ? skip.toStringList().join(QLatin1Char(','))
                                   : skip.toString();
        return WordListMenu(menu, last, args.value(2).toString(), args.value(3).toString(),
                            args.value(4).toString(), args.value(5).toString(), args.value(6).toString(),
                            nowDot);
    });
}

} // namespace ui
