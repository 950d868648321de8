#pragma once
// The one nesting transaction of the server connection. The outermost begin starts a transaction,
// every begin inside it sets a save point; a commit or rollback ends the innermost level (the
// outermost one commits or rolls back the whole). A refused commit rolls its level back. MySQL
// and MariaDB take the transaction statements; on Oracle, where the driver commits each statement
// by itself, the driver holds the transaction with autocommit off until the outermost end.
// A connection lost in the middle leaves no level open: the calls then return false.
#include <QString>

namespace core {

// How the outermost level holds the transaction: by the server kind (Oracle: the driver, others:
// statements), by "START TRANSACTION"/"COMMIT"/"ROLLBACK", or by the driver (autocommit off,
// ended through the driver).
enum class TransactionStyle { Automatic, Statements, Driver };
void setServerTransactionStyle(TransactionStyle style);
TransactionStyle serverTransactionStyle();

// Each false when the server refused (logged) or no connection is open.
bool serverBegin();
bool serverCommit();
bool serverRollback();
// Ends levels until only `depth` are left (rolled back); false when one of them was refused.
bool serverRollbackTo(int depth);

// The levels opened through serverBegin and not ended yet.
int serverTransactionDepth();
// Whether the connection stands inside a transaction now: a level opened here, or (MySQL) one
// that a statement opened directly.
bool serverInTransaction();

// The save point of an inner level (a plain identifier).
QString serverSavePointName(int level);

} // namespace core
