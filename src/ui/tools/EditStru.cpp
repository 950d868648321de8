/*
 * Edits a table's structure image: its rows are read into image_, copied to a session cursor that
 * the grid and the bound boxes change, and written back to the file. OpenImage takes a lock, reads
 * the image and lets rebuild() make the cursor; snapshot() brings the cursor's rows back, and
 * Save() writes them when they differ from those last saved. Adding or moving rows and adding
 * columns follow one order: snapshot, change image_, rebuild, Save. release() ends the edit by
 * writing, closing the cursor and giving up the lock.
 */
#include "ui/tools/EditStru.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/tools/ToolSettings.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "office/Office.h"
#include "ui/controls/chk.h"
#include "ui/controls/cmdword.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ui {

namespace {

using engine::dbf::DbfField;

// Unknown type letters and binary types become Memo, so that such a column can still be held as
// text. Width and decimals are handed on only for character, varchar, numeric and float: a numeric
// field of 5 and 2 keeps both, a date of width 8 is made with 0 and 0.
engine::Field toField(const DbfField& f)
{
    engine::FieldType t = engine::FieldType::Memo;
    if (!engine::fieldTypeFromLetter(QChar::fromLatin1(f.type), &t) || engine::isBinaryType(t))
        t = engine::FieldType::Memo;
    const bool sized = t == engine::FieldType::Character || t == engine::FieldType::Varchar ||
                       t == engine::FieldType::Numeric || t == engine::FieldType::Float;
    engine::Field field = engine::Field::make(f.name, t, sized ? f.width : 0, sized ? f.decimals : 0);
    field.nullable = true; // an image row may hold a null the codec read
    return field;
}

// Converts by the cursor's field type, which toField() may have changed to Memo, and so differs
// from toVariant(), which goes by the letter in the file. An invalid variant stands for null in
// both directions.
engine::Value toValue(const QVariant& v, engine::FieldType t)
{
    if (!v.isValid()) return engine::Value::null();
    switch (t) {
    case engine::FieldType::Numeric:
    case engine::FieldType::Float:
    case engine::FieldType::Double:
    case engine::FieldType::Currency: return engine::Value::number(v.toDouble());
    case engine::FieldType::Integer: return engine::Value::integer(v.toLongLong());
    case engine::FieldType::Logical: return engine::Value::logical(v.toBool());
    case engine::FieldType::Date: return engine::Value::date(v.toDate());
    case engine::FieldType::DateTime: return engine::Value::dateTime(v.toDateTime());
    default: return engine::Value::text(v.toString());
    }
}

// The way back for snapshot(): its results are what Save() compares with the rows as read and what
// is then written to the file.
QVariant toVariant(const engine::Value& v, const DbfField& f)
{
    if (v.isNull()) return {};
    switch (f.type) {
    case 'N':
    case 'F':
    case 'B':
    case 'Y': return v.toDouble();
    // An integer field of a DBF file has four bytes, so an int covers its whole range.
    case 'I': return int(v.toInt());
    case 'L': return v.toBool();
    case 'D': return v.toDate();
    case 'T': return v.toDateTime();
    default: return v.toString();
    }
}

// The image's columns the grid shows, with their headers and widths.
struct GridColumnSpec
{
    const char* column;
    const char* header;
    int width;
};
// The order here is the order of the grid's columns. rebuild() puts the alias and a dot before
// each column name, and decodes the headers as UTF-8 because they hold Cyrillic text.
const GridColumnSpec kGridColumns[] = {{"FIELD_NAME", "Имя поля", 252}, {"FIELD_TYPE", "Тип", 53},
                                       {"FIELD_LEN", "Длина", 53},      {"FIELD_DEC", "Dec", 53},
                                       {"CAPTION", "Caption", 212},     {"HB_FIELD", "HB", 25},
                                       {"HB_WIDTH", "Ширина HB", 70}};

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    return l;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// True when two images hold the same columns and rows (their files may differ in the header's date).
bool sameImage(const QString& a, const QString& b)
{
    core::tools::TableImage ia, ib;
    // An image that cannot be read counts as different, so useMaster() goes on to its question
    // instead of taking the two for equal.
    if (!core::tools::readImage(a, &ia, nullptr) || !core::tools::readImage(b, &ib, nullptr)) return false;
    if (ia.fields.size() != ib.fields.size() || ia.rows != ib.rows || ia.deleted != ib.deleted) return false;
    // Equal rows are not enough: two images may hold the same values under other names, types or
    // widths.
    for (int i = 0; i < ia.fields.size(); ++i) {
        const DbfField &fa = ia.fields.at(i), &fb = ib.fields.at(i);
        if (fa.name != fb.name || fa.type != fb.type || fa.width != fb.width || fa.decimals != fb.decimals) return false;
    }
    return true;
}

QString memoOf(const QString& dbf)
{
    // completeBaseName() cuts off only the last suffix, so "a.b.dbf" leads to "a.b.fpt".
    const QFileInfo fi(dbf);
    return core::resolveCase(fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".fpt")));
}

// Copies a file over another through a file beside the target, so a failed copy leaves the old.
bool copyOver(const QString& from, const QString& to, QString* error)
{
    // The temporary file stands in the target's own folder because rename() cannot move a file to
    // another file system.
    const QString temp = QFileInfo(to).absoluteDir().filePath(QStringLiteral(".~copy-") + QFileInfo(to).fileName());
    // QFile::copy refuses a name that exists, so a remnant of an interrupted copy would block
    // later ones.
    QFile::remove(temp);
    QFile src(from);
    if (!src.copy(temp)) {
        *error = src.errorString();
        return false;
    }
    // rename() replaces the target in one step: a reader finds either the old file or the whole
    // new one. QFile::rename would refuse an existing target.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(temp);
        *error = QStringLiteral("не удалось заменить ") + to;
        return false;
    }
    return true;
}

} // namespace

// Builds the controls once, with no image open. The grid is not among them: OpenImage makes it
// through buildGrid() and release() deletes it, so grdFields may be null at other times.
EditStru::EditStru(QWidget* parent) : QWidget(parent)
{
    setObjectName(kName);
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    folderName_ = core::globals().pcBriefName;

    txtDataBase = new read_textbox(this, QStringLiteral("txtDataBase"));
    txtDataBase->setValue(engine::Value::text(folderName_));
    txtDataBase->setRightClickEnabled(false);
    // The space switches between the shared database and the program's own; it types no blank.
    txtDataBase->KeyPressHook = [this](int key, int) {
        if (key != ' ') return false;
        // Any text other than kPublic turns into kPublic at the first space; the next space brings
        // the folder's name, not what was typed before.
        const bool isPublic = txtDataBase->text().trimmed().compare(kPublic, Qt::CaseInsensitive) == 0;
        txtDataBase->setValue(engine::Value::text(isPublic ? folderName_ : kPublic));
        return true;
    };
    txtTable = new read_textbox(this, QStringLiteral("txtTable"));
    txtTable->setRightClickEnabled(false);

    cmdOpen = button(QStringLiteral("cmdOpen"), QStringLiteral("Открыть таблицу"), this);
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("Закрыть таблицу"), this);
    cmdAppend = button(QStringLiteral("cmdAppend"), QStringLiteral("Добавить в конец"), this);
    cmdInsert = button(QStringLiteral("cmdInsert"), QStringLiteral("Добавить перед"), this);
    cmdChkTable = button(QStringLiteral("cmdChkTable"), QStringLiteral("chkTable"), this);
    cmdEditForm = button(QStringLiteral("cmdEditForm"), QStringLiteral("EditForm"), this);
    cmdExcel = new cmdexcel(this, QStringLiteral("cmdexcel"));
    cmdExcel->setText(QStringLiteral("Печать"));
    cmdExcel->PrintHook = [this] { printStructure(); };
    connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenImage(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { CloseImage(); });
    connect(cmdAppend, &QPushButton::clicked, this, [this] { AppendRow(); });
    connect(cmdInsert, &QPushButton::clicked, this, [this] { InsertRow(); });
    connect(cmdChkTable, &QPushButton::clicked, this, [this] { AddColumn(QStringLiteral("chkTable")); });
    connect(cmdEditForm, &QPushButton::clicked, this, [this] { AddColumn(QStringLiteral("EditForm")); });

    edtCaption = new read_editbox(this, QStringLiteral("edtCaption"));
    edtCaption->setTabChangesFocus(true);
    // Three text lines and 12 pixels more: with a line spacing of 16 the box is 60 high.
    edtCaption->setFixedHeight(edtCaption->fontMetrics().lineSpacing() * 3 + 12);
    // The filter sees the box lose the focus and saves then; without it a typed caption would wait
    // for the next step that writes.
    edtCaption->installEventFilter(this);

    pgfPages = new QTabWidget(this);
    pgfPages->setObjectName(QStringLiteral("pgfPages"));
    pageFields_ = new QWidget(pgfPages);
    pageFields_->setObjectName(QStringLiteral("pagFields"));
    auto* fieldsLayout = new QVBoxLayout(pageFields_);
    fieldsLayout->setContentsMargins(10, 10, 10, 10);
    pageProps_ = new QWidget(pgfPages);
    pageProps_->setObjectName(QStringLiteral("pagProperties"));
    pgfPages->addTab(pageFields_, QStringLiteral("Список полей"));
    pgfPages->addTab(pageProps_, QStringLiteral("Свойства таблицы"));
    // Stays disabled until OpenImage has a cursor to show.
    pgfPages->setEnabled(false);

    edtAlias = new read_editbox(pageProps_, QStringLiteral("edtAlias"));
    edtComment = new read_editbox(pageProps_, QStringLiteral("edtComment"));
    edtIndex = new read_editbox(pageProps_, QStringLiteral("edtIndex"));
    txtHbOrder = new read_textbox(pageProps_, QStringLiteral("txtHbOrder"));
    txtHbHelp = new read_textbox(pageProps_, QStringLiteral("txtHbHelp"));
    txtHbReport = new read_textbox(pageProps_, QStringLiteral("txtHbReport"));
    chkHbUpdate = new chk(pageProps_, QStringLiteral("chkHbUpdate"), QStringLiteral("Не обновлять справочник"));
    txtDoublField = new read_textbox(pageProps_, QStringLiteral("txtDoublField"));
    txtChkTable = new read_textbox(pageProps_, QStringLiteral("txtChkTable"));
    txtEditForm = new read_textbox(pageProps_, QStringLiteral("txtEditForm"));
    for (read_editbox* e : {edtAlias, edtComment, edtIndex}) {
        e->setTabChangesFocus(true);
        e->setMinimumHeight(e->fontMetrics().lineSpacing() * 3 + 12);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edtAlias, edtComment, edtIndex, txtHbOrder, txtHbHelp, txtHbReport,
                                                      chkHbUpdate, txtDoublField, txtChkTable, txtEditForm})
        w->installEventFilter(this);
    auto* props = new QGridLayout(pageProps_);
    props->setContentsMargins(10, 10, 10, 10);
    // Each label uses row r as it stands and the box after it moves r on, so the two share a row;
    // a box without a label, such as chkHbUpdate, advances it as well.
    int r = 0;
    props->addWidget(label(QStringLiteral("Alias"), pageProps_), r, 0, Qt::AlignTop);
    props->addWidget(edtAlias, r++, 1);
    props->addWidget(label(QStringLiteral("Комментарий"), pageProps_), r, 0, Qt::AlignTop);
    props->addWidget(edtComment, r++, 1);
    props->addWidget(label(QStringLiteral("Индексы"), pageProps_), r, 0, Qt::AlignTop);
    props->addWidget(edtIndex, r++, 1);
    props->addWidget(label(QStringLiteral("Индекс в справочнике"), pageProps_), r, 0);
    props->addWidget(txtHbOrder, r++, 1);
    props->addWidget(label(QStringLiteral("Help"), pageProps_), r, 0);
    props->addWidget(txtHbHelp, r++, 1);
    props->addWidget(label(QStringLiteral("Report"), pageProps_), r, 0);
    props->addWidget(txtHbReport, r++, 1);
    props->addWidget(chkHbUpdate, r++, 1);
    props->addWidget(label(QStringLiteral("Двойной контроль в справочнике"), pageProps_), r, 0);
    props->addWidget(txtDoublField, r++, 1);
    props->addWidget(label(QStringLiteral("Связанные таблицы"), pageProps_), r, 0);
    props->addWidget(txtChkTable, r++, 1);
    props->addWidget(label(QStringLiteral("Edit Form"), pageProps_), r, 0);
    props->addWidget(txtEditForm, r++, 1);
    props->setColumnStretch(1, 1);
    props->setRowStretch(2, 1);

    // The properties page shows the first row; the grid goes back to its row afterwards.
    connect(pgfPages, &QTabWidget::currentChanged, this, [this](int index) {
        engine::Alias* a = alias_.isEmpty() ? nullptr : core::session().alias(alias_);
        // release() has cleared alias_ by the time it switches back to the first page, so that
        // switch ends here and touches no closed cursor.
        if (!a) return;
        if (index == 1) {
            // Must come before goTop(): the box writes to the current record, and after the move
            // the caption would land in the first row.
            edtCaption->writeBack();
            // Record numbers start at 1, so 0 can mean that there is no row to return to.
            remembered_ = a->eof() ? 0 : a->recNo();
            a->goTop();
        } else {
            // The settings are written while the cursor still stands on the first row, before go()
            // leaves it.
            for (BoundControl* c : propertyControls()) c->writeBack();
            Save();
            if (remembered_ > 0 && remembered_ <= a->recCount()) a->go(remembered_);
            if (grdFields) grdFields->syncToAlias();
        }
        refreshControls();
    });

    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("База данных"), this), 0, 0);
    top->addWidget(txtDataBase, 0, 1);
    top->addWidget(label(QStringLiteral("Таблица"), this), 0, 2);
    top->addWidget(txtTable, 0, 3);
    top->addWidget(cmdOpen, 0, 4);
    top->addWidget(cmdClose, 0, 5);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAppend, cmdInsert, cmdChkTable, cmdEditForm, static_cast<QPushButton*>(cmdExcel)})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    main->addWidget(edtCaption);
    main->addWidget(pgfPages, 1);
    setTabOrder(txtDataBase, txtTable);
    setTabOrder(txtTable, cmdOpen);
    setTabOrder(cmdOpen, cmdClose);
    setTabOrder(cmdClose, cmdAppend);
    resize(820, 600);
    // With no image open this disables the bound boxes and shows them empty.
    bindControls();
}

EditStru::~EditStru()
{
    // Reached with an image when the window is destroyed without a close event: the edits are
    // written, but the closing steps of release(true) are left out.
    if (isOpen()) release(false);
}

void EditStru::setUpGlobals()
{
    core::Globals& g = core::globals();
    const QString dev = core::tools::setting(core::tools::kDevelopmentFolderKey, core::tools::kDefaultDevelopmentFolder);
    // The development folder is looked for under the current directory. From "/work/Proj" with the
    // setting "Dev", pcPath becomes "/work/Proj/Dev/" if that folder exists and is empty
    // otherwise, while pcBriefName is "Proj" in either case.
    const QString sub = dev.trimmed().isEmpty() ? QString() : core::resolveCase(QDir::current().filePath(dev.trimmed()));
    g.pcPath = !sub.isEmpty() && QFileInfo(sub).isDir() ? sub + QLatin1Char('/') : QString();
    g.pcBriefName = QDir::current().dirName();
    g.pnDostup = 0;
    g.plOpenOffice = false;
}

// True means that opening may go on, also when no master is set, it has no such table, the images
// agree or the user declines. False comes only from a copy that failed, after its message.
bool EditStru::useMaster(const QString& path, const QString& table)
{
    const QString master = core::tools::setting(core::tools::kPublicMasterKey).trimmed();
    if (master.isEmpty()) return true;
    const QString from = core::resolveCase(QDir(master).filePath(table + QStringLiteral(".dbf")));
    if (!QFileInfo(from).isFile()) return true;
    const QString fromMemo = memoOf(from);
    const bool exists = QFileInfo(path).isFile();
    if (exists && sameImage(from, path)) return true;
    // The shared database's image is replaced by the master copy only when the developer says so.
    if (exists && !core::ui().question(kMaster.arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(master)),
                                       kTitle, core::Icon::Question, true))
        return true;
    // The folder may not exist yet when the table is new to the shared database, and the copy
    // needs it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    const QString memo = QFileInfo(path).absoluteDir().filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".fpt"));
    // The memo file goes first, and its failure skips the table, so the old .dbf is not replaced.
    // A master without a memo file has only its table copied. An existing target memo is looked up
    // by memoOf() so that its present spelling is reused.
    if ((QFileInfo(fromMemo).isFile() && !copyOver(fromMemo, exists ? memoOf(path) : memo, &error)) ||
        !copyOver(from, path, &error)) {
        core::ui().message(kMasterFailed.arg(QDir::toNativeSeparators(path), error), kTitle, core::Icon::Stop);
        return false;
    }
    return true;
}

bool EditStru::OpenImage()
{
    // Another image, or this one again: what was typed is kept, without the closing steps.
    if (isOpen()) release(false);
    const QString db = txtDataBase->text().trimmed();
    const QString table = txtTable->text().trimmed();
    if (db.isEmpty() || table.isEmpty()) {
        core::ui().beep();
        return false;
    }
    QString root = core::globals().pcPath;
    // An empty pcPath stands for the current directory; the slash is added because imageFile() is
    // given a root that ends with one in the other case too.
    if (root.isEmpty()) root = QDir::currentPath() + QLatin1Char('/');
    const QString path = core::tools::imageFile(root, db, table);
    const QString shown = QDir::toNativeSeparators(path);
    // Runs before the existence test, because a table missing from the shared database may be
    // brought in from the master here.
    if (db.compare(kPublic, Qt::CaseInsensitive) == 0 && !useMaster(path, table)) return false;
    if (!QFileInfo::exists(path)) {
        if (!core::ui().question(kNotFound.arg(shown), kTitle, core::Icon::Question)) return false;
        QString error;
        if (!core::tools::createImage(path, table, &error)) {
            core::ui().message(kNotCreated.arg(shown, error), kTitle, core::Icon::Stop);
            return false;
        }
    }
    // Held for this window alone while it is edited; a second editor is refused.
    const QFileInfo fi(path);
    // For a table file "orders.dbf" the lock is ".~orders.lock" in the same folder. release()
    // builds the name again in the same way, so the two must change together.
    const QString lockPath = fi.absoluteDir().filePath(QStringLiteral(".~") + fi.completeBaseName() + QStringLiteral(".lock"));
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // LOCK_NB gives an answer at once instead of waiting for the other editor. The lock belongs to
    // the open descriptor, so the system drops it if the program dies, and a leftover file alone
    // blocks nobody. O_CLOEXEC keeps started programs from inheriting it.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0) ::close(fd);
        core::ui().message(kBusy.arg(shown), kTitle, core::Icon::Exclamation);
        return false;
    }
    core::tools::TableImage image;
    QString error;
    if (!core::tools::readImage(path, &image, &error)) {
        ::close(fd);
        core::ui().message(kBroken.arg(shown, error), kTitle, core::Icon::Stop);
        return false;
    }
    // From here on release() owns the descriptor; the failures above close it themselves.
    lock_ = fd;
    image_ = image;
    // These copies are what Save() compares with, so an image that was opened and left unchanged
    // is not written by it.
    savedRows_ = image_.rows;
    savedDeleted_ = image_.deleted;
    // A table already open under its own name keeps its alias: with "orders" in use the cursor is
    // called "EditStru_orders".
    alias_ = core::session().alias(table) ? QStringLiteral("EditStru_") + table : table;
    // The grid has to exist before rebuild(), which gives it the cursor and its columns.
    buildGrid();
    if (!rebuild(0)) {
        release(false);
        return false;
    }
    pgfPages->setEnabled(true);
    pgfPages->setCurrentIndex(0);
    return true;
}

void EditStru::buildGrid()
{
    // A new grid is made for each opening. Deleting the old one also ends the connection from its
    // model.
    delete grdFields;
    grdFields = new ogrid(pageFields_, QStringLiteral("grdFields"));
    grdFields->NameCommandButton.clear();
    grdFields->installEventFilter(this);
    pageFields_->layout()->addWidget(grdFields);
    // The caption box is written to the row being left and read again from the row arrived at;
    // without the first step a caption just typed would be lost or stay with the wrong row.
    grdFields->BeforeRowCol = [this](int) { edtCaption->writeBack(); };
    grdFields->AfterRowCol = [this](int) { edtCaption->Refresh(); };
    // The rows are written as they are typed; the grid reads the changed row again.
    connect(grdFields->aliasModel(), &QAbstractItemModel::dataChanged, this, [this] {
        if (rereading_) return; // the grid's own re-read, not an edit
        // At once, while no other editor is open on the grid, so none is given the old value back.
        rereading_ = true;
        grdFields->aliasModel()->invalidateRows();
        rereading_ = false;
        Save();
    });
}

// Makes the cursor anew from image_, so whatever is only in the old cursor is lost: callers take a
// snapshot() first. `row` counts from 0 and is the row to stand on afterwards.
bool EditStru::rebuild(int row)
{
    engine::Session& s = core::session();
    // The old cursor goes first, because the new one takes the same alias.
    if (s.alias(alias_)) s.close(alias_);
    engine::Schema schema;
    for (const DbfField& f : image_.fields) schema.append(toField(f));
    engine::Alias* a = s.createCursor(alias_, schema);
    if (!a) {
        core::ui().message(kBroken.arg(QDir::toNativeSeparators(image_.path), s.lastError()), kTitle, core::Icon::Stop);
        return false;
    }
    QVector<QVector<engine::Value>> rows;
    for (const engine::dbf::DbfRow& r : image_.rows) {
        QVector<engine::Value> values;
        for (int c = 0; c < schema.size(); ++c) {
            engine::Value fit;
            // A value that does not fit its column becomes the empty value of that type, so one
            // odd cell does not keep the whole image from opening.
            if (!schema.at(c).coerce(toValue(r.value(c), schema.at(c).type), &fit)) fit = engine::Value::emptyOf(schema.at(c).type);
            values << fit;
        }
        rows << values;
    }
    if (!rows.isEmpty() && !a->appendRows(rows)) {
        core::ui().message(kBroken.arg(QDir::toNativeSeparators(image_.path), a->lastError()), kTitle, core::Icon::Stop);
        return false;
    }
    // The marks are set after all rows are in, since deleteRow() works on the current record.
    // Index 0 of the image is record 1 of the cursor.
    for (int i = 0; i < image_.deleted.size(); ++i)
        if (image_.deleted.at(i) && a->go(i + 1)) a->deleteRow();
    // A row outside the image, such as the -1 of currentRow(), leads to the first record.
    if (row >= 0 && row < image_.rows.size()) a->go(row + 1);
    else a->goTop();
    if (grdFields) {
        // The columns belong to the cursor that was closed, so they are dropped and added again
        // from kGridColumns each time.
        grdFields->clearDesignedColumns();
        grdFields->setRecordSource(alias_);
        for (const GridColumnSpec& c : kGridColumns)
            grdFields->addColumn(alias_ + QLatin1Char('.') + QString::fromLatin1(c.column), QString::fromUtf8(c.header), c.width);
        grdFields->HeaderProp();
        // The headers of this grid are smaller than the lists' and centred.
        grdFields->horizontalHeader()->setStyleSheet(grdFields->horizontalHeader()->styleSheet().replace(
            QStringLiteral("font-size: 10pt"), QStringLiteral("font-size: 9pt")));
        grdFields->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        grdFields->Refresh();
        grdFields->show();
    }
    // Comes last: the boxes are bound by alias and column, and a column added by AddColumn() gets
    // its box enabled here.
    bindControls();
    return true;
}

// Binds each box to its column of the open image. An image without the column, say CHKTABLE,
// leaves the box with an empty source and disabled; the same happens to all of them while no image
// is open.
void EditStru::bindControls()
{
    struct Bound
    {
        QWidget* control;
        const char* column;
    };
    const Bound bound[] = {{edtCaption, "CAPTION"},      {edtAlias, "TABLE_NAME"},   {edtComment, "TABLE_CMT"},
                           {edtIndex, "INDEX"},          {txtHbOrder, "HB_ORDER"},   {txtHbHelp, "HB_HELP"},
                           {txtHbReport, "HB_REPORT"},   {chkHbUpdate, "HB_UPDATE"}, {txtDoublField, "DOUBLFIELD"},
                           {txtChkTable, "CHKTABLE"},    {txtEditForm, "EDITFORM"}};
    for (const Bound& b : bound) {
        const QString column = QString::fromLatin1(b.column);
        const bool has = isOpen() && image_.column(column) >= 0;
        const QString source = has ? alias_ + QLatin1Char('.') + column : QString();
        // setControlSource is called through the concrete classes, so a control of a fourth kind
        // in the table needs its own branch here.
        if (auto* t = qobject_cast<read_textbox*>(b.control)) t->setControlSource(source);
        else if (auto* e = qobject_cast<read_editbox*>(b.control)) e->setControlSource(source);
        else if (auto* c = qobject_cast<chk*>(b.control)) c->setControlSource(source);
        b.control->setEnabled(has);
    }
    refreshControls();
}

void EditStru::refreshControls()
{
    for (BoundControl* c : std::initializer_list<BoundControl*>{edtCaption, edtAlias, edtComment, edtIndex, txtHbOrder, txtHbHelp,
                                                                txtHbReport, chkHbUpdate, txtDoublField, txtChkTable, txtEditForm}) {
        // BoundControl is not itself a widget, so the cast crosses over to the control's QWidget
        // side. Disabled boxes are those that bindControls() left without a source.
        if (auto* w = dynamic_cast<QWidget*>(c); w && !w->isEnabled()) {
            // Emptied as a value shown, not as one typed: nothing is written back from it.
            if (auto* t = qobject_cast<read_textbox*>(w)) t->setValue(engine::Value::text(QString()));
            else if (auto* e = qobject_cast<read_editbox*>(w)) e->setValue(QString());
            else if (auto* k = qobject_cast<chk*>(w)) k->setValue(false);
            continue;
        }
        c->Refresh();
    }
}

// edtCaption is missing on purpose of use: it follows the current row, while these boxes hold the
// settings of the first row.
QVector<BoundControl*> EditStru::propertyControls() const
{
    return {edtAlias, edtComment, edtIndex, txtHbOrder, txtHbHelp, txtHbReport, chkHbUpdate, txtDoublField, txtChkTable, txtEditForm};
}

// Called by release() before its snapshot, so that text still standing in a box reaches the cursor
// and then the file.
void EditStru::writeBackShown()
{
    edtCaption->writeBack();
    // The table settings are bound to the first row only while their page shows it.
    if (pgfPages->currentIndex() == 1)
        for (BoundControl* c : propertyControls()) c->writeBack();
}

// Fills image_.rows and image_.deleted from the cursor. The query goes past the alias, so its
// current record does not move and the boxes keep their row. False means no cursor or a failed
// query.
bool EditStru::snapshot()
{
    engine::Alias* a = alias_.isEmpty() ? nullptr : core::session().alias(alias_);
    if (!a) return false;
    // Read from the stored rows themselves, in record order, marks included.
    QStringList columns{QStringLiteral("\"_deleted\"")};
    for (const engine::Field& f : a->schema().fields()) columns << QLatin1Char('"') + f.name + QLatin1Char('"');
    // The storage has its own table name, and the quoted columns keep field names from being read
    // as SQL words. Ordering by rowid gives back the order in which rebuild() appended the rows.
    engine::sql::Statement st(core::session().db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                        .arg(columns.join(QStringLiteral(", ")),
                                                             a->container()->storageName(a->tableName())));
    if (!st.ok()) return false;
    // Cleared only once the statement is ready, so a query that cannot be prepared leaves the
    // image as it was.
    image_.rows.clear();
    image_.deleted.clear();
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        engine::dbf::DbfRow row;
        // Result column 0 is the deletion mark, so field c stands in column c + 1.
        for (int c = 0; c < image_.fields.size() && c < a->schema().size(); ++c)
            row << toVariant(st.column(c + 1, a->schema().at(c)), image_.fields.at(c));
        image_.rows << row;
        image_.deleted << (st.columnInt(0) != 0);
    }
    // A read that breaks off gives false, and Save() and release() then write nothing from the
    // partial rows.
    if (rc != SQLITE_DONE) return false;
    // The alias is kept without blanks around it.
    if (!image_.rows.isEmpty())
        image_.setValue(0, QStringLiteral("TABLE_NAME"), image_.value(0, QStringLiteral("TABLE_NAME")).toString().trimmed());
    return true;
}

// The row's index in image_, counted from 0: record 1 gives 0. It is -1 without a cursor and when
// the cursor stands before the first or after the last row.
int EditStru::currentRow() const
{
    engine::Alias* a = alias_.isEmpty() ? nullptr : core::session().alias(alias_);
    if (!a || a->eof() || a->bof()) return -1;
    return int(a->recNo()) - 1;
}

bool EditStru::Save()
{
    // Having no image open counts as success, because there is nothing to save; an open image that
    // could not be read back counts as failure.
    if (!isOpen() || !snapshot()) return !isOpen();
    // Focus changes call this often, so the file is written only when a value or a deletion mark
    // differs from the last save.
    if (image_.rows == savedRows_ && image_.deleted == savedDeleted_) return true;
    QString error;
    if (!core::tools::writeImage(image_, false, &error)) {
        core::ui().message(kNotSaved.arg(QDir::toNativeSeparators(image_.path), error), kTitle, core::Icon::Stop);
        return false;
    }
    // Updated only after a successful write, so a failed save is tried again at the next call.
    savedRows_ = image_.rows;
    savedDeleted_ = image_.deleted;
    return true;
}

void EditStru::AppendRow()
{
    // The snapshot takes over what was edited in the cursor; without it rebuild() would bring back
    // the older rows.
    if (!isOpen() || !snapshot()) return;
    image_.insertBlank(int(image_.rows.size()), QStringLiteral("I"));
    // With 7 rows before, the blank one goes in at index 7 and the size is then 8, so rebuild() is
    // given 7 and stands on the new row.
    if (rebuild(int(image_.rows.size()) - 1)) Save();
    if (grdFields) grdFields->setFocus();
}

void EditStru::InsertRow()
{
    if (!isOpen()) return;
    // Without a current row the new one goes to the front.
    const int at = qMax(0, currentRow());
    if (!snapshot()) return;
    image_.insertBlank(at, QStringLiteral("I"));
    // The table-level values stay in the first row when a row goes in before it.
    if (at == 0) image_.moveTableValues(1, 0);
    if (rebuild(at)) Save();
    if (grdFields) grdFields->setFocus();
}

bool EditStru::AddColumn(const QString& name)
{
    if (!isOpen()) return false;
    // Taken before the rebuild, which closes the cursor and with it the position.
    const int at = currentRow();
    if (!snapshot() || !core::tools::addImageColumn(&image_, name, 50)) return false;
    savedRows_.clear(); // the columns changed: the image is written whatever the rows
    // Rebuilding comes first because Save() reads the rows from the cursor, which must already
    // have the new column.
    return rebuild(at) && Save();
}

// Sets or lifts the mark only: the row stays in the image and the grid, and printStructure()
// leaves it out. Save() notices the change by comparing savedDeleted_.
void EditStru::ToggleDeleted()
{
    engine::Alias* a = alias_.isEmpty() ? nullptr : core::session().alias(alias_);
    if (!a || a->eof()) return;
    if (a->isDeleted()) a->recall();
    else a->deleteRow();
    if (grdFields) grdFields->Refresh();
    Save();
}

void EditStru::MoveRow(int step)
{
    if (!isOpen()) return;
    const int at = currentRow();
    if (at < 0 || !snapshot()) return;
    const int to = at + step;
    // The first row does not move up and the last does not move down: from index 0 a step of -1
    // gives -1 and nothing is changed.
    if (to < 0 || to >= image_.rows.size()) return;
    image_.swapFieldRows(at, to);
    // The cursor is put on the row's new place, so repeated key presses carry the same row
    // further.
    if (rebuild(to)) Save();
}

void EditStru::printStructure()
{
    // Takes in the edits first, so the sheet shows the cursor's present rows and not those last
    // saved.
    snapshot();
    const QString table = txtTable->text().trimmed();
    office::ExcelValue({}, QStringLiteral("A1"), kPrintTitle + table);
    office::ExcelValue({}, QStringLiteral("A2"),
                       image_.rows.isEmpty() ? QString() : image_.value(0, QStringLiteral("TABLE_CMT")).toString().trimmed());
    const char* heads[] = {"Name", "Type", "Len", "Dec", "Caption"};
    const char* cols[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; ++i)
        office::ExcelValue({}, QString::fromLatin1(cols[i]) + QStringLiteral("3"), QString::fromLatin1(heads[i]));
    core::Globals& g = core::globals();
    // Row 3 holds the headings. The name cell passes 1 and the other four pass 0, and the counter
    // is used below as the last row of the selection, so the cell in A has to stay the first one
    // written for a row.
    g.pnExcelStr = 3;
    for (int r = 0; r < image_.rows.size(); ++r) {
        // value() gives false for an index beyond the list, so a row without a mark is printed.
        if (image_.deleted.value(r)) continue;
        office::ExcelValue(1, QStringLiteral("A"), image_.value(r, QStringLiteral("FIELD_NAME")).toString().trimmed());
        office::ExcelValue(0, QStringLiteral("B"), image_.value(r, QStringLiteral("FIELD_TYPE")).toString());
        office::ExcelValue(0, QStringLiteral("C"), image_.value(r, QStringLiteral("FIELD_LEN")));
        office::ExcelValue(0, QStringLiteral("D"), image_.value(r, QStringLiteral("FIELD_DEC")));
        office::ExcelValue(0, QStringLiteral("E"), image_.value(r, QStringLiteral("CAPTION")).toString().trimmed());
    }
    office::ExcelSelect(QStringLiteral("A3"), QStringLiteral("E") + QString::number(qint64(g.pnExcelStr)));
    office::ExcelBorders(QStringLiteral("111"));
}

void EditStru::CloseImage()
{
    // The closing steps belong to a real end of the edit: this button and the window's close event
    // ask for them, changing to another image does not.
    if (isOpen()) release(true);
}

// Ends the edit in a fixed order: boxes to cursor, cursor to image_, image_ to file, and only then
// the cursor is closed. With no image open it does nothing.
void EditStru::release(bool closingSteps)
{
    if (!isOpen()) return;
    writeBackShown();
    const bool read = snapshot();
    // If the cursor could not be read, nothing is written and the file keeps what the last save
    // put there.
    if (read) {
        QString error;
        if (!core::tools::writeImage(image_, closingSteps, &error))
            core::ui().message(kNotSaved.arg(QDir::toNativeSeparators(image_.path), error), kTitle, core::Icon::Stop);
    }
    if (closingSteps && read) {
        core::tools::TableImage kept = image_;
        const QString twice = core::tools::duplicateFieldName(kept);
        // A field name that occurs twice is only reported; the image has been written by then and
        // the closing goes on.
        if (!twice.isEmpty()) core::ui().message(kTwice + twice, kTitle, core::Icon::Exclamation);
    }
    engine::Session& s = core::session();
    if (s.alias(alias_)) s.close(alias_);
    // Cleared before the page is switched below, so that the page handler and timers still waiting
    // find no cursor and return.
    alias_.clear();
    if (closingSteps) core::tools::removeBackups(image_.path);
    if (lock_ >= 0) {
        const QFileInfo fi(image_.path);
        QFile::remove(fi.absoluteDir().filePath(QStringLiteral(".~") + fi.completeBaseName() + QStringLiteral(".lock")));
        ::close(lock_);
        lock_ = -1;
    }
    // Set to null as well, because eventFilter() and the page handler test or compare this
    // pointer.
    delete grdFields;
    grdFields = nullptr;
    pgfPages->setCurrentIndex(0);
    pgfPages->setEnabled(false);
    // With alias_ empty this unbinds the boxes, disables them and empties what they show.
    bindControls();
}

void EditStru::closeEvent(QCloseEvent* e)
{
    if (isOpen()) release(true);
    e->accept();
    // The object lives on until its delayed deletion, so it gives up its name first;
    // refreshToolbar() after it would otherwise still find this window by name.
    setObjectName(kDestroyedName);
    refreshToolbar();
}

void EditStru::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // Serves the keys when another control has the focus and passed them on; those pressed in
        // the grid are taken by eventFilter() before they get here.
        if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
            MoveRow(e->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

bool EditStru::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == grdFields && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & Qt::ControlModifier) {
            switch (k->key()) {
            // True keeps the key from the grid, which would otherwise handle it too after the row
            // had been moved.
            case Qt::Key_Up: MoveRow(-1); return true;
            case Qt::Key_Down: MoveRow(1); return true;
            case Qt::Key_Delete: ToggleDeleted(); return true;
            default: break;
            }
        }
    }
    // The grid is left out because its edits are saved through its model's dataChanged.
    if (e->type() == QEvent::FocusOut && watched != grdFields) {
        // After the box has handed its text over: blanks around the alias go, and the image is written.
        QTimer::singleShot(0, this, [this, watched] {
            engine::Alias* a = alias_.isEmpty() ? nullptr : core::session().alias(alias_);
            // The alias is bound to the first row only while the second page shows it, so on
            // another page or record the trimmed text could go to a wrong row.
            if (watched == edtAlias && a && pgfPages->currentIndex() == 1 && !a->eof() && a->recNo() == 1) {
                const QString typed = a->field(QStringLiteral("TABLE_NAME")).toString();
                if (typed.trimmed() != typed) {
                    a->setField(QStringLiteral("TABLE_NAME"), engine::Value::text(typed.trimmed()));
                    // The box still shows the typed blanks: " orders " turns into "orders" on
                    // screen only when it reads the field again.
                    edtAlias->Refresh();
                }
            }
            Save();
        });
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ui
