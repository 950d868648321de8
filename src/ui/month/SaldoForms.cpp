/*
 * Runs the balance carry-over dialog and tells the caller whether it succeeded. Saldo() asks
 * archiveMissing() first: when it says yes, the refusal window is shown and the answer stays
 * false. Otherwise the carry window is shown, its carry member does the work and feeds progress
 * text back through a callback. The outcome is kept in the window, so Saldo() reads it after
 * ShowModal() returns and before the window goes out of scope.
 */
#include "ui/month/SaldoForms.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/UserInterface.h"
#include "ui/shell/Windows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui::forms {

ofrmNoArh::ofrmNoArh(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(kCaption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const QStringList lines{QStringLiteral("Вы пытаетесь сделать"),
                            QStringLiteral("Перенос сальдо на следующий месяц"),
                            QStringLiteral("Однако текущий месяц вы не заархивировали"),
                            QStringLiteral("Я отказываюсь переносить сальдо")};
    // Object names count from 1 and the index from 0, so i == 2 is "Label3", the one line whose
    // pointer is kept for the double click.
    for (int i = 0; i < lines.size(); ++i) {
        auto* l = new QLabel(lines.at(i), this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
        if (i == 2) {
            lblNoArh = l;
            // QLabel has no double-click signal, so the form watches the label's events itself.
            l->installEventFilter(this);
        }
    }
    cmdExit = new QPushButton(QStringLiteral("Выход"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdExit);
    row->addStretch(1);
    layout->addLayout(row);
    connect(cmdExit, &QPushButton::clicked, this, [this] { Release(); });
}

bool ofrmNoArh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblNoArh && event->type() == QEvent::MouseButtonDblClick) {
        core::ui().timedMessage(core::month::expectedArchivePath(), kCaption, core::Icon::Information, 5000);
        return true;
    }
    return oform::eventFilter(watched, event);
}

ofrmSaldo::ofrmSaldo(QWidget* parent) : oform(kName, parent)
{
    setWindowTitle(core::month::kSaldoCaption);
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint); // no close box
    auto* layout = new QVBoxLayout(this);
    // carry is a member and is constructed before this body runs, so its months can be read here.
    Month1 = new QLabel(core::DateLitere(carry.CurrentMonth), this);
    Month1->setObjectName(QStringLiteral("Month1"));
    Month2 = new QLabel(core::DateLitere(carry.NextMonth), this);
    Month2->setObjectName(QStringLiteral("Month2"));
    auto* months = new QHBoxLayout;
    months->addWidget(Month1);
    months->addWidget(new QLabel(QStringLiteral("→"), this));
    months->addWidget(Month2);
    months->addStretch(1);
    layout->addLayout(months);
    txtShowNameDBF = new QLineEdit(this);
    txtShowNameDBF->setObjectName(QStringLiteral("txtShowNameDBF"));
    txtShowNameDBF->setEnabled(false);
    txtShowNameDBF->setMinimumWidth(300);
    layout->addWidget(txtShowNameDBF);
    auto* buttons = new QHBoxLayout;
    cmdOk = new QPushButton(QStringLiteral("Перенести"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Отмена"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("Помощь"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QPushButton* b : {cmdOk, cmdCancel, cmdHelp}) {
        // With auto-default off, QDialog does not choose one of these as the button that Enter
        // presses.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { Perenos(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(cmdHelp, &QPushButton::clicked, this, [] { showHelp(kHelpTopic); });
    carry.progress = [this](const QString& t) { txtShowNameDBF->setText(t); };
}

bool ofrmSaldo::Perenos()
{
    // Both buttons go off before the work starts, so no click handled meanwhile can start a second
    // carry-over or cancel this one. result_ is set before Release() because Saldo() reads it once
    // the modal loop ends.
    cmdOk->setEnabled(false);
    cmdCancel->setEnabled(false);
    result_ = carry.Perenos();
    Release();
    return result_;
}

// result_ keeps its initial false, so a cancelled dialog reports no carry-over. The window is
// hidden first, which leaves the message alone on screen.
void ofrmSaldo::Cancel()
{
    hide();
    core::ui().message(core::month::kSaldoCancelled, QString(), core::Icon::Stop);
    Release();
}

void LastCalculate() {}

bool Saldo(const std::function<void(ofrmSaldo*)>& prepare)
{
    core::Globals& g = core::globals();
    g.plShowMenu = true;
    bool result = false;
    // Asked before any ofrmSaldo exists, so a refusal never constructs the carry window or its
    // CarryOver member.
    if (core::month::CarryOver::archiveMissing()) {
        ofrmNoArh refusal(mainWindow());
        LastCalculate();
        refusal.ShowModal();
    } else {
        ofrmSaldo form(mainWindow());
        LastCalculate();
        // The default argument is an empty function, and calling an empty std::function throws.
        if (prepare) prepare(&form);
        form.ShowModal();
        result = form.result();
    }
    g.plShowMenu = false;
    return result;
}

} // namespace ui::forms
