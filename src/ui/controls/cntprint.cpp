/*
 * Builds a row of four buttons and sends both print buttons through one step. The first calls
 * Print with "Print"; the second goes through Preview, which calls the same Print with "Preview"
 * and resets the shared exit flag and the menu around it.
 */
#include "ui/controls/cntprint.h"

#include "core/Globals.h"
#include "core/UserInterface.h"
#include "core/startup/Shell.h"
#include "ui/controls/Buttons.h"

#include <QHBoxLayout>
#include <QStyle>

namespace ui {

cntprint::cntprint(QWidget* parent) : QWidget(parent)
{
    m_print1 = new cmdprint(this);
    m_print1->setObjectName(QStringLiteral("Cmdprint1"));
    m_help = new cmdhelp(this);
    m_help->setObjectName(QStringLiteral("Cmdhelp1"));
    m_print2 = new cmdprint(this);
    m_print2->setObjectName(QStringLiteral("Cmdprint2"));
    m_print2->setPicture(QStringLiteral("document-print-preview"), QStyle::SP_FileDialogContentsView);
    m_print2->setToolTip(kTipPreview);
    m_exit = new cmdexit(this);
    m_exit->setObjectName(QStringLiteral("Cmdexit1"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget* b : {static_cast<QWidget*>(m_print1), static_cast<QWidget*>(m_help),
                       static_cast<QWidget*>(m_print2), static_cast<QWidget*>(m_exit)})
        row->addWidget(b);
    setTabOrder(m_print1, m_help);
    setTabOrder(m_help, m_print2);
    setTabOrder(m_print2, m_exit);

    connect(m_print1, &QPushButton::clicked, this, [this] { Print(QStringLiteral("Print")); });
    connect(m_print2, &QPushButton::clicked, this, [this] { Preview(); });
}

void cntprint::Print(const QString& mode)
{
    if (m_print) {
        // The copy keeps the function alive while it runs, even if it installs another step or
        // destroys this bar.
        const PrintStep step = m_print;
        step(mode);
        return;
    }
    core::ui().beep();
}

void cntprint::Preview()
{
    core::globals().plShowExit = true;
    Print(QStringLiteral("Preview")); // may close the window and this bar with it
    // From here on only global state is touched and no member, since the bar may already be gone.
    core::globals().plShowExit = false;
    if (core::Shell* s = core::shell()) s->defineMenu();
}

doptoolbar::doptoolbar(QWidget* parent) : QWidget(parent) {}

} // namespace ui
