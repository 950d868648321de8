#pragma once
// What the address and employment history tests share: the case tables a history needs (persons,
// addresses, employment rows, towns, streets, study and work places) in the test container, a
// stand-in person editor holding the person's row in its work area, a stand-in handbook picker
// that records how it was opened and hands back a chosen value, and a step runner for the modal
// windows.
#include "UiTestSupport.h"

#include "ui/controls/select.h"
#include "ui/forms/HandBook.h"
#include "ui/forms/workarea.h"
#include "ui/records/History.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace historytest {

using engine::Field;
using engine::FieldType;
using engine::Value;

inline engine::Schema personSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Children", FieldType::Numeric, 1));
    s.append(Field::make("FIO", FieldType::Character, 100));
    s.append(Field::make("Adress", FieldType::Character, 150));
    s.append(Field::make("IdHB_School", FieldType::Integer));
    s.append(Field::make("IdHB_Work", FieldType::Integer));
    s.append(Field::make("Dolvn", FieldType::Character, 100));
    return s;
}

inline engine::Schema adressSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("IdPerson", FieldType::Integer));
    s.append(Field::make("Date", FieldType::Date));
    s.append(Field::make("Index", FieldType::Character, 6));
    s.append(Field::make("Town", FieldType::Character, 60));
    s.append(Field::make("Street", FieldType::Character, 60));
    s.append(Field::make("House", FieldType::Character, 10));
    s.append(Field::make("Flat", FieldType::Character, 10));
    s.append(Field::make("Comm", FieldType::Character, 100));
    return s;
}

inline engine::Schema employmentSchema()
{
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("IdPerson", FieldType::Integer));
    s.append(Field::make("Date", FieldType::Date));
    s.append(Field::make("IdHB_School", FieldType::Integer));
    s.append(Field::make("IdHB_Work", FieldType::Integer));
    s.append(Field::make("Dolvn", FieldType::Character, 100));
    s.append(Field::make("Comm", FieldType::Character, 100));
    return s;
}

// How the stand-in picker was opened, and what it hands back.
struct PickerCall
{
    ui::FormArgs args;
};

class HistoryTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        engine::Session& s = core::session();
        engine::Container* db = s.container("Quorvel");
        ASSERT_NE(db, nullptr);
        engine::Schema town, street, named;
        town.append(Field::make("Id", FieldType::Integer));
        town.append(Field::make("Name", FieldType::Character, 60));
        town.append(Field::make("Index", FieldType::Character, 6));
        street.append(Field::make("Id", FieldType::Integer));
        street.append(Field::make("Town", FieldType::Character, 60));
        street.append(Field::make("Name", FieldType::Character, 60));
        named.append(Field::make("Id", FieldType::Integer));
        named.append(Field::make("Name", FieldType::Character, 100));
        const QVector<QPair<QString, engine::Schema>> tables{
            {"Person", personSchema()}, {"Adress", adressSchema()}, {"Employment", employmentSchema()},
            {"HB_Town", town},          {"HB_Street", street},      {"HB_School", named},
            {"HB_Work", named}};
        for (const auto& [name, schema] : tables) {
            ASSERT_TRUE(db->createTable(name, schema, name)) << name.toStdString();
            ASSERT_TRUE(db->createTag(name, "Index On Id Tag Id"));
            engine::Alias* a = s.use(name);
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
        ui::clearEditedPersons();
        ui::registerHistoryForms();
        ui::registerForm("HandBook", "ofrmHandBookStandIn", [this](const ui::FormArgs& args) -> QVariant {
            pickerCalls.append(PickerCall{args});
            if (!pickValue.isNull()) ui::deliverPick(args.value(3), pickValue, 0);
            return {};
        });
    }
    void TearDown() override
    {
        ui::registerHandbookForms();
        ui::clearEditedPersons();
        editor.reset();
        UiTest::TearDown();
    }

    void add(const QString& table, const QVector<QPair<QString, Value>>& values, bool deleted = false)
    {
        engine::Alias* a = core::session().alias(table);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->append(values)) << a->lastError().toStdString();
        ASSERT_NE(a->commit(true), engine::CommitResult::Failed) << a->lastError().toStdString();
        if (deleted) {
            ASSERT_TRUE(a->deleteRow());
            ASSERT_NE(a->commit(true), engine::CommitResult::Failed);
        }
    }
    void person(qint64 id, const QString& fio, const QString& adress = QString(), qint64 school = 0,
                qint64 work = 0, const QString& dolvn = QString())
    {
        add("Person", {{"Id", Value::integer(id)},
                       {"Children", Value::number(1)},
                       {"FIO", Value::text(fio)},
                       {"Adress", Value::text(adress)},
                       {"IdHB_School", Value::integer(school)},
                       {"IdHB_Work", Value::integer(work)},
                       {"Dolvn", Value::text(dolvn)}});
    }
    void address(qint64 id, qint64 personId, const QDate& date, const QString& town,
                 const QString& street = "", const QString& house = "", const QString& flat = "",
                 const QString& index = "", const QString& comm = "")
    {
        add("Adress", {{"Id", Value::integer(id)},
                       {"IdPerson", Value::integer(personId)},
                       {"Date", Value::date(date)},
                       {"Index", Value::text(index)},
                       {"Town", Value::text(town)},
                       {"Street", Value::text(street)},
                       {"House", Value::text(house)},
                       {"Flat", Value::text(flat)},
                       {"Comm", Value::text(comm)}});
    }
    void employment(qint64 id, qint64 personId, const QDate& date, qint64 school, qint64 work,
                    const QString& dolvn = "", bool deleted = false)
    {
        add("Employment",
            {{"Id", Value::integer(id)},
             {"IdPerson", Value::integer(personId)},
             {"Date", Value::date(date)},
             {"IdHB_School", Value::integer(school)},
             {"IdHB_Work", Value::integer(work)},
             {"Dolvn", Value::text(dolvn)}},
            deleted);
    }
    void named(const QString& table, qint64 id, const QString& name)
    {
        add(table, {{"Id", Value::integer(id)}, {"Name", Value::text(name)}});
    }
    void town(qint64 id, const QString& name, const QString& index)
    {
        add("HB_Town",
            {{"Id", Value::integer(id)}, {"Name", Value::text(name)}, {"Index", Value::text(index)}});
    }
    void street(qint64 id, const QString& townName, const QString& name)
    {
        add("HB_Street",
            {{"Id", Value::integer(id)}, {"Town", Value::text(townName)}, {"Name", Value::text(name)}});
    }

    // A stand-in for the person editor: an object whose work area over Person stands on the person.
    QObject* personEditor(qint64 id)
    {
        editor = std::make_unique<QObject>();
        editor->setObjectName("ofrmListEditChildren");
        editorArea = ui::openWorkArea("Person", editor.get(), id);
        EXPECT_FALSE(editorArea.isEmpty());
        ui::notePersonEdited(id);
        return editor.get();
    }
    engine::Alias* editorRow() { return core::session().alias(editorArea); }
    // A field of the person's row as the person editor holds it (the pending value included).
    Value editorField(const QString& field) { return editorRow()->field(field); }
    // The stored field of a row, whatever is pending in any window.
    Value storedField(const QString& table, qint64 id, const QString& field)
    {
        engine::Alias* a = core::session().alias(table);
        return core::session().scalar(QStringLiteral("SELECT \"%1\" FROM %2 WHERE \"Id\" = ?")
                                          .arg(field, a->container()->storageName(a->tableName())),
                                      {Value::integer(id)});
    }
    qint64 count(const QString& table, const QString& where)
    {
        engine::Alias* a = core::session().alias(table);
        return core::session()
            .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                        .arg(a->container()->storageName(a->tableName()), where))
            .toInt();
    }

    std::unique_ptr<QObject> editor;
    QString editorArea;
    QVector<PickerCall> pickerCalls;
    QVariant pickValue;
};

// Runs `step` once the window of this name is the active modal window. A window that never comes
// fails the test and closes whatever modal window stands, so that the test goes on.
inline void whenWindow(const QString& name, std::function<void(QWidget*)> step, int tries = 300)
{
    QTimer::singleShot(10, [name, step, tries] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m->objectName() == name && m->isVisible()) {
            step(m);
        } else if (tries > 0) {
            whenWindow(name, step, tries - 1);
        } else {
            ADD_FAILURE() << "window " << name.toStdString() << " did not open";
            if (m) m->close();
        }
    });
}

template <class W> W* find(QWidget* w, const QString& name)
{
    W* c = w->findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// A click on a button as the user gives it; returns once whatever it opened modally is closed.
inline void click(QWidget* w, const QString& name)
{
    if (auto* b = find<QAbstractButton>(w, name)) QTest::mouseClick(b, Qt::LeftButton);
}

// Gives the box the focus, replaces its text by typing, and leaves it with Tab.
inline void retype(QWidget* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) edit->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    uitest::typeText(box, text);
}

inline void leave(QWidget* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace historytest
