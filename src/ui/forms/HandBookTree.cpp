/*
 * Runs a modal window that shows an open table as a tree, edits its rows and, in picker mode,
 * hands one value to a receiving control. openHandBookTree calls Init before ShowModal and copies
 * After and the accepted value before the window is destroyed. Init stores the arguments, reads
 * settings from an image table and names a private cursor, which SelectRows fills as the tree's
 * hook. The cursor serves display only: additions, edits and deletions go through the table's own
 * alias or NewRecord, and RefreshTree then gets the key of the node to stand on.
 */
#include "ui/forms/HandBookTree.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "engine/Container.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "engine/dbf/Dbf.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/select.h"
#include "ui/controls/tree.h"
#include "ui/forms/TreeDragDrop.h"

#include <QDir>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>
#include <QUuid>
#include <QVBoxLayout>

namespace ui {

using engine::Value;

namespace {

// Keeps the type of a value on its way into form arguments and results. Whole numbers go out as
// qlonglong so that an Id is not narrowed, a null becomes an invalid QVariant, and any kind
// without its own case is passed as text.
QVariant variantOf(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return {};
    case Value::Kind::Integer:
        return QVariant::fromValue<qlonglong>(v.toInt());
    case Value::Kind::Number:
        return v.toDouble();
    case Value::Kind::Date:
        return v.toDate();
    case Value::Kind::DateTime:
        return v.toDateTime();
    case Value::Kind::Logical:
        return v.toBool();
    case Value::Kind::Binary:
        return v.toBinary();
    default:
        return v.toString();
    }
}

// A number given by the opener (a key of a lookup may come as a double or a text).
bool numberArg(const QVariant& v, qint64* out)
{
    // An argument that was not given arrives as an invalid variant; it must count as no number and
    // not as Id 0.
    if (!v.isValid() || v.isNull()) return false;
    bool ok = false;
    // Reading through double takes 12, 12.0 and "12" alike. The cast then cuts the fraction, so
    // 12.7 gives 12, and whole numbers above 2^53 may lose their last digits.
    const double d = v.toDouble(&ok);
    if (!ok) return false;
    *out = qint64(d);
    return true;
}

// The program named in `After` with the literal arguments written after the name, as in
// "Name", "Name 1, 'x'", "Name With 1, 'x'" or "Name(1, 'x')".
void runAfterProgram(const QString& after)
{
    // Group 1 is the program name, a letter or underscore followed by letters, digits, underscores
    // or dots; group 2 is the whole rest. The dot matches line breaks too, so arguments written
    // over several lines are kept.
    static const QRegularExpression head(QStringLiteral("^\\s*([\\p{L}_][\\p{L}\\p{N}_.]*)\\s*(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(after);
    if (!m.hasMatch()) {
        core::ui().message(handbooktree::kBadAfter.arg(after.trimmed()), handbooktree::kErrorTitle, core::Icon::Stop);
        return;
    }
    QString rest = m.captured(2).trimmed();
    // Brackets are taken off only as an enclosing pair: "(1, 'x')" becomes "1, 'x'", while "1,
    // (2)" stays as it is.
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) rest = rest.mid(1, rest.size() - 2).trimmed();
    // The word counts only at the start and as a whole: "With 1, 'x'" leaves " 1, 'x'", hence the
    // second trim, and a rest beginning with "Without" is not cut.
    static const QRegularExpression with(QStringLiteral("^with\\b"), QRegularExpression::CaseInsensitiveOption);
    rest.remove(with);
    rest = rest.trimmed();
    FormArgs args;
    // With nothing left after the name, as in "Name" or "Name()", the program runs without
    // arguments.
    if (!rest.isEmpty()) {
        QVector<Value> literals;
        QString error;
        // The rest must parse completely as a list of literals; otherwise the message is shown and
        // the program does not run at all.
        if (!core::parseLiteralList(rest, &literals, &error)) {
            core::ui().message(handbooktree::kBadAfter.arg(after.trimmed()), handbooktree::kErrorTitle,
                               core::Icon::Stop);
            return;
        }
        for (const Value& v : std::as_const(literals))
            args.append(variantOf(v));
    }
    runCommand(m.captured(1), args);
}

} // namespace

handbooktree::handbooktree(QWidget* parent) : oform(kDesignName, parent)
{
    setModal(true);
    MemorySize = true;

    Tree = new tree(this);
    Tree->PictureShow = false;
    // The hook has to be in place before Init calls CreateTree, because the rows of the tree come
    // from SelectRows.
    Tree->SelectHook = [this] { return SelectRows(); };
    Tree->DblClick = [this] {
        if (picker_) Accept();
    };
    Tree->setMinimumSize(340, 380);

    const auto button = [this](const QString& name, const QString& theme, QStyle::StandardPixmap pm,
                               const QString& tip) {
        auto* b = new PictureButton(this);
        b->setObjectName(name);
        b->setPicture(theme, pm);
        b->setIconSize(QSize(20, 20));
        if (!tip.isEmpty()) b->setToolTip(tip);
        // An auto-default button in a dialog is pressed by Enter, which would start an action
        // while the user is working in the tree.
        b->setAutoDefault(false);
        return b;
    };
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("list-add"), QStyle::SP_FileDialogNewFolder, QString());
    cmdEdit = button(QStringLiteral("cmdEdit"), QStringLiteral("document-edit"), QStyle::SP_FileDialogDetailedView,
                     QString());
    cmdDel = button(QStringLiteral("cmdDel"), QStringLiteral("list-remove"), QStyle::SP_TrashIcon, QString());
    cmdOk = button(QStringLiteral("cmdOk"), QStringLiteral("dialog-ok"), QStyle::SP_DialogOkButton, kTipMove);
    cmdHelp = button(QStringLiteral("cmdHelp"), QStringLiteral("help-contents"), QStyle::SP_MessageBoxQuestion,
                     kTipHelp);
    cmbExit = new cmdexit(this);
    cmbExit->setObjectName(QStringLiteral("cmbExit"));
    cmbExit->setIconSize(QSize(20, 20));
    cmbExit->setAutoDefault(false);
    // Accepting is possible only in picker mode, so the button starts disabled; Init enables it
    // and changes its tip once a receiver is known.
    cmdOk->setEnabled(false);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { Edit(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { Delete(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { Help(); });

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    for (PictureButton* b : {cmdAdd, cmdEdit, cmdDel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (PictureButton* b : {cmdOk, cmdHelp, cmbExit})
        buttons->addWidget(b);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(Tree, 1);
    main->addLayout(buttons);

    setTabOrder(Tree->oleTree, cmdAdd);
    setTabOrder(cmdAdd, cmdEdit);
    setTabOrder(cmdEdit, cmdDel);
    setTabOrder(cmdDel, cmdOk);
    setTabOrder(cmdOk, cmdHelp);
    setTabOrder(cmdHelp, cmbExit);
}

// cursor_ is still empty when Init refused, so nothing is closed then, and the alias is looked up
// because the query may never have opened it. The table's own alias belongs to the caller and
// stays open.
handbooktree::~handbooktree()
{
    if (!cursor_.isEmpty() && core::session().alias(cursor_)) core::session().close(cursor_);
}

bool handbooktree::refuse(const QString& text)
{
    core::ui().message(text, kErrorTitle, core::Icon::Stop);
    return false;
}

// Takes the arguments by position and refuses before any cursor is named. Order, Filter and
// cursor_ must be set before CreateTree, since SelectRows reads them.
bool handbooktree::Init(const FormArgs& args)
{
    const QVariant table = args.value(1);
    // A missing argument is an invalid variant, not a string, and so gets the type message; a
    // blank string gets the second one.
    if (table.typeId() != QMetaType::QString) return refuse(kBadParameter);
    NameTable = table.toString().trimmed();
    if (NameTable.isEmpty()) return refuse(kNoParameter);
    // The table must already be open under this alias; it is not opened here.
    engine::Alias* a = core::session().alias(NameTable);
    if (!a) return refuse(kNoTable);

    receiver_ = args.value(2).value<QObject*>();
    // The mode is fixed at opening. picker_ stays true even if the receiving control is destroyed
    // later, which is why Accept tests receiver_ again.
    picker_ = !receiver_.isNull();
    lReturn = args.value(3).toString().trimmed();
    if (lReturn.isEmpty()) lReturn = QStringLiteral("Id");
    After = args.value(4).toString();
    Filter = args.value(5).toString().trimmed();
    const bool collapsed = args.value(6).toBool();

    readImage();
    const QString comment = a->container()->comment(a->tableName());
    setWindowTitle(comment.trimmed().isEmpty() ? NameTable : comment.trimmed());

    // Ten hex digits of a new UUID keep the cursors of two tree windows apart, even when both show
    // the same table.
    cursor_ = kCursorPrefix + QUuid::createUuid().toString(QUuid::Id128).left(10);
    Tree->CreateTree(Value::integer(0));
    setObjectName(kWindowPrefix + NameTable);

    // Painting is held back while nodes expand and the selection moves twice, so the user sees
    // only the final state.
    setUpdatesEnabled(false);
    Tree->expandAll(!collapsed);
    const QStringList keys = Tree->nodeKeys();
    // The first node is selected before the requested one, so a window opened without a usable Id
    // still has a current node.
    if (!keys.isEmpty()) Tree->selectNode(keys.constFirst());
    qint64 id = 0;
    if (!keys.isEmpty() && numberArg(args.value(0), &id)) Tree->selectNode(Tree->keyOf(Value::integer(id)));
    setUpdatesEnabled(true);

    if (picker_) {
        cmdOk->setToolTip(kTipAccept);
        cmdOk->setEnabled(true);
    }
    Tree->oleTree->setFocus(Qt::OtherFocusReason);
    return true;
}

// Takes the settings from the first record of the table's image file,
// IMAGE/<pcBriefName>/<NameTable>.dbf under the program folder. If the file cannot be opened, has
// no records or cannot be read, the properties keep their values and the window opens all the
// same.
void handbooktree::readImage()
{
    const core::Globals& g = core::globals();
    QString root = QDir::fromNativeSeparators(g.pcPath);
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    const QString path =
        core::resolveCase(root + QStringLiteral("IMAGE/") + g.pcBriefName + QLatin1Char('/') + NameTable + QStringLiteral(".dbf"));
    engine::dbf::DbfTable image;
    if (!image.open(path, true) || image.recordCount() < 1) return;
    engine::dbf::DbfRow first;
    if (!image.read(0, first)) return;
    // A column the image lacks reads as empty text, so images with fewer columns are accepted.
    const auto text = [&](const char* col) {
        const int i = image.fieldIndex(QString::fromLatin1(col));
        return i >= 0 ? first.value(i).toString().trimmed() : QString();
    };
    Order = text("HB_Order");
    // Exactly the decimal form of a whole number is the help context; any other text ("012",
    // "12a") names the topic.
    const QString help = text("HB_Help");
    bool number = false;
    const int context = help.toInt(&number);
    if (number && QString::number(context) == help)
        HelpContextID = context;
    else if (!help.isEmpty())
        HelpTopic = help;
    // Unlike Order, which is overwritten in any case, chkTable keeps its earlier value when the
    // image has no such column.
    if (image.fieldIndex(QStringLiteral("chkTable")) >= 0) chkTable = text("chkTable");
}

// Looks the alias up on each call instead of keeping a pointer, and gives empty text when the
// table is no longer open.
QString handbooktree::source() const
{
    engine::Alias* a = core::session().alias(NameTable);
    return a ? a->container()->viewName(a->tableName()) : QString();
}

// Fills the window's cursor from the table's view and points the tree at it. The tree gets the new
// alias only after the query succeeded; false means there are no rows to build from.
bool handbooktree::SelectRows()
{
    engine::Session& s = core::session();
    engine::Alias* a = s.alias(NameTable);
    if (!a) return false;
    // The image's order names fields of the table, each optionally followed by ASC or DESC;
    // anything else in it is left out, so nothing from the image is run.
    QStringList order;
    // With fields Order and Name but no Foo, "Order desc, Foo, Name asc" becomes the quoted Order
    // with DESC, then the quoted Name. Quoting is needed because Order is itself an SQL word.
    for (const QString& part : Order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.isEmpty() || !a->has(words.first())) continue;
        QString item = engine::quoteId(words.first());
        if (words.size() == 2 && words.at(1).compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0)
            item += QStringLiteral(" DESC");
        order << item;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + source();
    if (!Filter.isEmpty()) sql += QStringLiteral(" WHERE (") + Filter + QLatin1Char(')');
    if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    engine::Session::SelectGuard guard(s);
    engine::Alias* c = s.query(sql, cursor_, {}, a->schema());
    // A failed query is put down to the filter when there is one, and its text is shown; without a
    // filter the failure is passed on silently.
    if (!c && !Filter.isEmpty()) {
        core::ui().message(kBadFilter.arg(Filter), kErrorTitle, core::Icon::Stop);
        return false;
    }
    if (!c) return false;
    // The tree reads its rows from the cursor but also has to know the table they came from.
    Tree->Alias = cursor_;
    Tree->NameTableSource = NameTable;
    return true;
}

Value handbooktree::currentId() const
{
    const QString key = Tree->selectedKey();
    return key.isEmpty() ? Value() : tree::idOfKey(key);
}

// Shows the refusal itself, so that Add, Edit and Delete can simply return.
bool handbooktree::rightsAllow()
{
    if (core::globals().plEditHB) return true;
    core::ui().message(kNoRights, kRightsTitle, core::Icon::Stop);
    return false;
}

// Asks the table's view and not the cursor, so children hidden by the filter count as well. The
// maximum over no rows is null, so `any` is false for a parent without children and also when the
// query fails.
Value handbooktree::maxOrder(const Value& parent, bool* any)
{
    bool ok = false;
    const Value top = core::session().scalar(
        QStringLiteral("SELECT max(\"Order\") FROM %1 WHERE \"Parent\" = ?").arg(source()), {parent}, &ok);
    *any = ok && !top.isNull();
    return top;
}

// Creates the row as the last child of the current node, or at the top level under parent 0 when
// no node is current. Gives the new Id, or 0 when rights are missing or no record was made.
qint64 handbooktree::Add()
{
    if (!rightsAllow()) return 0;
    const Value cur = currentId();
    const Value parent = cur.isNull() ? Value::integer(0) : cur;
    bool any = false;
    const Value top = maxOrder(parent, &any);
    // Children with orders 1, 2 and 5 give 6 to the new row; a first child gets 1.
    const double order = any ? top.toDouble() + 1 : 1;
    // Field names and values travel as two parallel text lists: parent 7 and order 6 give "7, 6".
    // The number is written with a decimal point whatever the locale, so a fraction cannot add a
    // comma to the list.
    const qint64 id =
        core::NewRecord(NameTable, QString(), 0, QStringLiteral("Parent, Order"),
                        QString::number(parent.toInt()) + QStringLiteral(", ") + QString::number(order, 'g', 15));
    if (id == 0) return 0;
    openForm(NameTable + kEditSuffix, {QVariant::fromValue<qlonglong>(id)});
    Tree->RefreshTree(Tree->keyOf(Value::integer(id)));
    return id;
}

void handbooktree::Edit()
{
    if (!rightsAllow()) return;
    const Value id = currentId();
    if (id.isNull()) return;
    // The key is taken before the form opens, so that the rebuilt tree can return to the same
    // node.
    const QString key = Tree->selectedKey();
    if (engine::Alias* a = core::session().alias(NameTable)) a->locate(QStringLiteral("\"Id\" = ?"), {id});
    openForm(NameTable + kEditSuffix, {variantOf(id)});
    Tree->RefreshTree(key);
}

// Counts direct children only. Delete uses the answer to keep a folder, Accept to tell a folder
// from an item.
bool handbooktree::hasChildRows(const Value& id)
{
    bool ok = false;
    const Value n = core::session().scalar(
        QStringLiteral("SELECT count(*) FROM %1 WHERE \"Parent\" = ?").arg(source()), {id}, &ok);
    return ok && n.toInt() > 0;
}

// Looks for rows that refer to the Id in each table named in chkTable and stops at the first that
// has some. A table that cannot be opened or lacks the field is passed over.
bool handbooktree::linksAllow(qint64 id)
{
    engine::Session& s = core::session();
    // The referring field is named after this table's alias: for an alias Goods it is IdGoods.
    const QString field = QStringLiteral("Id") + NameTable;
    for (const QString& name : core::parseNameList(chkTable)) {
        engine::Alias* a = s.alias(name);
        bool opened = false;
        if (!a) {
            // A referencing table that is not open is opened for the check.
            engine::Session::SelectGuard guard(s);
            a = s.use(name, name);
            opened = a != nullptr;
        }
        if (!a) continue;
        qint64 count = 0;
        if (a->has(field)) {
            bool ok = false;
            count = s.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?")
                                 .arg(a->container()->viewName(a->tableName()), engine::quoteId(field)),
                             {Value::integer(id)}, &ok)
                        .toInt();
        }
        // Closed before the message and the early return, so no alias opened for the check stays
        // behind; tables that were open already are left alone.
        if (opened) s.close(name);
        if (count > 0) {
            core::ui().message(kLinked + kLinkedTable.arg(name), kLinkedTitle, core::Icon::Information);
            return false;
        }
    }
    return true;
}

// Rights, children, links and the user's answer are all checked before anything changes.
void handbooktree::Delete()
{
    if (!rightsAllow()) return;
    const QString key = Tree->selectedKey();
    const Value id = currentId();
    if (id.isNull()) return;
    // Rows the filter hides count as children too: deleting their folder would orphan them.
    if (!Tree->childKeys(key).isEmpty() || hasChildRows(id)) {
        core::ui().message(kHasChildren, kAttentionTitle, core::Icon::Stop);
        Tree->oleTree->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (id.toInt() != 0 && !linksAllow(id.toInt())) return;
    if (!core::ui().question(kDeleteQuestion, kAttentionTitle, core::Icon::Question)) {
        Tree->oleTree->setFocus(Qt::OtherFocusReason);
        return;
    }
    engine::Alias* a = core::session().alias(NameTable);
    if (!a) return;
    // The node to stand on afterwards: the next sibling, else the previous one, else the parent.
    const QString parent = Tree->parentKey(key);
    const QStringList siblings = Tree->childKeys(parent);
    // At position 1 of 3 the node at 2 is taken, at position 2 of 3 the node at 1, and an only
    // child leaves the parent. The list has to be read before the row goes, as the refreshed tree
    // no longer holds the key.
    const qsizetype at = siblings.indexOf(key);
    QString next = parent;
    if (at + 1 < siblings.size())
        next = siblings.at(at + 1);
    else if (at > 0)
        next = siblings.at(at - 1);
    // Each step needs the one before it: UpdateRecord is called only if the row was found and
    // marked deleted. The tree is refreshed in either case.
    if (a->locate(QStringLiteral("\"Id\" = ?"), {id}) && a->found() && a->deleteRow()) core::UpdateRecord(*a);
    Tree->RefreshTree(next);
}

// Hands over a field of the table's row, not of the tree's cursor. On every early return accepted_
// stays false and the window stays open, so the user can choose another node.
void handbooktree::Accept()
{
    if (!picker_) return;
    const Value id = currentId();
    if (id.isNull()) return;
    engine::Alias* a = core::session().alias(NameTable);
    if (!a || !a->locate(QStringLiteral("\"Id\" = ?"), {id}) || !a->found()) return;
    QString field = lReturn;
    // A qualified name is cut to its last part: "Goods.Id" gives "Id".
    if (field.contains(QLatin1Char('.'))) field = field.section(QLatin1Char('.'), -1);
    field = field.trimmed();
    if (!a->has(field)) {
        core::ui().message(kBadReturn.arg(lReturn), kErrorTitle, core::Icon::Stop);
        return;
    }
    const Value value = a->field(field);
    if (hasChildRows(id)) {
        core::ui().beep(); // a folder is not a choice
        return;
    }
    result_ = value;
    accepted_ = true;
    // The receiver may have been destroyed while the window was open; the value then goes back
    // only through result_.
    if (receiver_) deliverPick(QVariant::fromValue<QObject*>(receiver_.data()), variantOf(value), a->recNo());
    Release();
}

// The context number from the image comes first, then its topic, then the general topic of the
// handbooks.
void handbooktree::Help()
{
    if (HelpContextID != 0)
        showHelp(HelpContextID);
    else if (!HelpTopic.trimmed().isEmpty())
        showHelp(HelpTopic.trimmed());
    else
        showHelp(kHelpTopic);
}

void handbooktree::runAfter()
{
    if (!After.trimmed().isEmpty()) runAfterProgram(After);
}

QVariant openHandBookTree(const FormArgs& args)
{
    QString after;
    QVariant result;
    {
        handbooktree form(mainWindow());
        // A refused opening returns at once and does not run After; a window closed without a
        // choice still does.
        if (!form.Init(args)) return {};
        form.ShowModal();
        after = form.After;
        if (form.accepted()) result = variantOf(form.result());
    }
    // The window is gone: the program named to run after it runs now.
    if (!after.trimmed().isEmpty()) runAfterProgram(after);
    return result;
}

void registerTreeForms()
{
    registerForm(QStringLiteral("HandBookTree"), QString(), openHandBookTree);
    registerTreeDragDropForm();
}

} // namespace ui
