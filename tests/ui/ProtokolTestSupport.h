#pragma once
// A data folder built from the delivered table images, as the program opens it, with the
// incoming-material windows registered, a logged-in user with a row of his own in ListUser and
// helpers to add persons, materials and links.
#include "../core/startup/DeliveredFolder.h"
#include "UiTestSupport.h"

#include "core/Ids.h"
#include "core/startup/ColumnCatalogue.h"
#include "core/startup/Startup.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/records/ProtokolList.h"

#include <QMenu>

namespace protokoltest {

using engine::Value;

class ProtokolTest : public openertest::DeliveredFolderTest
{
  protected:
    void SetUp() override
    {
        uitest::app();
        DeliveredFolderTest::SetUp();
        ASSERT_NE(core::session().alias("Protokol"), nullptr);
        core::setUserInterface(&ui);
        core::globals().pcNameUser = QStringLiteral("Тест");
        core::globals().pcNetName = QStringLiteral("Тест");
        ui::registerToolkitForms();
        ui::registerProtokolForms();
        ASSERT_TRUE(core::createimagereports());
        add("ListUser", {{"Id", Value::integer(7)},
                         {"Name", Value::text("Тест")},
                         {"DopFilterForm2", Value::logical(false)}});
        core::globals().pnIdListUser = 7;
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        OpenerTest::TearDown();
        // What the tests registered goes again (an empty entry answers as an unknown name), so
        // later tests find the registry as the program leaves it.
        for (const char* command : {"WordListMenu", "prnF199", "prnPostanovil", "TypePerson"})
            ui::registerCommand(QString::fromLatin1(command), {});
        for (const char* form :
             {"prnZaprosPerson", "VW_Protokol", "ListEditProtokol", "ListEditProtokolDop", "EditMemo"})
            ui::registerForm(QString::fromLatin1(form), QString(), {});
        ui::registerToolkitForms();
    }

    static engine::Alias* alias(const QString& name) { return core::session().alias(name); }

    void person(qint64 id, int kind, const QString& fio, const QString& sex = "М",
                const QDate& birth = QDate(), const QString& phone = QString())
    {
        add("Person", {{"Id", Value::integer(id)},
                       {"Children", Value::number(kind)},
                       {"FIO", Value::text(fio)},
                       {"Sex", Value::text(sex)},
                       {"BirthDay", Value::date(birth)},
                       {"Phone", Value::text(phone)}});
    }
    void material(qint64 id, int kind, qint64 person = 0, const QDate& hearing = QDate(),
                  const QVector<QPair<QString, Value>>& more = {})
    {
        QVector<QPair<QString, Value>> v{{"Id", Value::integer(id)},
                                         {"Children", Value::number(kind)},
                                         {"IdPerson", Value::integer(person)},
                                         {"KomissDate", Value::date(hearing)}};
        v += more;
        add("Protokol", v);
    }
    void link(qint64 id, qint64 adult, qint64 minor)
    {
        add("AdultChildren", {{"Id", Value::integer(id)},
                              {"IdAdult", Value::integer(adult)},
                              {"IdChildren", Value::integer(minor)}});
    }
    void handbook(const QString& table, qint64 id, const QString& name)
    {
        add(table, {{"Id", Value::integer(id)}, {"Name", Value::text(name)}});
    }
    // The stored value of a column of a row, read past every alias.
    static Value stored(const QString& table, qint64 id, const QString& field)
    {
        engine::Alias* a = alias(table);
        return core::session().scalar(
            QStringLiteral("SELECT \"%1\" FROM %2 WHERE \"Id\" = ? AND _deleted = 0")
                .arg(field, a->container()->storageName(a->tableName())),
            {Value::integer(id)});
    }
    static qint64 count(const QString& table, const QString& where = "1 = 1",
                        const QVector<Value>& params = {})
    {
        engine::Alias* a = alias(table);
        return core::session()
            .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE _deleted = 0 AND %2")
                        .arg(a->container()->storageName(a->tableName()), where),
                    params)
            .toInt();
    }
    // Sets a switch of the user's row and commits it.
    void userSet(const QVector<QPair<QString, Value>>& values)
    {
        engine::Alias* u = alias("ListUser");
        ASSERT_TRUE(u->locate("\"Id\" = 7") && u->found());
        ASSERT_TRUE(u->setFields(values));
        ASSERT_NE(u->commit(true), engine::CommitResult::Failed);
    }

    uitest::RecordingUi ui;
};

using uitest::barTexts;
using uitest::whenPopup;

// Chooses the bar of an open menu with this text by the keyboard, as a user does.
inline void chooseBar(QMenu* m, const QString& text)
{
    for (QAction* a : m->actions())
        if (a->text() == text) {
            m->setActiveAction(a);
            QTest::keyClick(m, Qt::Key_Return);
            return;
        }
    ADD_FAILURE() << "no bar " << text.toStdString();
    m->close();
}

} // namespace protokoltest
