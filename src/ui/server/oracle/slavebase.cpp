/*
 * Edits the child rows of a window's master row in a local cursor and carries the changes to the
 * server. After Init has accepted the settings, a move in the grid sends changed rows one by one
 * through SendEdits, while Save sends deletions, edits and new rows as one unit. Changes are found
 * by comparison: known_ holds the values last agreed with the server by key, refused_ the values
 * it rejected, removed_ the keys it has deleted, and deletedRecnos_ the local records to draw as
 * deleted. Pending cell changes must be committed to the cursor before rows are read or summed,
 * because both go to the stored table. sending_ keeps a send from being started inside another.
 */
#include "ui/server/oracle/slavebase.h"

#include "core/Data.h"
#include "core/DataAccess.h"
#include "core/Globals.h"
#include "core/ServerBackend.h"
#include "core/SqlErrorLog.h"
#include "core/UserInterface.h"
#include "core/server/ServerCommands.h"
#include "core/server/ServerTransaction.h"
#include "engine/Session.h"
#include "engine/Sql.h"
#include "ui/controls/inscription.h"
#include "ui/controls/manipulatedbffull.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/forms/oform.h"
#include "ui/server/oracle/ogrid.h"
#include "ui/server/oracle/slavetable.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cmath>

namespace ui::oracle {

using engine::Alias;
using engine::Value;

namespace {

const QString kId = QStringLiteral("Id");

// Rows marked for deletion are drawn struck through and grey until the deletion is saved.
class DeletedRowDelegate : public QStyledItemDelegate
{
  public:
    // The owner's set is held by pointer and consulted at drawing time, so a change to it needs no
    // more than a repaint. The set must outlive any drawing by this delegate.
    DeletedRowDelegate(ui::ogrid* grid, const QSet<qint64>* deleted)
        : QStyledItemDelegate(grid), grid_(grid), deleted_(deleted)
    {
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The set holds record numbers, not view rows, so the row is translated first; a view row
        // stops pointing at the same record when rows are added or hidden.
        if (!deleted_->contains(grid_->aliasModel()->recnoAt(index.row()))) return;
        option->font.setStrikeOut(true);
        option->palette.setColor(QPalette::Text, QColor(128, 128, 128));
        option->palette.setColor(QPalette::HighlightedText, QColor(96, 96, 96));
    }

  private:
    ui::ogrid* grid_;
    const QSet<qint64>* deleted_;
};

// A stored name of a condition: "Field" or "Alias.Field" of the alias; empty when it is neither.
QString fieldOfName(const QString& name, const Alias* alias)
{
    // For the alias "Master", "Master.Summa" gives "Summa" and "Other.Summa" gives nothing. The
    // empty answer is what RowCondition::holds reports as an unknown name.
    QString field = name.trimmed();
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (field.left(dot).compare(alias->name(), Qt::CaseInsensitive) != 0) return QString();
        field = field.mid(dot + 1);
    }
    return alias->has(field) ? field : QString();
}

// Compares two values as the condition's operator asks; false when either is null.
bool compareValues(const Value& a, const QString& op, const Value& b)
{
    // This goes for "<>" as well: null <> 5 is false. A negated term is reversed later in holds,
    // so Not null = 5 comes out true.
    if (a.isNull() || b.isNull()) return false;
    int order = 0;
    // The kinds are tried from numeric to date to text, and one side is enough to decide: a number
    // against a text is compared as two numbers.
    if (a.isNumber() || b.isNumber() || a.kind() == Value::Kind::Logical ||
        b.kind() == Value::Kind::Logical) {
        const double x = a.toDouble(), y = b.toDouble();
        // The tolerance lets 0.1 + 0.2 equal 0.3 in spite of binary rounding, and it serves "<="
        // and ">=" too.
        order = std::abs(x - y) < 1e-9 ? 0 : (x < y ? -1 : 1);
    } else if (a.kind() == Value::Kind::Date || a.kind() == Value::Kind::DateTime ||
               b.kind() == Value::Kind::Date || b.kind() == Value::Kind::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        order = x == y ? 0 : (x < y ? -1 : 1);
    } else {
        if (op.compare(QStringLiteral("Like"), Qt::CaseInsensitive) == 0) {
            // The pattern is translated to a regular expression with the other characters escaped,
            // so a dot matches just a dot. "50_%" becomes ^50..*$, which accepts "501" but not
            // "50". Case is ignored here, unlike in the "=" comparison below.
            QString pattern;
            for (const QChar ch : b.toString().trimmed()) {
                if (ch == QLatin1Char('%'))
                    pattern += QStringLiteral(".*");
                else if (ch == QLatin1Char('_'))
                    pattern += QLatin1Char('.');
                else
                    pattern += QRegularExpression::escape(QString(ch));
            }
            return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption |
                                          QRegularExpression::DotMatchesEverythingOption)
                .match(a.toString().trimmed())
                .hasMatch();
        }
        // Trailing blanks aside, as the run time compares texts.
        QString x = a.toString(), y = b.toString();
        while (x.endsWith(QLatin1Char(' ')))
            x.chop(1);
        while (y.endsWith(QLatin1Char(' ')))
            y.chop(1);
        order = x.compare(y);
        order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (op == QLatin1String("=")) return order == 0;
    if (op == QLatin1String("<>")) return order != 0;
    if (op == QLatin1String("<")) return order < 0;
    if (op == QLatin1String(">")) return order > 0;
    if (op == QLatin1String("<=")) return order <= 0;
    if (op == QLatin1String(">=")) return order >= 0;
    // Texts have already returned above, so this is Like applied to numbers, logicals or dates,
    // where it means plain equality.
    if (op.compare(QStringLiteral("Like"), Qt::CaseInsensitive) == 0) return order == 0;
    return false;
}

bool truthy(const Value& v)
{
    // A text counts as true when it is not blank, so the text "0" is true while the number 0 is
    // false.
    if (v.isNull()) return false;
    if (v.kind() == Value::Kind::Text) return !v.toString().trimmed().isEmpty();
    return v.toBool() || v.toDouble() != 0;
}

} // namespace

void finishCellEdit(QAbstractItemView* grid)
{
    // Taking the focus from the cell's editor makes Qt hand the typed text over to the model. When
    // the focus is outside the grid nothing moves, so saving does not pull the user away from
    // another control.
    QWidget* f = QApplication::focusWidget();
    if (grid && f && f != grid && grid->isAncestorOf(f)) grid->setFocus(Qt::OtherFocusReason);
}

// --- ServerWriteUnit ---

ServerWriteUnit::~ServerWriteUnit()
{
    // A unit that goes out of scope without a commit is undone, which covers early returns. After
    // a commit attempt open_ is false and this does nothing.
    rollback();
}

bool ServerWriteUnit::inTransaction()
{
    return core::serverInTransaction();
}

bool ServerWriteUnit::begin()
{
    // Beginning an open unit again adds no second level.
    if (open_) return true;
    nested_ = inTransaction();
    // The depth is taken before the new level opens, as both ways of ending rely on it. Inside a
    // window's transaction at depth 1, begin leads to depth 2; commit goes ahead only while the
    // depth is still 2, and rollback returns to 1.
    depth_ = core::serverTransactionDepth();
    open_ = core::serverBegin();
    return open_;
}

bool ServerWriteUnit::commit()
{
    if (!open_) return false;
    // Cleared whatever the outcome, so neither rollback nor the destructor acts after a commit has
    // been tried.
    open_ = false;
    // A connection lost on the way has ended the level already.
    if (core::serverTransactionDepth() != depth_ + 1) return false;
    return core::serverCommit();
}

void ServerWriteUnit::rollback()
{
    if (!open_) return;
    open_ = false;
    core::serverRollbackTo(depth_);
}

QString lastServerMessage()
{
    // The connected server's own message comes first, then the last log entry, then the text for
    // no connection. Callers should fetch it straight after the failure, before another server
    // call can replace it.
    if (core::ServerBackend* b = core::connectedServer(); b && !b->lastError().trimmed().isEmpty())
        return core::sqlErrorMessage(b->lastError()).trimmed();
    const core::SqlErrorEntry e = core::sqlErrorEntry();
    return e.valid ? e.textError.trimmed() : core::kNoServerConnection;
}

// --- RowCondition ---

bool RowCondition::parse(const QString& text, QString* error)
{
    // The old condition is dropped before parsing, and a failed parse leaves an empty one. Since
    // an empty condition holds for any row, an unreadable check behaves as no check.
    condition_ = core::StoredCondition();
    QString why;
    if (text.trimmed().isEmpty()) return true;
    if (!core::parseStoredCondition(text, &condition_, &why)) {
        condition_ = core::StoredCondition();
        if (error) *error = why;
        return false;
    }
    return true;
}

bool RowCondition::holds(Alias* alias, bool* ok) const
{
    if (ok) *ok = true;
    if (condition_.isEmpty()) return true;
    if (!alias) {
        if (ok) *ok = false;
        return false;
    }
    // An unknown name yields null and the evaluation runs on; the flag discards the outcome at the
    // end, so the caller learns that the answer is unknown and not merely false.
    bool known = true;
    auto operand = [&](const core::StoredOperand& o) {
        if (!o.isName) return o.literal;
        const QString field = fieldOfName(o.name, alias);
        if (field.isEmpty()) {
            known = false;
            return Value();
        }
        return alias->field(field);
    };
    // And binds closer than Or: the terms are read as an Or of And-groups.
    bool any = false, group = true;
    // Take A = 1 Or B = 2 And C = 3 with A = 1, B = 2, C = 0. After A the group is true; Or moves
    // it into `any` and starts a new group at true; B keeps that group true and C makes it false;
    // the result is true Or false, which is true. Reading strictly from left to right would give
    // false.
    for (int i = 0; i < condition_.terms.size(); ++i) {
        const core::StoredTerm& t = condition_.terms.at(i);
        if (i > 0 && t.joiner.compare(QStringLiteral("Or"), Qt::CaseInsensitive) == 0) {
            any = any || group;
            group = true;
        }
        const Value left = operand(t.left);
        bool r;
        if (t.op.isEmpty())
            r = truthy(left);
        else if (t.op.compare(QStringLiteral("Is Null"), Qt::CaseInsensitive) == 0)
            r = left.isNull();
        else if (t.op.compare(QStringLiteral("Is Not Null"), Qt::CaseInsensitive) == 0)
            r = !left.isNull();
        else
            r = compareValues(left, t.op, operand(t.right));
        // Not applies to its own term before the term joins the And-group.
        if (t.negated) r = !r;
        group = group && r;
    }
    any = any || group;
    // An unknown name overrides even a true result.
    if (!known) {
        if (ok) *ok = false;
        return false;
    }
    return any;
}

// --- slavebase ---

slavebase::slavebase(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    cmdAdd = new ui::GroupButton(this, QStringLiteral("cmdAdd"), QStringLiteral("list-add"),
                                 QStyle::SP_FileDialogNewFolder, kTipAdd);
    cmdDel = new ui::GroupButton(this, QStringLiteral("cmdDel"), QStringLiteral("list-remove"),
                                 QStyle::SP_TrashIcon, kTipDel);
    // These buttons take the focus by Tab: they take keys themselves.
    cmdAdd->setFocusPolicy(Qt::StrongFocus);
    cmdDel->setFocusPolicy(Qt::StrongFocus);
    ogGrid = new ogrid(this, QStringLiteral("ogGrid"));
    ogGrid->NameCommandButton.clear();
    ogGrid->SaveColumn = true;
    // The delegate shares deletedRecnos_, so DelClick only has to update the set and refresh the
    // grid.
    ogGrid->setItemDelegate(new DeletedRowDelegate(ogGrid, &deletedRecnos_));
    txtItog = new ui::inscription(this, QStringLiteral("txtItog"), kItog);
    txtShowItog = new ui::read_textbox(this, QStringLiteral("txtShowItog"));
    txtShowItog->setEnabled(false);
    txtShowItog->setAlignment(Qt::AlignRight);
    txtShowItog->setMinimumWidth(110);
    txtShowItog->setMaximumWidth(160);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    // The grid spans three rows beside two buttons. The third row has no button and takes the
    // spare height, which keeps the buttons at the top.
    layout->addWidget(ogGrid, 0, 0, 3, 1);
    layout->addWidget(cmdAdd, 0, 1);
    layout->addWidget(cmdDel, 1, 1);
    auto* total = new QHBoxLayout;
    total->addStretch(1);
    total->addWidget(txtItog);
    total->addWidget(txtShowItog);
    layout->addLayout(total, 3, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);
    setTabOrder(ogGrid, cmdAdd);
    setTabOrder(cmdAdd, cmdDel);
    // The total stays hidden until Init finds that both the amount and the total field exist.
    txtItog->hide();
    txtShowItog->hide();

    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { DelClick(); });
    // Keys and clicks on the buttons go to the buttons, so the container sees them first only
    // through a filter.
    cmdAdd->installEventFilter(this);
    cmdDel->installEventFilter(this);
    // After every move in the grid the child rows' edits go to the server.
    ogGrid->AfterRowCol = [this](int) {
        // A send moves the cursor from row to row; the flag keeps a grid move made meanwhile from
        // starting another one.
        if (!inited_ || sending_) return;
        SendEdits();
        Calculate();
    };
}

slavebase::~slavebase() = default;

QString slavebase::masterAlias() const
{
    // The window's explicit setting wins; otherwise the master is the cursor of the surrounding
    // form.
    if (!ParentNameBase.trimmed().isEmpty()) return ParentNameBase.trimmed();
    if (ui::oform* f = ui::oformOf(const_cast<slavebase*>(this))) return f->NameBase.trimmed();
    return {};
}

Alias* slavebase::master() const
{
    const QString name = masterAlias();
    return name.isEmpty() ? nullptr : core::session().alias(name);
}

Alias* slavebase::detail() const
{
    const QString name = NameBase.trimmed();
    return name.isEmpty() ? nullptr : core::session().alias(name);
}

bool slavebase::hasTotals() const
{
    // Init and Calculate use the two aliases without a null test once this has returned true, so
    // both tests have to stay.
    Alias* d = detail();
    Alias* m = master();
    return Totals && d && m && d->has(kAmountField) && m->has(totalField());
}

bool slavebase::Init()
{
    if (ParentNameBase.trimmed().isEmpty()) ParentNameBase = masterAlias();
    NameBase = NameBase.trimmed();
    ParentNameBase = ParentNameBase.trimmed();
    Alias* d = detail();
    QString bad;
    // The names are tested before the alias is relied on, and the first fault is the one reported.
    // A failure leaves inited_ false, and then SendEdits and Save have nothing to do and report
    // success.
    if (!core::isPlainIdentifier(NameBase))
        bad = NameBase;
    else if (!core::isPlainIdentifier(ParentNameBase))
        bad = ParentNameBase;
    else if (!d || !d->has(kId) || !d->has(linkField()))
        bad = NameBase + QLatin1Char('.') + (d && d->has(kId) ? linkField() : kId);
    if (!bad.isEmpty()) {
        core::ui().message(kBadSetting + bad, kErrorTitle, core::Icon::Stop);
        return false;
    }
    // Without a condition from the window, a master with a "Summa" field is checked for that field
    // being equal to the computed total.
    QString condition = CheckError.trimmed();
    if (condition.isEmpty() && hasTotals() && master()->has(QStringLiteral("Summa")))
        condition = QStringLiteral("Summa = ") + totalField();
    QString why;
    // A condition that cannot be read is reported but does not stop the set-up; the total is then
    // shown as passed.
    if (!check_.parse(condition, &why))
        core::ui().message(kBadCondition + why, kErrorTitle, core::Icon::Stop);

    ogGrid->setRecordSource(NameBase);
    // The columns the window designed; without any, every field but the keys.
    const bool keep = ogGrid->SaveColumn;
    ogGrid->SaveColumn = false;
    ogGrid->CreateColumn();
    if (ogGrid->model()->columnCount() == 0) {
        for (int i = 0; i < d->schema().size(); ++i) {
            const QString f = d->schema().at(i).name;
            if (f.compare(kId, Qt::CaseInsensitive) == 0 ||
                f.compare(linkField(), Qt::CaseInsensitive) == 0 ||
                f.compare(core::kGridForeColor, Qt::CaseInsensitive) == 0)
                continue;
            ogGrid->addColumn(NameBase + QLatin1Char('.') + f, f);
        }
        ogGrid->CreateColumn();
    }
    ogGrid->SaveColumn = keep;
    ogGrid->HeaderProp();
    if (hasTotals()) {
        txtShowItog->setControlSource(masterAlias() + QLatin1Char('.') + totalField());
        txtItog->show();
        txtShowItog->show();
    }
    // readRows reads the stored table, so a change still pending in the cursor would be missed and
    // later taken for a user's edit.
    commitDetail();
    known_.clear();
    removed_.clear();
    refused_.clear();
    deletedRecnos_.clear();
    for (const Row& r : readRows()) {
        // Rows with a key are taken as equal to the server's. A row without one is not remembered
        // and will be inserted by Save.
        if (r.id > 0) remember(r);
        // A row already marked for deletion is drawn as such at once, and Save will send its
        // deletion because removed_ starts empty.
        if (r.deleted) deletedRecnos_.insert(r.recno);
    }
    if (QWidget* form = ui::formOf(this); form && form != this) form->installEventFilter(this);
    inited_ = true;
    Refresh();
    return true;
}

void slavebase::commitDetail()
{
    Alias* d = detail();
    if (!d || !d->hasPendingChange()) return;
    // A change the cursor refuses is dropped, not left pending, so what follows works with the
    // stored values.
    if (d->commit(true) == engine::CommitResult::Failed) d->revert();
    // The grid's rows read before the commit show the stored values again.
    ogGrid->aliasModel()->invalidateRows();
}

QVector<slavebase::Row> slavebase::readRows() const
{
    QVector<Row> rows;
    Alias* d = detail();
    if (!d) return rows;
    // The two service columns come first, which is why schema field i is read from column i + 2.
    // Reading the table directly also brings in deleted rows and leaves the cursor's position
    // alone.
    QStringList cols{QStringLiteral("rowid"), QStringLiteral("_deleted")};
    for (int i = 0; i < d->schema().size(); ++i)
        cols << engine::quoteId(d->schema().at(i).name);
    engine::sql::Statement st(core::session().db(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                                        .arg(cols.join(QStringLiteral(", ")),
                                                             d->container()->storageName(d->tableName())));
    const int idColumn = d->schema().indexOf(kId);
    while (st.ok() && st.step() == SQLITE_ROW) {
        Row r;
        r.recno = st.columnInt(0);
        r.deleted = st.columnInt(1) != 0;
        for (int i = 0; i < d->schema().size(); ++i)
            r.values << st.column(i + 2, d->schema().at(i));
        // Callers read a key of 0 or less as a row that the server does not have yet.
        r.id = idColumn >= 0 ? r.values.at(idColumn).toInt() : 0;
        rows << r;
    }
    return rows;
}

void slavebase::failed(const QString& message, const QString& what)
{
    lastError_ = message;
    core::ui().message(what + QLatin1Char('\n') + message, kErrorTitle, core::Icon::Stop);
}

bool slavebase::sendRow(const Row& r, bool insert)
{
    Alias* d = detail();
    // The server calls below receive just the alias name, so the row to send must first be made
    // current.
    if (!d || !d->go(r.recno)) return false;
    if (insert) {
        // The server supplies the key, and it is stored in the local row before the update, which
        // both paths share, sends the row.
        const qint64 id = core::SQLInsert(NameBase);
        if (id <= 0) return false;
        if (!d->setField(kId, Value::integer(id)) || d->commit(true) == engine::CommitResult::Failed) {
            d->revert();
            return false;
        }
    }
    return core::SQLUpdate(NameBase);
}

bool slavebase::SendEdits()
{
    Alias* d = detail();
    // Having nothing to send or being inside another send counts as success, so a caller does not
    // report an error for it.
    if (!inited_ || sending_ || !d) return true;
    sending_ = true;
    commitDetail();
    const qint64 back = d->recNo();
    bool ok = true;
    for (const Row& r : readRows()) {
        // Deletions and rows without a key wait for Save. If known_ holds 10 for a field of row 7
        // and the user types 12, the values differ and the row goes out; remember then stores 12,
        // and the next move sends nothing.
        if (r.deleted || r.id <= 0 || !known_.contains(r.id) || known_.value(r.id) == r.values) continue;
        // A row the server refused is sent again once it has been changed, or by Save.
        if (refused_.contains(r.id) && refused_.value(r.id) == r.values) continue;
        if (sendRow(r, false)) {
            remember(r);
            refused_.remove(r.id);
        } else {
            // known_ keeps the old values, so the row still counts as unsent in hasUnsent and
            // Save.
            refused_.insert(r.id, r.values);
            // The first refusal alone is shown, but the remaining rows are still tried; each edit
            // stands for itself here.
            if (ok) failed(lastServerMessage());
            ok = false;
        }
    }
    // Sending has moved the cursor, so the user's row is made current again.
    if (back > 0 && d->recNo() != back) d->go(back);
    if (ok) lastError_.clear();
    sending_ = false;
    // The move that brought us here committed the row in the cursor: the grid shows it anew.
    ogGrid->aliasModel()->invalidateRows();
    return ok;
}

bool slavebase::hasUnsent()
{
    if (!inited_ || !detail()) return false;
    commitDetail();
    for (const Row& r : readRows()) {
        // A deleted row without a key never reached the server and needs nothing. A key missing
        // from known_ compares against an empty list, so that row counts as changed.
        if (r.deleted ? (r.id > 0 && !removed_.contains(r.id))
                      : (r.id <= 0 || known_.value(r.id) != r.values))
            return true;
    }
    return false;
}

bool slavebase::Save()
{
    Alias* d = detail();
    if (!inited_ || !d) return true;
    // The order matters: the editor hands its text to the cursor, the cursor commits it to the
    // table, and only then are the rows read. Otherwise the last typed cell would be left out.
    finishCellEdit(ogGrid);
    commitDetail();
    QVector<Row> deletions, edits, inserts;
    for (const Row& r : readRows()) {
        if (r.deleted) {
            if (r.id > 0 && !removed_.contains(r.id)) deletions << r;
        } else if (r.id <= 0) {
            inserts << r;
        } else if (!known_.contains(r.id) || known_.value(r.id) != r.values) {
            edits << r;
        }
    }
    // With nothing to send no transaction is opened.
    if (deletions.isEmpty() && edits.isEmpty() && inserts.isEmpty()) return true;

    sending_ = true;
    const qint64 back = d->recNo();
    ServerWriteUnit unit;
    // If the unit cannot be opened, ok is false and the chains below send nothing. In the same way
    // the first failed row stops those after it.
    bool ok = unit.begin();
    for (const Row& r : deletions)
        ok = ok && core::SQLDelete(QLatin1Char('!') + NameBase, r.id);
    for (const Row& r : edits)
        ok = ok && sendRow(r, false);
    QVector<qint64> keyed; // rows given a key here: the key goes again when the unit is undone
    for (const Row& r : inserts) {
        if (!ok) break;
        ok = sendRow(r, true);
        // Looked at even when the send failed, because the key may have been stored before the
        // update was refused.
        if (d->go(r.recno) && d->field(kId).toInt() > 0) keyed << r.recno;
    }
    QString message;
    // Fetched before the unit is ended, since the rollback talks to the server too and could
    // replace the message.
    if (!ok) message = lastServerMessage();
    ok = ok && unit.commit();
    if (!ok && message.isEmpty()) message = lastServerMessage();
    if (!ok) {
        // This acts when a row was refused; if the commit itself was tried, the unit is already
        // closed.
        unit.rollback();
        // A row that got key 501 in an undone unit has no counterpart on the server. Left at 501
        // it would go out next time as an edit of a missing row; set back to 0 it is inserted
        // again.
        for (qint64 recno : keyed)
            if (d->go(recno) && d->setField(kId, Value::integer(0))) d->commit(true);
    }
    if (back > 0) d->go(back);
    sending_ = false;
    if (!ok) {
        failed(message);
        return false;
    }
    // The records of what the server holds change only after the commit, so a failed save leaves
    // them as they were and the next attempt finds the same rows.
    for (const Row& r : deletions) {
        removed_.insert(r.id);
        known_.remove(r.id);
    }
    refused_.clear();
    // The rows are read again because the inserted ones now carry keys that the earlier lists
    // lack.
    for (const Row& r : readRows())
        if (!r.deleted && r.id > 0) remember(r);
    lastError_.clear();
    ogGrid->Refresh();
    return true;
}

bool slavebase::canDelete() const
{
    const core::Globals& g = core::globals();
    if (g.plSaldoMoving && g.pnEditOldMonth == 2) return false;
    Alias* m = master();
    // A missing master, or one at its end, does not forbid deletion; a master row that is itself
    // deleted does.
    return !(m && !m->eof() && m->isDeleted());
}

void slavebase::Refresh()
{
    cmdDel->setEnabled(canDelete());
    ogGrid->Refresh();
    refreshTotal();
}

void slavebase::refreshTotal()
{
    if (!hasTotals()) return;
    txtShowItog->Refresh();
    bool known = true;
    // A condition naming an unknown field, or a missing master, is shown as failed, while an empty
    // condition is shown as passed.
    const bool passed = check_.holds(master(), &known) && known;
    QPalette p = txtShowItog->palette();
    // The box is disabled from the start, so the Disabled group is the one that gives the visible
    // colour.
    p.setColor(QPalette::Disabled, QPalette::Text, passed ? kCheckPassed : kCheckFailed);
    p.setColor(QPalette::Active, QPalette::Text, passed ? kCheckPassed : kCheckFailed);
    txtShowItog->setPalette(p);
}

void slavebase::Calculate()
{
    if (!hasTotals()) return;
    Alias* d = detail();
    Alias* m = master();
    // The sum is taken from the stored table, so an amount still pending has to be committed
    // first.
    commitDetail();
    if (!m->eof()) {
        // Rows marked for deletion drop out of the total at once, though the server hears of them
        // only on Save. With no rows left, coalesce gives 0 instead of null.
        const QString sql =
            QStringLiteral("SELECT coalesce(sum(%1), 0) FROM %2 WHERE _deleted = 0 AND %3 = ?")
                .arg(engine::quoteId(kAmountField), d->container()->storageName(d->tableName()),
                     engine::quoteId(linkField()));
        bool ok = false;
        const Value sum = core::session().scalar(sql, {Value::integer(m->field(kId).toInt())}, &ok);
        if (ok) {
            // Rounded to two decimals to remove binary remainders: 10.1 + 20.2 gives
            // 30.299999999999997, which times 100 rounds to 3030 and becomes 30.3.
            const Value total = Value::number(std::round(sum.toDouble() * 100) / 100);
            // An equal total is not written, so merely moving through the rows does not mark the
            // master row as changed.
            if (m->field(totalField()) != total) m->setField(totalField(), total);
        }
    }
    // The window's hook runs after the total is set and before the form is told of the master's
    // change, even when the master has no current row.
    if (FoundError) FoundError();
    // The master row is the window's: its save sends the new total with the rest of the row.
    if (ui::oform* f = ui::oformOf(this)) f->UpdateRecord(m->name());
    refreshTotal();
}

void slavebase::AddClick()
{
    if (!cmdAdd->isEnabled()) {
        core::ui().beep();
        return;
    }
    // Through the grid and back, so that a cell being edited is handed over first.
    ogGrid->setFocus(Qt::OtherFocusReason);
    cmdAdd->setFocus(Qt::OtherFocusReason);
    // Earlier edits go out first; a refusal is shown there but does not prevent the new row.
    SendEdits();
    Alias* m = master();
    Alias* d = detail();
    if (!inited_ || !m || !d || m->eof()) {
        core::ui().beep();
        return;
    }
    const qint64 parentId = m->field(kId).toInt();
    // The server creates the row before the cursor does, so a refusal leaves no local row behind,
    // and the local one starts with its real key and its link to the master.
    const qint64 id = core::SQLInsert(NameBase, linkField(), QString::number(parentId));
    if (id <= 0) {
        failed(lastServerMessage(), ui::kAddFailed + QLatin1Char(':'));
        return;
    }
    // Held during the append so that a grid move it causes cannot send the row before it is
    // remembered.
    sending_ = true;
    if (!d->append({{kId, Value::integer(id)}, {linkField(), Value::integer(parentId)}}) ||
        d->commit(true) == engine::CommitResult::Failed) {
        d->revert();
        sending_ = false;
        core::ui().message(d->lastError(), kErrorTitle, core::Icon::Stop);
        return;
    }
    const qint64 recno = d->recNo();
    // Remembered as it stands, the new row is not seen as an edit until something is typed into
    // it.
    for (const Row& r : readRows())
        if (r.recno == recno) remember(r);
    sending_ = false;
    Refresh();
    // The position is set again after the refresh, and the grid is then led to the same record; a
    // record the grid does not show gives a row below 0 and is not selected.
    d->go(recno);
    ogGrid->syncToAlias();
    const int row = ogGrid->aliasModel()->rowOf(recno);
    if (row >= 0) ogGrid->setCurrentIndex(ogGrid->model()->index(row, 0));
    ogGrid->setFocus(Qt::OtherFocusReason);
}

void slavebase::DelClick()
{
    Alias* d = detail();
    if (!cmdDel->isEnabled() || !inited_ || !d || d->eof()) {
        core::ui().beep();
        return;
    }
    engine::Session& s = core::session();
    const bool showed = s.showDeleted();
    // Deleted rows are made visible so that the current row stays reachable once marked and a
    // second press can restore it. The setting belongs to the whole session, so no return may be
    // added before it is put back.
    s.setShowDeleted(true);
    commitDetail();
    const qint64 id = d->field(kId).toInt();
    bool changed = false;
    if (removed_.contains(id)) {
        // Its deletion has reached the server: there is nothing left to restore.
        core::ui().beep();
    } else if (d->isDeleted()) {
        changed = d->recall();
    } else {
        changed = d->deleteRow();
    }
    if (changed && d->commit(true) == engine::CommitResult::Failed) {
        d->revert();
        changed = false;
        core::ui().message(d->lastError(), kErrorTitle, core::Icon::Stop);
    }
    if (changed) {
        // The record is asked for its state after the commit, so the drawing set follows what was
        // stored, for a deletion and a restoration alike.
        if (d->isDeleted())
            deletedRecnos_.insert(d->recNo());
        else
            deletedRecnos_.remove(d->recNo());
        Calculate();
    }
    s.setShowDeleted(showed);
    Refresh();
    ogGrid->setFocus(Qt::OtherFocusReason);
}

bool slavebase::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    // F6 and F8 count only without Shift, Alt or Ctrl; other combinations pass on to the base
    // class.
    if (nShiftAltCtrl != ui::keys::ShiftNone) return false;
    if (nKeyCode == ui::keys::F6) {
        AddClick();
        return true;
    }
    if (nKeyCode == ui::keys::F8) {
        DelClick();
        return true;
    }
    return false;
}

void slavebase::keyPressEvent(QKeyEvent* e)
{
    const ui::KeyCode k = ui::keyCodeOf(e);
    if (k.code != 0 && KeyPress(k.code, k.shift)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool slavebase::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == cmdAdd || watched == cmdDel) {
        if (e->type() == QEvent::KeyPress) {
            // A focused button takes its own key: F6 on Add, F7 (and F8) on Delete.
            const ui::KeyCode k = ui::keyCodeOf(static_cast<QKeyEvent*>(e));
            if (watched == cmdAdd && k.code == ui::keys::F6) {
                AddClick();
                return true;
            }
            if (watched == cmdDel && (k.code == ui::keys::F7 || k.code == ui::keys::F8)) {
                DelClick();
                return true;
            }
        }
        // Swallowed with a beep, so a click on a disabled button does not travel on to the
        // container.
        if (e->type() == QEvent::MouseButtonPress && !static_cast<QWidget*>(watched)->isEnabled()) {
            core::ui().beep();
            return true;
        }
    } else if (e->type() == QEvent::Close && inited_) {
        // A window closed with Save sends what is still unsent; a refusal keeps it open.
        auto* form = qobject_cast<ui::oform*>(watched);
        // The tests run from cheap to costly, and Save is called only for a window closing with
        // "Save" that still has something to send.
        if (form && form->Exit == QLatin1String("Save") && hasUnsent() && !Save()) {
            // Exit is reset so that a later close is not taken for a save again. Ignoring the
            // event and returning true keeps the form's own close handling from running.
            form->Exit = QStringLiteral("NoSave");
            e->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool SaveChildRows(QWidget* form)
{
    if (!form) return true;
    // The first refusal stops the run. Each slavebase saves in a unit of its own, so rows already
    // saved by earlier containers are undone only by a transaction that surrounds this call.
    for (slavebase* b : form->findChildren<slavebase*>())
        if (!b->Save()) return false;
    for (slavetable* t : form->findChildren<slavetable*>())
        if (!t->Save()) return false;
    return true;
}

void registerOracleSlaveForms() {}

} // namespace ui::oracle
