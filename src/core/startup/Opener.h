#pragma once
// The opener: fixes the data root, makes the folders, keeps the workstation settings row, and
// database by database makes or prunes the container and makes every table agree with its
// table image before opening it shared with optimistic row buffering under its alias. Every
// failure inside is absorbed: the step is skipped, the sequence goes on, and the error is
// written to the developer log TEMP/opener.log.
#include "core/startup/ImageCache.h"
#include "engine/Schema.h"

#include <QDate>
#include <QHash>
#include <QVector>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace engine {
class Alias;
}
namespace engine::dbf {
class DbfTable;
}

namespace core {

namespace imagecache {
struct Entry;
}

// What the opener's window shows while it runs.
class OpenerView {
public:
    virtual ~OpenerView() = default;
    virtual void showName(const QString& text) = 0;   // the line txtShowNameDBF
    virtual void showExclusive(bool shown) = 0;       // the label lblExclusive ("Ex")
};

class opentable {
public:
    explicit opentable(const QString& ltHidden = QString(), bool ltlUpdateStru = false);
    ~opentable();

    // Properties.
    QString Type;          // "OnlyOpen" = open-only mode
    bool UpdateStru = false;
    int CountZapusk = 0;
    QString PCError;       // tables whose image is of another code page
    QString OtherDataBase; // comma list of further databases, opened without creating anything
    QString txtShowNameDBF = QStringLiteral(" Открываются базы данных");
    bool lblExclusive = false;
    // The images are only read: an image that names no alias is opened under its table name
    // without the name being written into it (the older opener sets this).
    bool ImageReadOnly = false;

    void setView(OpenerView* view) { view_ = view; }
    // The installed font families for the cursor FontName.
    void setFonts(QStringList fonts) { fonts_ = std::move(fonts); }

    // The whole sequence; runs once (a second activation does nothing).
    void Activate();

    bool Path();
    bool Options();
    bool SetProp();
    void CreateDir();
    bool Start();
    bool OpenDataBase(const QString& ltcNameDataBase);
    void CreateDataBase(const QString& ltcNameDataBase, bool ltlUpGradeIndex);
    bool OpenOtherDataBase(const QString& ltcNameDataBase);
    bool OpenTable(const QString& ltcNameTable, const QString& ltcNameDataBase, bool ltlChkTable);
    bool OnlyOpen(const QString& ltcNameTable, const QString& ltcNameDataBase);
    void Image(const QString& ltcNameTable);
    // Opens a table as the image cache of its database describes it.
    void OpenCached(const imagecache::Entry& entry, const QString& ltcNameDataBase);

    bool onlyOpen() const { return Type.compare(QStringLiteral("OnlyOpen"), Qt::CaseInsensitive) == 0; }
    // Errors absorbed in this run, as written to the developer log.
    const QStringList& errors() const { return errors_; }

    // The columns of the workstation settings table, in the order they are added.
    static engine::Schema customerSchema();
    // The Windows user of this program: the operating system's login name.
    static QString userName();

private:
    void absorb(const QString& step, const QString& error);
    void show(const QString& text);
    void exclusive(bool on);
    bool openImage(const QString& path);
    QString imagePath(const QString& db, const QString& imageName) const;
    static QString tableOf(const QString& imageName);
    // After a table is opened (or failed to): the code-page list, buffering, its ListArh row.
    void opened(engine::Alias* a, const QString& db, const QString& containerPath, const QString& table,
                const QString& alias, bool saldo, int codePage);
    static bool readStamp(const QString& path, QDate* date, QString* time);
    static bool writeStamp(const QString& path, const QDate& date, const QString& time);
    // The columns the open image makes; the rows left out, and names against the image rules,
    // are added to `problems` with their reasons.
    engine::Schema imageSchema(QStringList* problems) const;
    void buildFontList();
    void createIdDbf();
    QString imageFolder(const QString& db) const;

    OpenerView* view_ = nullptr;
    QStringList fonts_;
    QStringList errors_;
    std::unique_ptr<engine::dbf::DbfTable> italon_; // the image being processed
    QString italonPath_;
    bool refused_ = false; // an upgrade of this database could not get exclusive use
    QString imageDir_;     // the image folder of the database being opened
    QHash<QString, QString> imageFiles_; // upper-cased image file name -> the name on disk
    QVector<imagecache::Entry> read_;    // what this run read from the database's images
    QVector<QVector<QPair<QString, engine::Value>>> listArhRows_; // written at the end of Start
};

// The workstation settings of the current row of `Customer` into the globals: its key, the
// parameter text (blanks trimmed when `trimParametr`), the access and display options and the
// menu font. Columns the table lacks leave their globals as they are.
void readCustomerSettings(engine::Alias& a, bool trimParametr);

} // namespace core
