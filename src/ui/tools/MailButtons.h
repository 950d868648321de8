#pragma once
// The mail buttons: the window sets the recipients, subject, body and attachments, the user
// presses the button, and the letter goes to the desktop's mail program. The three classes keep
// their names and properties; on this platform they share one way of sending.
#include "ui/controls/Buttons.h"

namespace ui {

class mailbutton : public PictureButton
{
    Q_OBJECT
    Q_PROPERTY(QString MailTo MEMBER MailTo)
    Q_PROPERTY(QString Subscribe MEMBER Subscribe)
    Q_PROPERTY(QString BodyText MEMBER BodyText)
    Q_PROPERTY(QString AttachFile MEMBER AttachFile)
    Q_PROPERTY(bool Queue MEMBER Queue)
    Q_PROPERTY(bool ShowMessage MEMBER ShowMessage)
    Q_PROPERTY(bool Rezult MEMBER Rezult)
  public:
    static inline const QString kDoneTitle = QStringLiteral("Все!");
    static inline const QString kSent = QStringLiteral("Письмо отправлено");
    static inline const QString kOutbox = QStringLiteral("Письмо помещено в папку исходящие");
    static inline const QString kCreated = QStringLiteral("Письмо создано");
    static inline const QString kNotCreated = QStringLiteral("Письмо не создано");
    static inline const QString kErrorTitle = QStringLiteral("Ошибка!");

    QString MailTo;
    QString Subscribe;
    QString BodyText;
    QString AttachFile;
    bool Queue = true; // the client's queue switch; the desktop's mail program has none
    QString User;      // the account to send from; the desktop's mail program takes its own
    bool ShowMessage = true;
    bool Rezult = true;
    QString ErrorText;

    // Sends; true when every letter was handed to the mail program.
    bool Send();
    void Click() override { Send(); }

  protected:
    mailbutton(QWidget* parent, const QString& name, const QString& icon);
    // The letters of one press: one per recipient, or one to all of them.
    virtual bool onePerRecipient() const { return false; }
    // The attachments: one path, or a comma-separated list.
    virtual bool attachmentList() const { return true; }
    virtual QString doneText() const { return Queue ? kSent : kOutbox; }
};

// The letter of one recipient with one attachment.
class thebat1 : public mailbutton
{
    Q_OBJECT
  public:
    explicit thebat1(QWidget* parent = nullptr, const QString& name = QStringLiteral("thebat1"));

  protected:
    bool attachmentList() const override { return false; }
};

// One letter per address of the comma-separated MailTo, the same attachments in each.
class thebat : public mailbutton
{
    Q_OBJECT
  public:
    explicit thebat(QWidget* parent = nullptr, const QString& name = QStringLiteral("thebat"));

  protected:
    bool onePerRecipient() const override { return true; }
};

class outlook : public mailbutton
{
    Q_OBJECT
  public:
    explicit outlook(QWidget* parent = nullptr, const QString& name = QStringLiteral("outlook"));

  protected:
    QString doneText() const override { return kCreated; }
};

} // namespace ui
