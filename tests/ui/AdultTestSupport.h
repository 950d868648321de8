#pragma once
// The adults' and other offenders' windows over a data folder built from the delivered table
// images (the minors' fixture), with a stand-in for the minors' list as a picker and helpers to
// open an editor and drive it.
#include "ChildrenTestSupport.h"

#include "ui/controls/read_textbox.h"
#include "ui/forms/okcancel.h"
#include "ui/records/AdultEdit.h"
#include "ui/records/AdultForms.h"
#include "ui/records/ChildrenForms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace adulttest {

using engine::Value;

class AdultTest : public childrentest::ChildrenTest
{
  protected:
    void SetUp() override
    {
        ChildrenTest::SetUp();
        ui::registerAdultForms();
    }
    void TearDown() override
    {
        ChildrenTest::TearDown();
        ui::registerChildrenForms();
        ui::registerAdultForms();
    }

    // Opens an editor ("ListEditAdult" or "ListEditOther") on a person and runs `step` in it; the
    // editor is left by `step`, or by "Отмена" (answered Yes) when it is still open afterwards.
    void edit(const QString& form, qint64 id, std::function<void(ui::ListEditAdult*)> step,
              QObject* list = nullptr)
    {
        bool ran = false;
        uitest::whenModal([&](QWidget* m) {
            auto* e = qobject_cast<ui::ListEditAdult*>(m);
            ASSERT_NE(e, nullptr);
            QApplication::setActiveWindow(e);
            e->activateWindow();
            QCoreApplication::processEvents();
            ran = true;
            step(e);
            if (ui::findWindow(e->objectName())) {
                ui.answers.prepend(true);
                e->OkCancel->Cancel();
            }
        });
        ui::openForm(form, {id, QVariant::fromValue(list)});
        EXPECT_TRUE(ran) << ui.messages.join("|").toStdString();
    }

    // Puts a stand-in under "VW_Children" that answers as a picker: the minor in `pickAnswer`
    // goes into the receiver's value (nothing: cancelled); `pickStart` keeps the value it found.
    void standInPicker()
    {
        ui::registerForm("VW_Children", "ofrmViewerListChildren",
                         [this](const ui::FormArgs& args) -> QVariant {
                             ++picks;
                             auto* receiver = qobject_cast<QWidget*>(args.value(0).value<QObject*>());
                             EXPECT_NE(receiver, nullptr);
                             if (!receiver) return {};
                             pickStart = receiver->property("Value").toLongLong();
                             if (pickAnswer.isValid()) receiver->setProperty("Value", pickAnswer);
                             return {};
                         });
    }

    static void retype(ui::read_textbox* box, const QString& text)
    {
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        uitest::typeText(box, text);
    }
    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    template <class W> static W* in(QWidget* w, const QString& name)
    {
        W* c = w->findChild<W*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // The texts of a grid's cells in one column.
    static QStringList cells(QAbstractItemView* g, int col)
    {
        QStringList out;
        QAbstractItemModel* m = g->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->data(m->index(r, col)).toString().trimmed();
        return out;
    }

    QVariant pickAnswer;
    qint64 pickStart = -1;
    int picks = 0;
};

} // namespace adulttest
