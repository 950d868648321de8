#pragma once
// The session: one SQLite connection with every open database container and free table
// attached under its name, the read-write cursors in its in-memory main database, the open
// aliases and the selected one, transactions, the deleted-rows setting and the last error.
//
// SQL run through the session sees every open table by its name (a cursor of the same name
// comes first), with rows marked deleted hidden while the deleted-rows setting hides them.
#include "engine/Alias.h"
#include "engine/Container.h"

#include <QHash>
#include <QString>
#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    sqlite3* db() const { return db_; }
    QString lastError() const { return error_; }
    void setError(const QString& e) { error_ = e; }

    // Busy timeout of every connection the session opens (workstations waiting for each other).
    void setBusyTimeout(int ms);
    int busyTimeout() const { return busyTimeoutMs_; }

    // Database containers and free tables.
    static bool createContainerFile(const QString& path, QString* error = nullptr);
    Container* openContainer(const QString& path, const QString& name);   // attaches, shared
    Container* container(const QString& name) const;
    bool closeContainer(const QString& name);
    Container* cursors() const { return main_.get(); }
    // A free table: a file holding one table named after the file. Made only when the file is
    // missing, complete under a private name and then moved into place without replacing
    // anything; true when the file holds the table afterwards (made here or by another
    // workstation meanwhile). A file that exists is never removed or rewritten.
    bool createFreeTable(const QString& path, const Schema& schema, QString* error = nullptr);
    static QString freeTableName(const QString& path);

    // Opens a table of an open container (the first that has it when `container` is empty). A
    // table the cached catalogue does not name is looked for once more in a fresh read.
    Alias* use(const QString& table, const QString& alias = QString(), const QString& container = QString());
    Alias* useFree(const QString& path, const QString& alias = QString());
    Alias* alias(const QString& name) const;
    bool isOpen(const QString& name) const { return alias(name) != nullptr; }
    bool select(const QString& alias);
    Alias* selected() const { return selected_; }
    QString selectedName() const;
    bool close(const QString& alias);   // commits a pending change first, through the hook
    void closeAll();                    // every alias, cursor and container
    QStringList aliases() const;

    // Restores the selected alias when it goes out of scope.
    class SelectGuard {
    public:
        explicit SelectGuard(Session& s) : s_(s), name_(s.selectedName()) {}
        ~SelectGuard();
        SelectGuard(const SelectGuard&) = delete;
        SelectGuard& operator=(const SelectGuard&) = delete;

    private:
        Session& s_;
        QString name_;
    };
    SelectGuard guard() { return SelectGuard(*this); }

    // Read-write cursors. A query fills the cursor `name` (an open one of that name is replaced);
    // column types come from the columns the query reads, `hints` names the others.
    Alias* query(const QString& sql, const QString& name, const QVector<Value>& params = {},
                 const Schema& hints = Schema());
    Alias* createCursor(const QString& name, const Schema& schema);
    // Runs a statement; false and lastError() on failure.
    bool execute(const QString& sql, const QVector<Value>& params = {});
    // The first column of the first row of a query (null when none; `ok` false on an error).
    Value scalar(const QString& sql, const QVector<Value>& params = {}, bool* ok = nullptr);

    // Transactions, nestable.
    bool begin();
    bool commitTransaction();
    bool rollback();

    // A transaction begun on construction and rolled back when it goes out of scope uncommitted
    // (also after a commit that failed).
    class Transaction {
    public:
        explicit Transaction(Session& s) : s_(s), open_(s.begin()) {}
        ~Transaction()
        {
            if (open_) s_.rollback();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        bool isOpen() const { return open_; }
        bool commit()
        {
            if (!open_ || !s_.commitTransaction()) return false;
            open_ = false;
            return true;
        }

    private:
        Session& s_;
        bool open_;
    };
    int transactionLevel() const { return txLevel_; }

    // The deleted-rows setting: true shows rows marked deleted to navigation and queries.
    bool showDeleted() const { return showDeleted_; }
    void setShowDeleted(bool show);

    // Called before the record pointer leaves a row with a pending change, and when a buffered
    // alias closes; returns false to refuse. The default commits with force.
    using CommitHook = std::function<bool(Alias&)>;
    void setCommitHook(CommitHook hook) { hook_ = std::move(hook); }
    bool runCommitHook(Alias& a);

    // Prepared statements reused by the aliases; reset by the caller after use.
    sqlite3_stmt* cached(const QString& sql);
    // Counts writes so that rows read ahead are dropped after any change.
    quint64 serial() const { return serial_; }
    void bump() { ++serial_; }

private:
    friend class Alias;
    Container* attach(const QString& path, const QString& schema, bool freeTable, QString* error);
    bool detach(const QString& schema);
    void clearStatements();
    QString uniqueSchema(const QString& base) const;
    void forget(Alias* a);
    bool makeCursorTable(const QString& name, const Schema& schema);
    Alias* openCursor(const QString& name);

    sqlite3* db_ = nullptr;
    QString error_;
    int busyTimeoutMs_ = 5000;
    std::unique_ptr<Container> main_;
    std::map<QString, std::unique_ptr<Container>> containers_; // by upper-cased schema name
    QHash<QString, QString> freeSchemaOfAlias_;                 // alias (upper) -> schema of its free table
    std::map<QString, std::unique_ptr<Alias>> aliases_;        // by upper-cased alias
    Alias* selected_ = nullptr;
    QHash<QString, sqlite3_stmt*> statements_;
    // What a query into a cursor found out about its result (columns, their origin, whether it
    // reads its own cursor), by cursor and query text, so that refilling the cursor with the same
    // query skips preparing it again. Dropped with the prepared statements.
    struct QueryShape {
        bool mentions = false;
        Schema schema;
        QVector<bool> typed;
    };
    QHash<QString, QueryShape> shapes_;
    bool refill(Alias* old, const QString& n, const QString& sqlText, const QueryShape& shape,
                const QVector<Value>& params, bool* failed);
    int txLevel_ = 0;
    bool showDeleted_ = true;
    CommitHook hook_;
    quint64 serial_ = 1;
};

} // namespace engine
