/*
 * Finds the schema script, cuts it into single statements and runs them one by one on a back end.
 * The splitter works on lines and knows no SQL, so the script has to keep to its layout: a
 * statement ends only where a line ends in ";".
 */
#include "core/server/ServerSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace core {

QString serverSchemaPath()
{
    const QString name = QStringLiteral("/server/mariadb-schema.sql");
    QStringList candidates;
    const QString env = qEnvironmentVariable("QUORVEL_DATA");
    if (!env.isEmpty()) candidates << env + name;
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel") + name;
#ifdef QUORVEL_BUILD_DATA_DIR
    candidates << QStringLiteral(QUORVEL_BUILD_DATA_DIR) + name;
#endif
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return QFileInfo(c).absoluteFilePath();
    // Nothing exists, so the last path tried is returned and loadServerSchema can name it in its
    // error.
    return candidates.isEmpty() ? QString() : candidates.last();
}

QStringList schemaStatements(const QString& script)
{
    QStringList out;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        if (!current.isEmpty()) current += QLatin1Char('\n');
        current += raw;
        // "a; b;" on one line stays one statement, "a; b", and a comment after the ";" keeps the
        // statement open into the next line.
        if (line.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

bool loadServerSchema(ServerBackend* backend, const QString& scriptPath, QString* error)
{
    QFile f(scriptPath);
    if (!backend || !f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Нет схемы сервера: ") + scriptPath;
        return false;
    }
    // A refusal stops the run, but the statements already executed are not undone here.
    for (const QString& st : schemaStatements(QString::fromUtf8(f.readAll()))) {
        if (!backend->execute(st, {})) {
            if (error) *error = st + QStringLiteral("\n") + backend->lastError();
            return false;
        }
    }
    return true;
}

} // namespace core
