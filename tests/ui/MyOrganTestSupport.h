#pragma once
// What the organisation handbook tests share: the database Public of a month folder with the
// organisations, own organisations, banks, kinds of activity and the workstation row, and
// spreadsheet templates whose defined names sit one under another in column B of their sheet.
#include "UiTestSupport.h"

#include "core/month/MonthFolders.h"

#include <QFileInfo>

namespace orgtest {

using engine::Field;
using engine::FieldType;
using engine::Value;
using Row = QVector<QPair<QString, Value>>;

inline engine::Schema textSchema(const QStringList& numbers, const QStringList& texts)
{
    engine::Schema s;
    for (const QString& n : numbers)
        s.append(Field::make(n, FieldType::Integer));
    for (const QString& t : texts)
        s.append(Field::make(t, FieldType::Character, 100));
    return s;
}

inline engine::Schema enterprSchema()
{
    return textSchema({"Id", "KPP", "Action", "Konvert", "IdType"},
                      {"BriefName", "FuelName", "Called", "INN", "RegNomer", "Adres", "Phone", "OKOHX", "OKPO", "Bank",
                       "BIK", "RS",
                       "KS", "KSBank", "DolvnBoss", "FIOBoss", "FIOGlBux", "Gruz", "DolvnBoss1", "FIOBoss1", "Ustav",
                       "BossAndBriefName", "FIOBoss2", "PhoneBoss", "FIOGlBux1", "PhoneGlBux1", "FIOOtv", "PhoneOtv",
                       "Comm", "Removed"});
}

inline engine::Schema myOrganSchema()
{
    return textSchema({"ID", "KPP", "IdBank"},
                      {"BriefName", "FuelName", "Adres", "Phone", "OKOHX", "OKPO", "INN", "DolvnBoss", "FioBoss",
                       "FIOGlBux", "PhoneGlBux", "Removed", "DolvnBoss1", "FIOBoss1", "Ustav", "BossAndBriefName",
                       "Comm", "RIC", "DogovorWithHeader", "PodHost"});
}

inline engine::Schema bankSchema()
{
    return textSchema({"Id"}, {"Name", "FullName", "RS", "KS", "KSBank", "BIK", "Removed"});
}

// Makes the Public container of a month with the organisation table (and, for the current month,
// the other tables) and returns it attached under `name`.
inline engine::Container* makePublic(const QString& month, const QString& name, bool current)
{
    engine::Session& s = core::session();
    const QString path = core::month::monthContainerPath(QStringLiteral("Public"), month, QString());
    QDir().mkpath(QFileInfo(path).path());
    if (!engine::Session::createContainerFile(path)) return nullptr;
    engine::Container* c = s.openContainer(path, name);
    if (!c) return nullptr;
    if (!c->createTable("Enterpr", enterprSchema()) || !c->createTag("Enterpr", "Index On Id Tag Id") ||
        !c->createTag("Enterpr", "Index On upper(BriefName) Tag BriefName"))
        return nullptr;
    if (!current) return c;
    if (!c->createTable("MyOrgan", myOrganSchema()) || !c->createTag("MyOrgan", "Index On ID Tag Id") ||
        !c->createTable("Bank", bankSchema()) || !c->createTag("Bank", "Index On Id Tag Id") ||
        !c->createTable("Action", textSchema({"Id"}, {"Name", "Removed"})) ||
        !c->createTag("Action", "Index On Id Tag Id") ||
        !c->createTable("Customer", textSchema({"Id", "MyOrgan"}, {})))
        return nullptr;
    return c;
}

// Adds committed rows to a table of a container; `deleted` rows are marked deleted after.
inline bool addRows(const QString& container, const QString& table, const QVector<Row>& rows,
                    const QVector<bool>& deleted = {})
{
    engine::Session& s = core::session();
    const QString alias = QStringLiteral("tmpAdd");
    engine::Alias* a = s.use(table, alias, container);
    if (!a) return false;
    bool ok = true;
    for (int i = 0; i < rows.size() && ok; ++i) {
        ok = a->append(rows[i]) && a->commit(true) != engine::CommitResult::Failed;
        if (ok && i < deleted.size() && deleted[i])
            ok = a->deleteRow() && a->commit(true) != engine::CommitResult::Failed;
    }
    s.close(alias);
    return ok;
}

// The split month 2024_05 with its neighbours' folders as a test asks; the current month's
// tables open under the aliases the wing uses.
class OrganisationsTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        core::Globals& g = core::globals();
        g.pcBriefName = QStringLiteral("Quorvel");
        g.plSplitMonth = true;
        g.pcWorkDir = QStringLiteral("2024_05");
        ASSERT_NE(makePublic(g.pcWorkDir, QStringLiteral("Public"), true), nullptr) << core::session().lastError().toStdString();
    }
    void openAliases()
    {
        engine::Session& s = core::session();
        for (const auto& [table, alias] : QVector<QPair<QString, QString>>{{"Enterpr", "Enterprise"},
                                                                          {"MyOrgan", "MyOrgan"},
                                                                          {"Bank", "Bank"},
                                                                          {"Action", "Action"},
                                                                          {"Customer", "Customer"}}) {
            engine::Alias* a = s.use(table, alias, QStringLiteral("Public"));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
    }
    // Makes a neighbouring month's organisations, closing its container afterwards.
    void neighbour(const QString& month, const QVector<Row>& rows, const QVector<bool>& deleted = {})
    {
        ASSERT_NE(makePublic(month, QStringLiteral("tmpMonth"), false), nullptr);
        ASSERT_TRUE(addRows(QStringLiteral("tmpMonth"), QStringLiteral("Enterpr"), rows, deleted));
        core::session().closeContainer(QStringLiteral("tmpMonth"));
    }
    // The organisations of the current month, rows marked deleted included: Id and short name.
    QStringList organisations()
    {
        engine::Session& s = core::session();
        engine::Container* c = s.container(QStringLiteral("Public"));
        QStringList out;
        engine::Alias* q = s.query(QStringLiteral("SELECT \"Id\", \"BriefName\", CASE WHEN _deleted THEN ' x' ELSE '' END AS \"Gone\" FROM %1 ORDER BY rowid")
                                       .arg(c->storageName(QStringLiteral("Enterpr"))),
                                   QStringLiteral("tmpOrgs"));
        if (!q) {
            ADD_FAILURE() << s.lastError().toStdString();
            return out;
        }
        for (q->goTop(); !q->eof(); q->skip(1))
            out << QStringLiteral("%1 %2%3")
                       .arg(q->field(0).toDouble())
                       .arg(q->field(1).toString().trimmed(), q->field(2).toString().trimmed().isEmpty() ? QString() : QStringLiteral(" x"));
        s.close(QStringLiteral("tmpOrgs"));
        return out;
    }
};

inline Row org(int id, const QString& name, const QString& removed = QString())
{
    return {{"Id", Value::number(id)}, {"BriefName", Value::text(name)}, {"Removed", Value::text(removed)}};
}

} // namespace orgtest
