#pragma once
// The opener's window " Идет подготовка к работе": a modal window without a control box that
// runs the opener's sequence once when it is shown, naming each table as it is opened.
#include "core/startup/Opener.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace ui {

class OpenTableForm final : public QDialog, public core::OpenerView {
public:
    OpenTableForm(const QString& type, bool updateStru, const QStringList& fonts, QWidget* parent = nullptr);
    void showName(const QString& text) override;
    void showExclusive(bool shown) override;
    const core::opentable& opener() const { return opener_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override; // Esc does not close it

private:
    core::opentable opener_;
    QLineEdit* txtShowNameDBF;
    QLabel* lblExclusive;
};

} // namespace ui
