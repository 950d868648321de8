/*
 * Runs the opener's sequence behind a small modal window and shows its progress. The constructor
 * registers the window as the opener's view, so Activate() can report names and the exclusive mark
 * back through showName and showExclusive.
 */
#include "ui/shell/OpenTableForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace ui {

OpenTableForm::OpenTableForm(const QString& type, bool updateStru, const QStringList& fonts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), opener_(type, updateStru)
{
    setObjectName(QStringLiteral("ofrmOpenTable"));
    setWindowTitle(QStringLiteral("Идет подготовка к работе"));
    setModal(true);
    txtShowNameDBF = new QLineEdit(opener_.txtShowNameDBF, this);
    txtShowNameDBF->setObjectName(QStringLiteral("txtShowNameDBF"));
    txtShowNameDBF->setEnabled(false);
    txtShowNameDBF->setMinimumWidth(360);
    lblExclusive = new QLabel(QStringLiteral("Ex"), this);
    lblExclusive->setObjectName(QStringLiteral("lblExclusive"));
    lblExclusive->hide();
    auto* row = new QHBoxLayout(this);
    row->addWidget(txtShowNameDBF);
    row->addWidget(lblExclusive);
    opener_.setView(this);
    opener_.setFonts(fonts);
    if (type.compare(QStringLiteral("Hidden"), Qt::CaseInsensitive) == 0) setWindowState(Qt::WindowMinimized);
}

void OpenTableForm::showName(const QString& text)
{
    txtShowNameDBF->setText(text);
    // The sequence holds the event loop, so the new name is painted here; user input is left
    // waiting so that no click or key cuts in.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void OpenTableForm::showExclusive(bool shown)
{
    lblExclusive->setVisible(shown);
}

void OpenTableForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (opener_.CountZapusk == 0)
        QTimer::singleShot(0, this, [this] {
            opener_.Activate();
            accept();
        });
}

void OpenTableForm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}

} // namespace ui
