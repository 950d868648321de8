#pragma once
// One SQLite file seen through one connection under one schema name: a database container (many
// tables) or a free table (one). It keeps the catalogue that the run time keeps beside its
// tables: column definitions with captions, the table comment, index tags and per-table flags.
//
// Inside the file a table <Name> is stored as "_t_<Name>" (rowid = record number, a hidden
// deletion mark `_deleted`) and shown to queries through the view <Name>, which hides rows marked
// deleted while the session's deleted-rows setting hides them.
#include "engine/IndexCommand.h"
#include "engine/Schema.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Container {
public:
    Container(sqlite3* db, QString schema, QString path, bool freeTable);
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    const QString& schemaName() const { return schema_; } // the name it is attached under
    const QString& path() const { return path_; }
    bool isFree() const { return free_; }
    sqlite3* db() const { return db_; }
    QString lastError() const { return error_; }

    // Creates the catalogue when the file has none yet.
    bool initialize();

    QStringList tables() const;
    // True when the stored table exists in the file.
    bool hasTable(const QString& table) const;
    // True when the catalogue knows the table (cheaper: read from the cached definitions).
    bool knows(const QString& table) const;
    // The stored name of a table inside the file, quoted with the schema: "S"."_t_Name".
    QString storageName(const QString& table) const;
    QString viewName(const QString& table) const; // "S"."Name"

    bool createTable(const QString& table, const Schema& schema, const QString& comment = QString());
    bool addColumn(const QString& table, const Field& field);
    bool dropTable(const QString& table);
    // Column definitions as the catalogue holds them, in column order.
    Schema schema(const QString& table) const;

    bool setCaption(const QString& table, const QString& field, const QString& caption);
    QString caption(const QString& table, const QString& field) const;
    bool setComment(const QString& table, const QString& comment);
    QString comment(const QString& table) const;

    // Index tags. A tag of an existing name is replaced.
    bool createTag(const QString& table, const IndexTag& tag);
    bool createTag(const QString& table, const QString& indexCommand);
    // Runs index commands one per line (semicolons dropped); a failing command is skipped and
    // its error added to `errors`; true when every command ran.
    bool runIndexScript(const QString& table, const QString& script, QStringList* errors = nullptr);
    // Makes the tags agree with index commands one per line: each command builds its tag anew
    // (a tag of that name is replaced only once the new one is built, so a refused command keeps
    // the old tag), then the tags that no command names are dropped. A refused command is
    // skipped and its error added to `errors`; true when every command ran.
    bool replaceTags(const QString& table, const QString& script, QStringList* errors = nullptr);
    bool dropTag(const QString& table, const QString& tag);
    bool dropTags(const QString& table);
    bool hasTags(const QString& table) const;
    QVector<IndexTag> tags(const QString& table) const;
    bool findTag(const QString& table, const QString& tag, IndexTag* out) const;

    // Builds every index of the table anew.
    bool reindex(const QString& table);
    // Removes the rows marked deleted for good and numbers the rest anew from 1.
    bool compact(const QString& table);
    // Catalogue entries of tables whose stored table is gone are removed with their views.
    QStringList pruneMissing();
    // Views of tables made by older versions, whose test of the deleted-rows setting only this
    // program can run; and their rebuilding with the test other SQLite programs run too (under
    // exclusive use: it changes the file's schema). The tables rebuilt.
    QStringList oldViews() const;
    QStringList rebuildOldViews();

    // The upgrade-pending flag of a table (an upgrade that could not get exclusive use).
    bool setPending(const QString& table, bool pending);
    bool pending(const QString& table) const;

    // A value of the file's own settings (format version and the like).
    QString meta(const QString& key) const;
    bool setMeta(const QString& key, const QString& value);

    // Forget cached definitions (after another connection changed the file).
    void invalidate() const;
    // While trusted, the cached definitions are used without asking the file whether another
    // connection changed it (the opener's run, which invalidates after its own upgrades).
    void setTrusted(bool trusted) const { trusted_ = trusted; }

private:
    bool exec(const QString& sql) const;
    bool insertField(const QString& table, int pos, const Field& f); // a catalogue row
    bool rebuildView(const QString& table, const Schema& schema);
    void loadSchemas() const;
    unsigned pagerVersion() const; // changes with every commit to the file seen by this connection
    QString q(const QString& object) const; // "schema"."object"

    sqlite3* db_;
    QString schema_;
    QString path_;
    bool free_;
    mutable QString error_;
    mutable bool schemasLoaded_ = false;
    mutable bool trusted_ = false;
    mutable QHash<QString, Schema> schemas_; // by upper-cased table name
    mutable qint64 schemaVersion_ = -1;
    mutable qint64 dataVersion_ = -1;
    mutable unsigned fileVersion_ = ~0u;
    mutable QByteArray schemaUtf8_;
    mutable QSet<QString> stored_;  // stored tables, upper-cased
    mutable QSet<QString> tagged_;  // tables with index tags
    mutable QSet<QString> pending_; // tables whose upgrade is pending
    sqlite3_stmt* insertFieldStmt_ = nullptr;
    mutable sqlite3_stmt* versionStmt_ = nullptr;
    mutable sqlite3_stmt* dataVersionStmt_ = nullptr;
};

// Exclusive use of one file: its own connection holding an exclusive transaction, taken
// without waiting (a short busy timeout). Refused means another workstation has the file busy.
class ExclusiveUse {
public:
    static std::unique_ptr<ExclusiveUse> tryAcquire(const QString& path, int waitMs, QString* error);
    ~ExclusiveUse(); // rolls back unless committed
    Container& container() { return *container_; }
    bool commit();

private:
    ExclusiveUse() = default;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Container> container_;
    bool done_ = false;
};

} // namespace engine
