/*
 * Looks a key up in a process-wide table of overrides first, then in the user's INI file, which is
 * opened anew for each lookup that gets that far.
 */
#include "core/tools/ToolSettings.h"

#include <QHash>
#include <QSettings>

namespace core::tools {

namespace {

QHash<QString, QString>& overrides()
{
    static QHash<QString, QString> values;
    return values;
}

} // namespace

QString setting(const QString& key, const QString& fallback)
{
    auto it = overrides().constFind(key);
    // An override that is an empty string still wins over the file.
    if (it != overrides().constEnd()) return *it;
    const QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    return file.value(key, fallback).toString();
}

void setSetting(const QString& key, const QString& value) { overrides().insert(key, value); }

void clearSettings() { overrides().clear(); }

} // namespace core::tools
