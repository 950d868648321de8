/*
 * Holds a period as two month-folder strings and shows them as words in boxes that never write
 * back. A button click runs choose, which opens the month form, reads the answer from the shared
 * global pReturnForm, tests the order of the two months, stores the new one and emits
 * periodChanged. Code that assigns DateBegin or DateEnd directly must call Refresh itself, and
 * gets neither the order test nor the signal.
 */
#include "ui/controls/selectperiod.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"
#include "ui/shell/Windows.h"

#include <QHBoxLayout>
#include <QStyle>

namespace ui {

namespace {

// The suffix is joined only to a non-empty wording, so a folder without one leaves its box blank.
QString inWords(const QString& folder)
{
    const QString words = core::DateLitere(folder.trimmed());
    return words.isEmpty() ? QString() : words + selectperiod::kYear;
}

} // namespace

selectperiod::selectperiod(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    DateBegin = core::globals().pcWorkDir.trimmed();
    DateEnd = DateBegin;

    Inscription1 = new inscription(this, QStringLiteral("Inscription1"), kInscription);
    Label2 = new QLabel(kDash, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto makeBox = [this](const QString& boxName) {
        auto* box = new read_textbox(this, boxName);
        box->setEnabled(false);
        // Room for the longest month in words, "сентябрь 0000 г.".
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("сентябрь 0000 г.")) + 16);
        return box;
    };
    auto makeButton = [this](const QString& buttonName) {
        auto* b = new PictureButton(this);
        b->setObjectName(buttonName);
        b->setPicture(QStringLiteral("x-office-calendar"), QStyle::SP_FileDialogContentsView);
        b->setToolTip(kTip);
        return b;
    };
    txtDateBegin = makeBox(QStringLiteral("txtDateBegin"));
    imgDateBegin = makeButton(QStringLiteral("imgDateBegin"));
    txtDateEnd = makeBox(QStringLiteral("txtDateEnd"));
    imgDateEnd = makeButton(QStringLiteral("imgDateEnd"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Inscription1);
    layout->addWidget(txtDateBegin);
    layout->addWidget(imgDateBegin);
    layout->addWidget(Label2);
    layout->addWidget(txtDateEnd);
    layout->addWidget(imgDateEnd);
    layout->addStretch(1);

    connect(imgDateBegin, &QPushButton::clicked, this, [this] { chooseBegin(); });
    connect(imgDateEnd, &QPushButton::clicked, this, [this] { chooseEnd(); });
    Refresh();
}

void selectperiod::Refresh()
{
    txtDateBegin->setValue(engine::Value::text(inWords(DateBegin)));
    txtDateEnd->setValue(engine::Value::text(inWords(DateEnd)));
}

void selectperiod::choose(bool first)
{
    QString& target = first ? DateBegin : DateEnd;
    bool ok = false;
    openForm(kMonthForm, {target, true}, &ok);
    // pReturnForm counts only when ok is set; otherwise both months stay as they were.
    if (ok) {
        const QString picked = core::globals().pReturnForm.trimmed();
        if (!picked.isEmpty() && picked != target) {
            // The pair is tested before anything is stored. With "2003_03" to "2003_05", picking
            // "2003_06" as the first month gives "2003_06" > "2003_05" and is refused; an empty
            // other end skips the test.
            const QString begin = first ? picked : DateBegin.trimmed();
            const QString end = first ? DateEnd.trimmed() : picked;
            // Folder names are zero-padded "yyyy_mm", so their text order is the months' order.
            if (!begin.isEmpty() && !end.isEmpty() && begin > end) {
                core::ui().message(kOrderRefused, kOrderTitle, core::Icon::Exclamation);
            } else {
                target = picked;
                // Emitted after the store but before the boxes are redrawn, so a directly
                // connected slot should read DateBegin and DateEnd.
                emit periodChanged();
            }
        }
    }
    Refresh();
}

} // namespace ui
