#pragma once
// A data folder built from the delivered table images, as the program opens it, with the minors'
// windows registered, a logged-in user with a row of his own in ListUser, and helpers to add
// persons, materials, links and handbook rows and to read what is stored.
#include "../core/startup/DeliveredFolder.h"
#include "UiTestSupport.h"

#include "core/Ids.h"
#include "core/startup/ColumnCatalogue.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/records/ChildrenForms.h"
#include "ui/records/History.h"
#include "ui/records/ProtokolList.h"

#include <QMenu>

namespace childrentest {

using engine::Value;

class ChildrenTest : public openertest::DeliveredFolderTest
{
  protected:
    void SetUp() override
    {
        uitest::app();
        DeliveredFolderTest::SetUp();
        core::setUserInterface(&ui);
        core::globals().pcNameUser = QStringLiteral("Тест");
        core::globals().pcNetName = QStringLiteral("Тест");
        ui::registerToolkitForms();
        ui::registerChildrenForms();
        ASSERT_TRUE(core::createimagereports());
        add("ListUser", {{"Id", Value::integer(7)}, {"Name", Value::text("Тест")}, {"DopFilterForm1", Value::logical(true)}});
        core::globals().pnIdListUser = 7;
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        OpenerTest::TearDown();
        // The neighbours' windows the tests stood in for are theirs again.
        ui::registerToolkitForms();
        ui::registerProtokolForms();
        ui::registerHistoryForms();
    }

    static engine::Alias* alias(const QString& name) { return core::session().alias(name); }

    void person(qint64 id, int kind, const QString& fio, const QVector<QPair<QString, Value>>& more = {})
    {
        QVector<QPair<QString, Value>> v{{"Id", Value::integer(id)}, {"Children", Value::number(kind)}, {"FIO", Value::text(fio)}};
        v += more;
        add("Person", v);
    }
    void material(qint64 id, qint64 person, const QDate& hearing = QDate(), const QVector<QPair<QString, Value>>& more = {})
    {
        QVector<QPair<QString, Value>> v{{"Id", Value::integer(id)},
                                         {"Children", Value::number(1)},
                                         {"IdPerson", Value::integer(person)},
                                         {"KomissDate", Value::date(hearing)}};
        v += more;
        add("Protokol", v);
    }
    void link(qint64 id, qint64 adult, qint64 minor)
    {
        add("AdultChildren",
            {{"Id", Value::integer(id)}, {"IdAdult", Value::integer(adult)}, {"IdChildren", Value::integer(minor)}});
    }
    void handbook(const QString& table, qint64 id, const QString& name)
    {
        add(table, {{"Id", Value::integer(id)}, {"Name", Value::text(name)}});
    }
    // The stored value of a column of an undeleted row, read past every alias.
    static Value stored(const QString& table, qint64 id, const QString& field)
    {
        engine::Alias* a = alias(table);
        return core::session().scalar(QStringLiteral("SELECT \"%1\" FROM %2 WHERE \"Id\" = ? AND _deleted = 0")
                                          .arg(field, a->container()->storageName(a->tableName())),
                                      {Value::integer(id)});
    }
    static qint64 count(const QString& table, const QString& where = "1 = 1", const QVector<Value>& params = {})
    {
        engine::Alias* a = alias(table);
        return core::session()
            .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND %2")
                        .arg(a->container()->storageName(a->tableName()), where),
                    params)
            .toInt();
    }
    // Sets switches of the user's row and commits them.
    void userSet(const QVector<QPair<QString, Value>>& values)
    {
        engine::Alias* u = alias("ListUser");
        ASSERT_TRUE(u->locate("\"Id\" = 7") && u->found());
        ASSERT_TRUE(u->setFields(values));
        ASSERT_NE(u->commit(true), engine::CommitResult::Failed);
    }
    static bool userFlag(const QString& field) { return stored("ListUser", 7, field).toBool(); }

    // The texts of one column of a cursor, in its order.
    static QStringList column(const QString& cursor, const QString& field)
    {
        QStringList out;
        engine::Alias* c = alias(cursor);
        if (!c) return out;
        const qint64 back = c->eof() ? 0 : c->recNo();
        for (c->goTop(); !c->eof(); c->skip()) out << c->field(field).toString().trimmed();
        if (back > 0) c->go(back);
        return out;
    }

    uitest::RecordingUi ui;
};

// Runs `step` in the next modal window once it is open and active, as the user finds it.
inline void whenActive(std::function<void(QWidget*)> step)
{
    uitest::whenModal([step](QWidget* m) {
        QApplication::setActiveWindow(m);
        m->activateWindow();
        QCoreApplication::processEvents();
        step(m);
    });
}

using uitest::barTexts;
using uitest::whenPopup;

// Chooses the bar of an open menu with this text by the keyboard; an empty text dismisses it.
inline void chooseBar(QMenu* m, const QString& text)
{
    if (!text.isEmpty())
        for (QAction* a : m->actions())
            if (a->text() == text) {
                m->setActiveAction(a);
                QTest::keyClick(m, Qt::Key_Return);
                return;
            }
    QTest::keyClick(m, Qt::Key_Escape);
}

} // namespace childrentest
