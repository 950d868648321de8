/*
 * Connects the core's SQL error log to a modeless dialog. installSqlErrorViewer gives the core a
 * Viewer object, through which it can ask for the window, open it or refresh it; the dialog then
 * reads the current entry from the log itself. No pointer to the dialog is kept:
 * openSqlErrorViewer finds it by object name, so that name is the shared sign of being open and is
 * changed as the dialog ends.
 */
#include "ui/forms/SQLShowError.h"

#include "core/SqlErrorLog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The log keeps the run time's carriage returns; the window shows them as line breaks.
QString shown(QString text)
{
    // The pair goes first: "a\r\nb" becomes "a\nb", while replacing lone returns first would give
    // two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

class Viewer final : public core::SqlErrorViewer
{
  public:
    bool isOpen() const override { return openSqlErrorViewer() != nullptr; }
    void open() override
    {
        auto* w = new SQLShowError(QApplication::activeWindow());
        // The window frees itself on closing, as nothing here keeps a pointer to it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        // Centred after show, because the frame's real size is known only once the window is on
        // screen. The available geometry leaves out taskbars and the like.
        if (QScreen* screen = w->screen()) {
            QRect frame = w->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            w->move(frame.topLeft());
        }
    }
    void refresh() override
    {
        if (SQLShowError* w = openSqlErrorViewer()) w->refreshFromLog();
    }
};

} // namespace

SQLShowError::SQLShowError(QWidget* parent) : QDialog(parent)
{
    setObjectName(kObjectName);
    setWindowTitle(kCaption);
    setModal(false);
    resize(560, 320);

    edtScript_ = new QPlainTextEdit(this);
    edtScript_->setObjectName(QStringLiteral("edtScript"));
    edtScript_->setReadOnly(true);
    txtError_ = new QLineEdit(this);
    txtError_->setObjectName(QStringLiteral("txtError"));
    txtError_->setReadOnly(true);

    copy_ = new QToolButton(this);
    copy_->setObjectName(QStringLiteral("Command1"));
    copy_->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), style()->standardIcon(QStyle::SP_FileIcon)));
    copy_->setToolTip(kCopyTip);
    connect(copy_, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(edtScript_->toPlainText()); });

    exit_ = new QToolButton(this);
    exit_->setObjectName(QStringLiteral("Cmdexit1"));
    exit_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit_->setToolTip(kExitTip);
    connect(exit_, &QToolButton::clicked, this, [this] {
        exit_->setFocus();
        close();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtScript_, 1);
    layout->addWidget(txtError_);
    layout->addLayout(buttons);

    refreshFromLog();
}

void SQLShowError::refreshFromLog()
{
    const core::SqlErrorEntry e = core::sqlErrorEntry();
    edtScript_->setPlainText(shown(e.textSql));
    txtError_->setText(e.textError);
    // setText leaves the cursor at the end; moving it back shows a long message from its
    // beginning.
    txtError_->setCursorPosition(0);
    update();
}

void SQLShowError::closeEvent(QCloseEvent* event)
{
    // Renamed at once, so SQLError sees the viewer gone before the window is deleted.
    setObjectName(QStringLiteral("ofrmDestroyd"));
    QDialog::closeEvent(event);
}

// Escape ends a dialog through reject and done, so the name is changed here as well as in
// closeEvent; setting it twice does no more than setting it once.
void SQLShowError::done(int result)
{
    setObjectName(QStringLiteral("ofrmDestroyd"));
    QDialog::done(result);
}

void installSqlErrorViewer()
{
    // Static because the core is given its address, which must stay valid after this call.
    static Viewer viewer;
    core::setSqlErrorViewer(&viewer);
}

SQLShowError* openSqlErrorViewer()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* v = qobject_cast<SQLShowError*>(w);
        // The type alone is not enough: a closed dialog awaiting deletion is still among the
        // top-level widgets, but no longer has this name.
        if (v && v->objectName() == SQLShowError::kObjectName) return v;
    }
    return nullptr;
}

} // namespace ui
