/*
 * Builds the column layouts of two free tables and the paths of free-table files; each function
 * stands alone and keeps no state.
 */
#include "core/FreeTables.h"

#include <QDir>

namespace core {

using engine::Field;
using engine::FieldType;

// raiseCounter addresses these columns by name in its SQL and falls back on the widths 20 and 60,
// so change both places together.
engine::Schema idDbfSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Programm"), FieldType::Character, 20));
    s.append(Field::make(QStringLiteral("Dbf"), FieldType::Character, 60));
    s.append(Field::make(QStringLiteral("ID"), FieldType::Integer));
    s.append(Field::make(QStringLiteral("Time"), FieldType::DateTime));
    return s;
}

engine::Schema listArhSchema()
{
    engine::Schema s;
    s.append(Field::make(QStringLiteral("Base"), FieldType::Character, 25));
    s.append(Field::make(QStringLiteral("Dbf"), FieldType::Memo));
    s.append(Field::make(QStringLiteral("File"), FieldType::Character, 25));
    s.append(Field::make(QStringLiteral("Alias"), FieldType::Character, 20));
    s.append(Field::make(QStringLiteral("Saldo"), FieldType::Logical));
    return s;
}

QString freeTablePath(const QString& folder, const QString& name)
{
    // filePath adds a separator only where the folder lacks one.
    return QDir(QDir::fromNativeSeparators(folder)).filePath(name + QStringLiteral(".db"));
}

} // namespace core
