// Interoperability with an independent implementation: the Python dbf module writes FoxPro
// tables with memo files that this codec reads, and reads the tables this codec writes.
#include "DbfTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>

using namespace engine::dbf;
using namespace dbftest;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
// The macro must be defined by the build as a string literal, since it is joined to the rest of
// the path at compile time.
const QString kScript = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/dbf/dbf_interop.py");

// Tries the import in the interpreter itself. A missing interpreter, a crash, an import error or a
// wait of over 30 seconds all give false, and the tests are then skipped.
bool pythonDbfAvailable()
{
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import dbf")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the script; its standard output parsed as JSON, or a null document on failure.
QJsonDocument runScript(const QStringList& args, QString* failure)
{
    QProcess p;
    p.start(kPython, QStringList{kScript} + args);
    // The exit status and code mean something only after the process has finished, so the wait
    // comes first. A run of over 60 seconds counts as a failure too.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *failure = QString::fromUtf8(p.readAllStandardError());
        return QJsonDocument();
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    // A script that ends well but prints something other than JSON also fails; the parser's
    // message then takes the place of the error output.
    if (doc.isNull())
        *failure = error.errorString();
    return doc;
}

// A value in the script's JSON form.
QJsonValue plain(const QVariant& v)
{
    // Invalid dates and times become an empty string, not null, so an empty D or T column compares
    // equal to "" on the other side. Null is left for values of other types, an invalid QVariant
    // among them.
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int: return v.toInt();
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QDate: return v.toDate().isValid() ? v.toDate().toString(Qt::ISODate) : QString();
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : QString();
    default: return QJsonValue();
    }
}

// Compares one row value by value. The size check comes first because the loop indexes both rows
// by the length of ours; when it fails, only this function returns and the caller goes on to the
// next row.
void expectSameRow(const QJsonArray& theirs, const DbfRow& ours, const QString& where)
{
    ASSERT_EQ(theirs.size(), ours.size()) << where.toStdString();
    for (int i = 0; i < ours.size(); ++i) {
        const QJsonValue mine = plain(ours[i]);
        // JSON has one kind of number, so integers come through here as well. The tolerance allows
        // for the trip through decimal text. Anything else must match exactly, so a number against
        // a string fails as a difference in type.
        if (theirs[i].isDouble() && mine.isDouble())
            EXPECT_NEAR(theirs[i].toDouble(), mine.toDouble(), 1e-9) << where.toStdString() << " column " << i;
        else
            EXPECT_EQ(theirs[i], mine) << where.toStdString() << " column " << i;
    }
}

} // namespace

class DbfInterop : public TempDirTest {
protected:
    // A skip in SetUp keeps the test body from running, so a machine without the module reports
    // the tests as skipped and not as failed.
    void SetUp() override
    {
        if (!pythonDbfAvailable())
            GTEST_SKIP() << "/usr/bin/python3 with the dbf module (Debian's python3-dbf) is not installed";
    }
};

TEST_F(DbfInterop, TablesWrittenByPythonAreReadHere)
{
    QString failure;
    // The script writes its tables into the test's directory and prints the rows it wrote as an
    // object keyed by file name. Those printed rows are what our reading is compared with.
    const QJsonDocument doc = runScript({QStringLiteral("write"), dir.path()}, &failure);
    ASSERT_TRUE(doc.isObject()) << failure.toStdString();
    const struct {
        const char* name;
        int codePage;
    } files[] = {{"py866.dbf", 866}, {"py1251.dbf", 1251}};
    for (const auto& f : files) {
        const QString name = QString::fromLatin1(f.name);
        const QJsonArray rows = doc.object().value(name).toArray();
        ASSERT_EQ(rows.size(), 3) << f.name;
        // Checks the script's own output against a known text first. If the Cyrillic were lost
        // before writing, both sides could agree on the damaged text.
        ASSERT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("Иванов Пётр Ёжиков")) << "Cyrillic written";

        DbfTable t;
        ASSERT_TRUE(t.open(file(name))) << t.errorString().toStdString();
        EXPECT_EQ(t.codePage(), f.codePage);
        ASSERT_EQ(t.recordCount(), rows.size());
        QStringList types;
        for (const DbfField& fd : t.fields())
            types << QString(QChar::fromLatin1(fd.type));
        // One letter per column, so a single comparison covers the number of the columns, their
        // order and their types.
        EXPECT_EQ(types.join(QString()), QStringLiteral("CNDLMITBY"));
        for (int r = 0; r < rows.size(); ++r) {
            DbfRow row;
            ASSERT_TRUE(t.read(r, row)) << t.errorString().toStdString();
            expectSameRow(rows[r].toArray(), row, name + QStringLiteral(" row %1").arg(r));
        }
    }
}

TEST_F(DbfInterop, TablesWrittenHereAreReadByPython)
{
    // The values fit their columns exactly: 1234.56 has the two decimals of AMOUNT and 12.3456 the
    // four that a Y field keeps, so storing them rounds nothing away. The last row is all empty
    // values, with invalid dates that plain() turns into empty strings.
    const QVector<DbfRow> rows = {
        {QStringLiteral("Иванов Пётр Ёжиков"), 1234.56, QDate(1987, 6, 5), true,
         QStringLiteral("Примечание на русском языке\r\nвторая строка: №5").repeated(20), 42,
         QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890)), 3.141592653589793, 12.3456},
        {QStringLiteral("Сидорова"), -0.5, QDate(2000, 2, 29), false, QStringLiteral("Ъъ Ээ Юю Яя"), -7,
         QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), -2.25, -1234.25},
        {QString(), 0.0, QDate(), false, QString(), 0, QDateTime(), 0.0, 0.0},
    };
    for (int codePage : {866, 1251}) {
        const QString path = file(QStringLiteral("ours%1.dbf").arg(codePage));
        {
            DbfTable t;
            ASSERT_TRUE(t.create(path, {field("NAME", 'C', 30), field("AMOUNT", 'N', 10, 2), field("BORN", 'D'),
                                        field("OK", 'L'), field("NOTE", 'M'), field("CNT", 'I'), field("STAMP", 'T'),
                                        field("REAL", 'B'), field("MONEY", 'Y')},
                                 codePage));
            // The table is closed at the end of this block, before the script opens the same file
            // from another process.
            for (const DbfRow& row : rows)
                ASSERT_TRUE(t.append(row)) << t.errorString().toStdString();
        }
        QString failure;
        // Reading gives an array of rows, each an array in column order, so it can go straight to
        // the row comparison.
        const QJsonDocument doc = runScript({QStringLiteral("read"), path}, &failure);
        ASSERT_TRUE(doc.isArray()) << failure.toStdString();
        const QJsonArray theirs = doc.array();
        ASSERT_EQ(theirs.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            expectSameRow(theirs[r].toArray(), rows[r], QStringLiteral("cp%1 row %2").arg(codePage).arg(r));
    }
}
