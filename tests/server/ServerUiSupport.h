#pragma once
// The window tests of server mode: a data folder as the window tests have it, a database of its
// own on the private MariaDB with two accounts, and the program's ODBC link closed at the end.
#include "../ui/UiTestSupport.h"
#include "ServerTestSupport.h"

#include "core/ServerBackend.h"
#include "core/server/OdbcServer.h"
#include "core/server/ServerLogon.h"
#include "ui/server/ServerForms.h"

namespace servertest {

class ServerUiTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        core::globals().pcServer = QStringLiteral("MySQL");
        core::setServerTemplateOption(connectTemplate(db.name()));
        ui::registerServerForms();
    }
    void TearDown() override
    {
        core::serverDisconnect();
        core::setServerBackend(nullptr);
        core::setServerTemplateOption(QString());
        UiTest::TearDown();
    }
    // Logs on through the program's link as `user` (the owner box given as `owner`).
    void logOn(const QString& user, const QString& password, const QString& owner)
    {
        core::ServerLogon l;
        l.open();
        ASSERT_EQ(l.Ok(db.name(), owner, user, password), core::ServerLogon::Result::Connected)
            << ui.messages.join("|").toStdString();
    }
    ServerDatabase db;
};

} // namespace servertest
