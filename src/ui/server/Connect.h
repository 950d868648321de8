#pragma once
// The server log-on form " Соединение с сервером": server, owner, user and password typed, "Ок"
// connecting through the program's ODBC link with three tries, "Отмена" giving up. Server, owner
// and user are turned to upper case as typed; the password keeps its letter case and is never
// stored or shown.
#include "core/server/ServerLogon.h"
#include "ui/forms/oform.h"

namespace ui {

class PictureButton;
class read_textbox;

class Connect : public oform
{
    Q_OBJECT
    Q_PROPERTY(int Attempt READ attempt)
    Q_PROPERTY(bool Ok READ connected)
  public:
    static inline const QString kName = QStringLiteral("ofrmConnect");

    explicit Connect(QWidget* parent = nullptr);

    // The opening steps: `Connect` for this account, the remembered values, the focus.
    void prepare();
    // "Ок" and "Отмена".
    void OkPress();
    void CancelPress();

    int attempt() const { return logon_.attempt(); }
    bool connected() const { return logon_.ok(); }
    core::ServerLogon& logon() { return logon_; }

    read_textbox* txtServer = nullptr;
    read_textbox* txtOwner = nullptr;
    read_textbox* txtUser = nullptr;
    read_textbox* txtPassword = nullptr;
    PictureButton* cmdOk = nullptr;
    PictureButton* cmdCancel = nullptr;

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    core::ServerLogon logon_;
};

// The form `Connect` shown modally; true when a connection is open afterwards.
bool runConnect();

} // namespace ui
