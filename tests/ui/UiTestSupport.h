#pragma once
// What the window tests share: the application under the offscreen platform, a recording user
// interface, a temporary data folder with the database container Quorvel open (the window
// memory SizeForm and a small table of people to bind controls to), the screenshots, and key
// and mouse helpers that go through the application's event delivery.
#include "core/Data.h"
#include "core/FreeTables.h"
#include "core/Globals.h"
#include "core/Ids.h"
#include "core/UserInterface.h"
#include "engine/Session.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QDir>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#ifndef QUORVEL_QSTRING_PRINTTO
#define QUORVEL_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif

namespace uitest {

inline QApplication* app()
{
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qApp ? nullptr : new QApplication(argc, argv);
    return a ? a : static_cast<QApplication*>(QCoreApplication::instance());
}

// Saves a PNG of the window into the folder named by QUORVEL_SCREENSHOTS, when it is set.
inline void screenshot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
    if (folder.isEmpty() || !w) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Types a text into a widget as the keyboard does, Cyrillic included (QTest::keyClicks takes
// only ASCII).
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Records what core code says to the user; questions are answered from a queue (default No).
class RecordingUi : public core::UserInterface
{
  public:
    void message(const QString& text, const QString& title, core::Icon) override
    {
        messages << text;
        titles << title;
    }
    bool question(const QString& text, const QString&, core::Icon, bool) override
    {
        questions << text;
        if (answers.isEmpty()) return false;
        return answers.takeFirst();
    }
    void notice(const QString& text) override { notices << text; }
    void beep() override { ++beeps; }
    QStringList messages, titles, questions, notices;
    QList<bool> answers;
    int beeps = 0;
};

inline engine::Schema peopleSchema()
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("Name", FieldType::Character, 30));
    s.append(Field::make("Born", FieldType::Date));
    s.append(Field::make("Summa", FieldType::Numeric, 12, 2));
    s.append(Field::make("Minor", FieldType::Logical));
    s.append(Field::make("Note", FieldType::Memo));
    s.append(Field::make("Code", FieldType::Character, 10));
    return s;
}

inline engine::Schema sizeFormSchema()
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("NameUser", FieldType::Character, 30));
    s.append(Field::make("NameForm", FieldType::Character, 60));
    s.append(Field::make("Left", FieldType::Numeric, 5));
    s.append(Field::make("Top", FieldType::Numeric, 5));
    s.append(Field::make("Width", FieldType::Numeric, 5));
    s.append(Field::make("Height", FieldType::Numeric, 5));
    s.append(Field::make("OpenForm", FieldType::Logical));
    return s;
}

// The per-user grid tables as their images define them.
inline engine::Schema showColumnSchema()
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("CodeGrid", FieldType::Character, 120));
    s.append(Field::make("NameField", FieldType::Character, 150));
    s.append(Field::make("Caption", FieldType::Character, 100));
    s.append(Field::make("Show", FieldType::Logical));
    s.append(Field::make("Width", FieldType::Numeric, 5));
    s.append(Field::make("Alignment", FieldType::Numeric, 1));
    s.append(Field::make("User", FieldType::Character, 30));
    s.append(Field::make("Order", FieldType::Numeric, 4));
    return s;
}

// `withItalic` false leaves out FontItalic, as a table of an older layout would.
inline engine::Schema gridDesignSchema(bool withItalic = true)
{
    using engine::Field;
    using engine::FieldType;
    engine::Schema s;
    s.append(Field::make("Id", FieldType::Integer));
    s.append(Field::make("CodeGrid", FieldType::Character, 120));
    s.append(Field::make("NameUser", FieldType::Character, 30));
    s.append(Field::make("FontName", FieldType::Character, 50));
    s.append(Field::make("FontSize", FieldType::Numeric, 3));
    s.append(Field::make("FontBold", FieldType::Numeric, 1));
    if (withItalic) s.append(Field::make("FontItalic", FieldType::Numeric, 1));
    s.append(Field::make("HeaderHeight", FieldType::Numeric, 4));
    s.append(Field::make("RowHeight", FieldType::Numeric, 4));
    return s;
}

// A data folder with the container Quorvel: SizeForm (tag ind) and People (tags Id, Name), both
// open shared and buffered as the opener opens tables.
class UiTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        core::resetSession();
        core::globals().reset();
        core::globals().pcPath = dir.path() + QLatin1Char('/');
        core::globals().pcNameUser = QStringLiteral("Тест");
        core::globals().pcNetName = QStringLiteral("Тест");
        core::setUserInterface(&ui);
        ui::registerToolkitForms(); // the program's own forms, whatever an earlier test left
        engine::Session& s = core::session();
        const QString path = dir.filePath(QStringLiteral("Quorvel.db"));
        ASSERT_TRUE(engine::Session::createContainerFile(path));
        engine::Container* db = s.openContainer(path, QStringLiteral("Quorvel"));
        ASSERT_NE(db, nullptr) << s.lastError().toStdString();
        ASSERT_TRUE(db->createTable("SizeForm", sizeFormSchema(), "Размеры окон"));
        ASSERT_TRUE(db->createTag("SizeForm", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag("SizeForm", "Index On upper(trim(NameUser) || '!' || trim(NameForm)) Tag ind"));
        ASSERT_TRUE(db->createTable("People", peopleSchema(), "Люди"));
        ASSERT_TRUE(db->setCaption("People", "Name", "ФИО"));
        ASSERT_TRUE(db->createTag("People", "Index On Id Tag Id"));
        ASSERT_TRUE(db->createTag("People", "Index On upper(Name) Tag Name"));
        const QString idDbf = core::freeTablePath(dir.path() + QLatin1Char('/'), QStringLiteral("IdDbf"));
        ASSERT_TRUE(s.createFreeTable(idDbf, core::idDbfSchema()));
        engine::Alias* counter = s.useFree(idDbf, QStringLiteral("IdDbf"));
        ASSERT_NE(counter, nullptr) << s.lastError().toStdString();
        counter->setBuffering(engine::Buffering::OptimisticRow);
        for (const char* t : {"SizeForm", "People"}) {
            engine::Alias* a = s.use(QString::fromLatin1(t));
            ASSERT_NE(a, nullptr) << s.lastError().toStdString();
            a->setBuffering(engine::Buffering::OptimisticRow);
        }
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        core::resetSession();
        core::globals().reset();
        core::setUserInterface(nullptr);
        ui::registerToolkitForms(); // a test may have put a stand-in under a tool's name
    }

    // Adds committed rows to People: Id 1..n with the given names.
    void addPeople(const QStringList& names)
    {
        engine::Alias* a = core::session().alias("People");
        ASSERT_NE(a, nullptr);
        QVector<QVector<engine::Value>> rows;
        qint64 id = 1;
        for (const QString& n : names)
            rows.append({engine::Value::integer(id++), engine::Value::text(n), engine::Value::date(QDate()),
                         engine::Value::number(0), engine::Value::logical(false), engine::Value::text(QString()),
                         engine::Value::text(QString())});
        ASSERT_TRUE(a->appendRows(rows)) << a->lastError().toStdString();
        a->goTop();
    }

    template <class W> static W* child(QObject* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }

    QTemporaryDir dir;
    RecordingUi ui;
};

// Runs `step` once the next modal window is open (a QTimer that fires inside its event loop).
// It looks for ten seconds: on a loaded machine a file dialog can take seconds to come up, and
// a dialog that comes after the looking has stopped would wait for a user forever.
inline void whenModal(std::function<void(QWidget*)> step, int tries = 1000)
{
    QTimer::singleShot(10, [step, tries] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            step(m);
        } else if (tries > 0) {
            whenModal(step, tries - 1);
        }
    });
}

// Runs `step` once the next pop-up menu is open.
inline void whenPopup(std::function<void(QMenu*)> step, int tries = 1000)
{
    QTimer::singleShot(10, [step, tries] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            step(m);
        else if (tries > 0)
            whenPopup(step, tries - 1);
    });
}

// The bars of a menu as their texts, "-" for a separator.
inline QStringList barTexts(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

} // namespace uitest
