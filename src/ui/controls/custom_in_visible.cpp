/*
 * Gives windows named action objects and the means to find them. An action runs a step that is
 * either installed or overridden, and callActions finds it by name and runs it. The other look-ups
 * serve any QObject: objectByPath takes a dotted path part by part and uses memberNamed for the
 * ordinary names.
 */
#include "ui/controls/custom_in_visible.h"

#include "ui/shell/Windows.h"

#include <QQueue>
#include <QWidget>

namespace ui {

custom_in_visible::custom_in_visible(QObject* owner, const QString& memberName) : QObject(owner)
{
    setObjectName(memberName);
}

custom_in_visible::custom_in_visible(QObject* owner, const QString& memberName, Step step)
    : custom_in_visible(owner, memberName)
{
    m_step = std::move(step);
}

QVariant custom_in_visible::Actions(const QVariantList& args)
{
    if (!m_step) return {};
    const Step step = m_step; // the step may replace itself
    return step(args);
}

namespace {

bool isNamed(const QObject* o, const QString& name)
{
    return o->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

QObject* memberNamed(QObject* owner, const QString& name)
{
    const QString wanted = name.trimmed();
    if (!owner || wanted.isEmpty()) return nullptr;
    // Breadth first, so a direct member wins over a deeper object of the same name.
    QQueue<QObject*> queue;
    for (QObject* c : owner->children())
        queue.enqueue(c);
    // Children join the end of the queue, so a whole level is tested before the next one down.
    while (!queue.isEmpty()) {
        QObject* o = queue.dequeue();
        if (isNamed(o, wanted)) return o;
        for (QObject* c : o->children())
            queue.enqueue(c);
    }
    return nullptr;
}

// For "This.Parent.oGrid" the walk stays at `from`, goes up to its parent, then searches below
// that for oGrid. A part that gives nullptr ends the loop, and an empty path gives `from` itself.
QObject* objectByPath(QObject* from, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QObject* current = from;
    for (int i = 0; i < parts.size() && current; ++i) {
        const QString part = parts.at(i).trimmed();
        if (i == 0 && part.compare(QLatin1String("This"), Qt::CaseInsensitive) == 0) continue;
        if (i == 0 && part.compare(QLatin1String("Thisform"), Qt::CaseInsensitive) == 0) {
            QObject* o = from;
            // `from` may be an action object, which is no widget; the climb stops at the nearest
            // owner that is one.
            while (o && !o->isWidgetType())
                o = o->parent();
            current = formOf(static_cast<QWidget*>(o));
            continue;
        }
        if (part.compare(QLatin1String("Parent"), Qt::CaseInsensitive) == 0) {
            current = current->parent();
            continue;
        }
        current = memberNamed(current, part);
    }
    return current;
}

// Only action objects are considered, so a button of the same name does not hide one. `found`
// tells a missing action from one that returned an empty value.
QVariant callActions(QObject* owner, const QString& memberName, const QVariantList& args, bool* found)
{
    custom_in_visible* action = nullptr;
    const QString wanted = memberName.trimmed();
    if (owner && !wanted.isEmpty()) {
        // A direct member first; else the nearest action object of that name further down.
        for (QObject* c : owner->children())
            if (auto* a = qobject_cast<custom_in_visible*>(c); a && isNamed(a, wanted)) {
                action = a;
                break;
            }
        if (!action)
            for (custom_in_visible* a : owner->findChildren<custom_in_visible*>())
                if (isNamed(a, wanted)) {
                    action = a;
                    break;
                }
    }
    // Written before the step runs, so `found` is already set while the action works.
    if (found) *found = action != nullptr;
    return action ? action->Actions(args) : QVariant();
}

} // namespace ui
