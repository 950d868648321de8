/*
 * Shows the core's messages and questions as modal boxes and its notices as a small window that
 * does not block. The boxes live on the stack and return when answered, while a Note deletes
 * itself at the next key or mouse press.
 */
#include "ui/shell/MessageUi.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>

namespace ui {

namespace {
QMessageBox::Icon iconOf(core::Icon i)
{
    switch (i) {
    case core::Icon::Stop: return QMessageBox::Critical;
    case core::Icon::Question: return QMessageBox::Question;
    case core::Icon::Exclamation: return QMessageBox::Warning;
    case core::Icon::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A transient note: goes away at the next key press or mouse action.
class Note : public QLabel {
public:
    explicit Note(const QString& text, QWidget* parent) : QLabel(text, parent, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setMargin(10);
        setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; border: 1px solid #808080; }"));
        // The filter sits on the application, so a press in another window of the program also
        // ends the note. Qt drops the filter when the note is destroyed.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) deleteLater();
        // The press is only observed and still reaches the widget it was meant for.
        return false;
    }
};
} // namespace

void MessageUi::message(const QString& text, const QString& title, core::Icon icon)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::Ok, parent_);
    box.exec();
}

void MessageUi::timedMessage(const QString& text, const QString& title, core::Icon icon, int closeAfterMs)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::Ok, parent_);
    // With the box as its context the timer dies with it, so an answer given earlier leaves no
    // call on a destroyed box.
    QTimer::singleShot(closeAfterMs, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}

bool MessageUi::question(const QString& text, const QString& title, core::Icon icon, bool defaultNo)
{
    QMessageBox box(iconOf(icon), title, text, QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(defaultNo ? no : yes);
    // Esc and the close box count as "Нет", so the function gives false for them.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void MessageUi::notice(const QString& text)
{
    // At most one note stays: the pointer is null again if the old one has already gone.
    if (note_) note_->deleteLater();
    auto* n = new Note(text, parent_);
    n->adjustSize();
    if (parent_) {
        const QRect r = parent_->geometry();
        n->move(r.right() - n->width() - 20, r.top() + 60);
    }
    n->show();
    note_ = n;
}

void MessageUi::beep() { QApplication::beep(); }

} // namespace ui
