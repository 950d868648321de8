/*
 * Keeps the files attached to one material: it lists them as icons, adds and removes their rows,
 * and opens each file by the kind its extension gives. A row stores a path relative to the data
 * folder when the file lies inside it, and the full path otherwise; two functions convert between
 * the forms, and nearly every step goes through them. The window remembers the chosen row's Id in
 * IdFile, set by a click or by attaching, and viewing and detaching look that row up again before
 * acting. The list is rebuilt from the table after each change.
 */
#include "ui/records/ListFile.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/list.h"
#include "ui/records/ViewDbf.h"
#include "ui/records/ViewFoto.h"
#include "ui/records/ViewVideo.h"

#include "office/OpenDocument.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace ui {

using engine::Value;

namespace {

const QString kTable = QStringLiteral("ListFile");
// Shared by CreateListFile and Attach; each closes it as soon as its loop is done, so the two do
// not meet.
const QString kRowsCursor = QStringLiteral("ListFileRows");
const QString kAllFiles = QStringLiteral("Все файлы (*.*)|*.*");
const QString kDialogTitle = QStringLiteral("Выбор файла");

// One set of replaceable functions for the whole process. Each caller tests the member it needs,
// so a member left unset falls back to the real dialog, office or desktop call.
AttachedFileOpeners& openers()
{
    static AttachedFileOpeners o;
    return o;
}

// Extensions in capitals and the kinds they open as.
const QHash<QString, AttachedKind>& kinds()
{
    // Built once, on first use. The extensions in a row are split at single spaces, so a double
    // space would add an empty key, and files without an extension would then match that kind.
    static const QHash<QString, AttachedKind> table = [] {
        QHash<QString, AttachedKind> t;
        const struct
        {
            const char* extensions;
            AttachedKind kind;
        } rows[] = {{"DOC DOT DOCX DOTX", AttachedKind::Word},
                    {"XLS XLT XLSX XLTX", AttachedKind::Excel},
                    {"TXT", AttachedKind::Text},
                    {"PDF", AttachedKind::Pdf},
                    {"DBF", AttachedKind::Dbf},
                    {"RAR ZIP", AttachedKind::Archive},
                    {"AVI MPEG", AttachedKind::Video},
                    {"MP3", AttachedKind::Sound},
                    {"BMP JPG GIF ICO TIF", AttachedKind::Picture}};
        for (const auto& r : rows)
            for (const QString& e : QString::fromLatin1(r.extensions).split(QLatin1Char(' ')))
                t.insert(e, r.kind);
        return t;
    }();
    return table;
}

struct IconDef
{
    AttachedKind kind;
    const char* key;
    const char* label;
    QColor colour;
};

// The key joins an icon to its kind: the constructor stores the pictures under it and
// attachedIconKey finds it again. A new kind needs a row here, or its files get the "Other"
// picture.
const IconDef kIcons[] = {
    {AttachedKind::Word, "Word", "DOC", QColor(40, 90, 180)},
    {AttachedKind::Excel, "Excel", "XLS", QColor(30, 130, 60)},
    {AttachedKind::Text, "TXT", "TXT", QColor(90, 90, 90)},
    {AttachedKind::Pdf, "PDF", "PDF", QColor(190, 30, 30)},
    {AttachedKind::Dbf, "DBF", "DBF", QColor(150, 100, 20)},
    {AttachedKind::Archive, "RAR", "ZIP", QColor(110, 60, 140)},
    {AttachedKind::Video, "AVI", "AVI", QColor(20, 120, 140)},
    {AttachedKind::Sound, "MP3", "MP3", QColor(200, 110, 0)},
    {AttachedKind::Picture, "BMP", "IMG", QColor(0, 140, 110)},
    {AttachedKind::Other, "Other", "?", QColor(130, 130, 130)},
};

// A page with a folded corner and the kind's label across it.
QIcon kindPicture(const IconDef& d, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All measures scale with `size`. At 32 the margin is 4, so the page spans 4 to 28 across, and
    // the folded corner takes 8.
    const qreal m = size / 8.0;
    // The half-pixel inset keeps the one-pixel outline inside the pixmap at the top and bottom
    // edges.
    const QRectF page(m, 0.5, size - 2 * m, size - 1.0);
    const qreal fold = size / 4.0;
    QPolygonF outline;
    outline << page.topLeft() << QPointF(page.right() - fold, page.top())
            << QPointF(page.right(), page.top() + fold) << page.bottomRight() << page.bottomLeft();
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(outline);
    const QRectF band(page.left(), page.top() + size * 0.45, page.width(), size * 0.32);
    p.fillRect(band, d.colour);
    QFont f = p.font();
    f.setBold(true);
    // At size 32 the band is 10.24 high and the letters get 8 pixels. At 16 it is 5.12 high, which
    // would give 4, so the lower limit of 6 applies.
    f.setPixelSize(qMax(6, int(band.height() * 0.8)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QString::fromLatin1(d.label));
    return QIcon(pm);
}

// The data folder as a clean absolute path, the same form storedAttachedName gives a file, so that
// the two can be compared as text. Empty when no folder is set.
QString dataRoot()
{
    QString root = core::globals().pcPath;
    if (root.isEmpty()) return QString();
    return QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

// "Описание|*.ext|Другое|*.a;*.b" as a Qt dialog filter ("Описание (*.ext);;Другое (*.a *.b)").
QString dialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs and a last part without a partner is dropped. "Все файлы (*.*)|*.*"
    // gives "Все файлы (*)": the old bracket is cut off the description, and "*.*" becomes "*" so
    // that names without a dot match too.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1).trimmed();
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString description = parts.at(i).trimmed();
        const int bracket = description.indexOf(QLatin1Char('('));
        if (bracket > 0) description = description.left(bracket).trimmed();
        out << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out.isEmpty() ? QStringLiteral("* (*)") : out.join(QStringLiteral(";;"));
}

bool openInOffice(const QString& path, QString* error)
{
    if (openers().office) return openers().office(path, error);
    return office::openVisibleDocument(path, error);
}

bool openOnDesktop(const QString& path)
{
    if (openers().desktop) return openers().desktop(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

engine::Alias* filesTable()
{
    return core::session().alias(kTable);
}

} // namespace

AttachedKind attachedKindOf(const QString& path)
{
    // Only the text after the last dot counts, in capitals like the table's keys: "a.tar.zip"
    // gives ZIP. An unlisted or absent extension falls to Other.
    const QString ext = QFileInfo(path).suffix().toUpper();
    return kinds().value(ext, AttachedKind::Other);
}

QString attachedIconKey(AttachedKind kind)
{
    for (const IconDef& d : kIcons)
        if (d.kind == kind) return QString::fromLatin1(d.key);
    return QStringLiteral("Other");
}

void setAttachedFileOpeners(const AttachedFileOpeners& o)
{
    openers() = o;
}

// Makes the path that goes into the table. Inside the data folder it is relative, so such rows
// still hold when the whole folder moves; elsewhere it is the full path.
QString storedAttachedName(const QString& path)
{
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString root = dataRoot();
    if (!root.isEmpty()) {
        // The closing slash keeps a neighbour with a similar name out. With the root /data,
        // /data/docs/a.pdf becomes docs/a.pdf, while /database/a.pdf stays whole.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (full.startsWith(prefix) && full.size() > prefix.size()) return full.mid(prefix.size());
    }
    return full;
}

// The way back from storedAttachedName. With the root /data, a stored "docs\a.pdf" becomes
// /data/docs/a.pdf. An empty name stays empty, and without a data folder a relative name is
// returned as it is.
QString attachedFullPath(const QString& stored)
{
    QString s = stored.trimmed();
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (s.isEmpty()) return s;
    // The test for a colon in second place lets a drive path such as C:/x count as absolute on
    // systems where Qt would call it relative.
    if (QFileInfo(s).isAbsolute() || QDir::isAbsolutePath(s) || (s.size() > 1 && s.at(1) == QLatin1Char(':')))
        return s;
    const QString root = dataRoot();
    return root.isEmpty() ? s : QDir(root).filePath(s);
}

QString GetFiles(const QString& filter, const QString& folder)
{
    // The dialog may move the current folder, and tables are opened relative to it.
    const QString current = QDir::currentPath();
    const QString f = filter.trimmed().isEmpty() ? kAllFiles : filter;
    QString chosen;
    if (openers().dialog) {
        chosen = openers().dialog(kDialogTitle, f, folder);
    } else {
        chosen = QFileDialog::getOpenFileName(mainWindow(), kDialogTitle, folder, dialogFilter(f), nullptr,
                                              QFileDialog::ReadOnly);
    }
    // Restored before the result is made absolute, so a relative name from a replaced dialog is
    // resolved against the folder the program works in. An empty choice, as on cancel, gives an
    // empty string.
    QDir::setCurrent(current);
    return chosen.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
}

ListFile::ListFile(qint64 material, QWidget* parent) : oform(kName, parent), material_(material)
{
    setWindowTitle(kCaption);
    setModal(true);
    HelpContextID = kHelpContext;
    setProperty("HelpContextID", kHelpContext);

    list_ = new list(this);
    list_->setObjectName(QStringLiteral("lstFile"));
    list_->ShowTips = false;
    list_->opgView->hide();
    // This hook and the next one have to be set before list_->Init() at the end of the
    // constructor.
    list_->InitHook = [this] {
        ListView* v = list_->oleListView;
        list_->oleImageList1.clear();
        list_->oleImageList2.clear();
        for (const IconDef& d : kIcons) {
            // Both image lists are filled from the same table in the same order. CreateListFile
            // depends on this: it looks an index up in the large list and uses it for the small
            // one too.
            list_->oleImageList1.add(QString::fromLatin1(d.key), kindPicture(d, 32));
            list_->oleImageList2.add(QString::fromLatin1(d.key), kindPicture(d, 16));
        }
        v->Icons = &list_->oleImageList1;
        v->SmallIcons = &list_->oleImageList2;
        v->setView(0);
        // Whole file names under the icons, wrapped over up to three lines.
        v->setLabelWrap(true);
        v->iconView()->setTextElideMode(Qt::ElideNone);
        // Each cell holds the 32-pixel icon, a gap of 4 and three lines of text. With a line
        // spacing of 15 that makes 32 + 4 + 45 = 81 pixels of height.
        v->iconView()->setGridSize(QSize(120, 32 + 4 + 3 * v->fontMetrics().lineSpacing()));
        v->setMultiSelect(false);
        v->setSorted(true);
        v->setSortOrder(0);
        v->setSortKey(0);
        list_->CreateListFile();
    };
    list_->CreateListFileHook = [this] { CreateListFile(); };
    connect(list_->oleListView, &ListView::itemClicked, this, [this](int i) { pick(i); });
    // The row is picked first, because ViewFile works on IdFile and not on the item under the
    // mouse.
    connect(list_->oleListView, &ListView::itemDoubleClicked, this, [this](int i) {
        pick(i);
        ViewFile();
    });

    auto* view = new PictureButton(this);
    view->setObjectName(QStringLiteral("cmdView"));
    view->setPicture(QStringLiteral("document-open"), QStyle::SP_FileDialogContentsView);
    view->setToolTip(kTipView);
    auto* detach = new PictureButton(this);
    detach->setObjectName(QStringLiteral("cmdDelete"));
    detach->setPicture(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon);
    detach->setToolTip(kTipDetach);
    auto* attach = new PictureButton(this);
    attach->setObjectName(QStringLiteral("cmdAdd"));
    attach->setPicture(QStringLiteral("list-add"), QStyle::SP_FileDialogNewFolder);
    attach->setToolTip(kTipAttach);
    auto* exit = new cmdexit(this);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setToolTip(kTipExit);
    // Tab goes past the three commands, to the list and the exit button.
    for (PictureButton* b : {view, detach, attach})
        b->setFocusPolicy(Qt::ClickFocus);
    connect(view, &QPushButton::clicked, this, [this] { ViewFile(); });
    connect(detach, &QPushButton::clicked, this, [this] { Detach(); });
    connect(attach, &QPushButton::clicked, this, [this] { Attach(); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(view);
    buttons->addWidget(detach);
    buttons->addWidget(attach);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->addWidget(list_, 1);
    row->addLayout(buttons);
    setFixedSize(560, 380);
    // Comes last, when the hooks, the signals and the layout are in place.
    list_->Init();
}

// Reads the name by SQL and so leaves the table's current row alone. The row must be unmarked and
// belong to this material, so an outdated Id gives an empty string, as do an Id of 0, a closed
// table, a failed query and a null name. Detach and ViewFile take empty as nothing to act on.
QString ListFile::storedName(qint64 id) const
{
    engine::Alias* t = filesTable();
    if (!t || id == 0) return QString();
    const QString storage = t->container()->storageName(t->tableName());
    bool ok = false;
    const Value v = core::session().scalar(
        QStringLiteral("SELECT \"Name\" FROM %1 WHERE _deleted = 0 AND \"Id\" = ? AND \"IdProtokol\" = ?")
            .arg(storage),
        {Value::integer(id), Value::integer(material_)}, &ok);
    return ok && !v.isNull() ? v.toString() : QString();
}

void ListFile::CreateListFile()
{
    ListView* v = list_->oleListView;
    // Cleared before the table is looked up, so a closed table or a failed query leaves an empty
    // list and not an outdated one.
    v->clearItems();
    engine::Alias* t = filesTable();
    if (!t) return;
    // Pending changes are written first, because the query below reads the stored table.
    core::UpdateRecord(*t);
    const QString storage = t->container()->storageName(t->tableName());
    engine::Alias* rows = core::session().query(
        QStringLiteral("SELECT \"Id\", \"Name\" FROM %1 WHERE _deleted = 0 AND \"IdProtokol\" = ?")
            .arg(storage),
        kRowsCursor, {Value::integer(material_)});
    if (!rows) return;
    for (rows->goTop(); !rows->eof(); rows->skip()) {
        const qint64 id = rows->field(QStringLiteral("Id")).toInt();
        const QString name = rows->field(QStringLiteral("Name")).toString().trimmed();
        const QString text = QFileInfo(attachedFullPath(name)).fileName();
        // The kind comes from the name alone; the file is not opened and need not exist to be
        // listed.
        const int picture = list_->oleImageList1.indexOf(attachedIconKey(attachedKindOf(name)));
        // The key carries the row's Id behind an underscore, so row 15 becomes "_15". pick undoes
        // this, and the two must change together.
        v->addItem(QStringLiteral("_%1").arg(id), text, picture, picture);
    }
    core::session().close(kRowsCursor);
    v->Refresh();
}

// Turns "_15" back into 15 in IdFile. A key without the underscore leaves the earlier choice as it
// was.
void ListFile::pick(int index)
{
    const QString key = list_->oleListView->itemKey(index);
    if (key.startsWith(QLatin1Char('_'))) IdFile = key.mid(1).toLongLong();
}

// Checks for a double, makes a row for this material and then fills in its name. If the name
// cannot be stored the new row is taken out again, so no nameless entry remains in the list.
void ListFile::Attach()
{
    const QString path = GetFiles();
    if (path.isEmpty()) return;
    engine::Alias* t = filesTable();
    if (!t) return;
    const QString stored = storedAttachedName(path);
    // One row per file of a material: a second attach of the same file would only double it.
    const QString storage = t->container()->storageName(t->tableName());
    engine::Alias* rows = core::session().query(
        QStringLiteral("SELECT \"Id\", \"Name\" FROM %1 WHERE _deleted = 0 AND \"IdProtokol\" = ?")
            .arg(storage),
        kRowsCursor, {Value::integer(material_)});
    // Both sides are compared as full paths, so a row that holds the file's absolute path still
    // matches a new one stored relative to the data folder. The loop ends at the first match.
    bool twice = false;
    if (rows) {
        for (rows->goTop(); !rows->eof() && !twice; rows->skip())
            twice =
                attachedFullPath(rows->field(QStringLiteral("Name")).toString()) == attachedFullPath(stored);
        core::session().close(kRowsCursor);
    }
    if (twice) {
        core::ui().message(kAlreadyAttached + path, kErrorTitle, core::Icon::Exclamation);
        return;
    }
    // The setField call below writes to the row the table stands on, so nothing may move the table
    // between these two steps.
    const qint64 id = core::NewRecord(kTable, QStringLiteral("Protokol"), material_);
    if (id == 0) return;
    // The path goes in as it is, whatever characters it holds.
    if (!t->setField(QStringLiteral("Name"), Value::text(stored)) || !core::UpdateRecord(*t)) {
        // The new row is found again by its Id before deletion, so that no other row is deleted if
        // the table has moved in the meantime.
        if (t->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(id)}) && t->found()) {
            t->deleteRow();
            core::UpdateRecord(*t);
        }
        CreateListFile();
        return;
    }
    CreateListFile();
    // The new file becomes the chosen one, so View or Detach can follow without a click on it.
    IdFile = id;
}

// Takes only the table row away; no step here touches the file itself. With no valid choice it
// ends without a message, before the question is asked.
void ListFile::Detach()
{
    const QString stored = storedName(IdFile);
    if (stored.isEmpty()) return;
    if (!core::ui().question(kAskDetach1 + attachedFullPath(stored) + kAskDetach2, kQuestionTitle,
                             core::Icon::Question))
        return;
    engine::Alias* t = filesTable();
    if (!t) return;
    // storedName did not position the table, so the row has to be located before deleteRow, which
    // acts on the current one.
    if (t->locate(QStringLiteral("\"Id\" = ?"), {Value::integer(IdFile)}) && t->found()) {
        // The choice is dropped only when the row was deleted and the change written; after a
        // failure IdFile still names it.
        if (t->deleteRow() && core::UpdateRecord(*t)) IdFile = 0;
    }
    CreateListFile();
}

void ListFile::ViewFile()
{
    const QString stored = storedName(IdFile);
    if (stored.isEmpty()) return;
    const QString path = attachedFullPath(stored);
    // A folder under that name is refused as well, because isFile accepts files alone.
    if (!QFileInfo(path).isFile()) {
        core::ui().message(kMissing1 + path + kMissing2, kErrorTitle, core::Icon::Stop);
        return;
    }
    const QString caption = QFileInfo(path).fileName();
    switch (attachedKindOf(path)) {
    case AttachedKind::Word:
    case AttachedKind::Excel: {
        QString error;
        if (!openInOffice(path, &error))
            core::ui().message(kNotOpened + path +
                                   (error.isEmpty() ? QString() : QStringLiteral("\n") + error),
                               kErrorTitle, core::Icon::Stop);
        return;
    }
    case AttachedKind::Text:
    case AttachedKind::Pdf:
        if (!openOnDesktop(path)) core::ui().message(kNotOpened + path, kErrorTitle, core::Icon::Stop);
        return;
    // The table is opened once as a trial, so a damaged or foreign file gives a message with the
    // reader's own error text and no empty window. The trial is closed before the viewer gets the
    // path.
    case AttachedKind::Dbf: {
        engine::dbf::DbfTable probe;
        if (!probe.open(path, true)) {
            core::ui().message(kNotTable + path + QStringLiteral("\n") + probe.errorString(), kErrorTitle,
                               core::Icon::Stop);
            return;
        }
        probe.close();
        openForm(QStringLiteral("View_Dbf"), {path, caption});
        return;
    }
    case AttachedKind::Archive:
        return;
    case AttachedKind::Video:
    case AttachedKind::Sound:
        openForm(QStringLiteral("View_Video"), {path, caption});
        return;
    case AttachedKind::Picture:
        openForm(QStringLiteral("View_Foto"), {path, caption});
        return;
    // The one case that leaves the switch; it goes on to the message about an unknown kind below.
    case AttachedKind::Other:
        break;
    }
    core::ui().message(kUnknownKind, kErrorTitle, core::Icon::Stop);
    core::ui().beep();
}

QVariant openListFile(const FormArgs& args)
{
    // A missing argument reads as 0, and then the current row of Protokol supplies the Id. If that
    // table is closed or at its end, no window opens and the result is an empty QVariant.
    qint64 material = args.value(0).toLongLong();
    if (material == 0) {
        // The material the editor stands on.
        if (engine::Alias* p = core::session().alias(QStringLiteral("Protokol")))
            if (!p->eof()) material = p->field(QStringLiteral("Id")).toInt();
    }
    if (material == 0) return {};
    // The window is a local object, so it lasts for the modal run and is destroyed when this
    // function returns.
    ListFile w(material, mainWindow());
    return w.ShowModal();
}

// The three View names must match those ViewFile passes to openForm, and this has to run before
// the first file is viewed.
void registerFileForms()
{
    registerForm(QStringLiteral("ListFile"), ListFile::kName, openListFile);
    registerForm(QStringLiteral("View_Dbf"), View_Dbf::kName, openViewDbf);
    registerForm(QStringLiteral("View_Video"), View_Video::kName, openViewVideo);
    registerForm(QStringLiteral("View_Foto"), View_Foto::kName, openViewFoto);
}

} // namespace ui
