#pragma once
// The invisible action object: a named member of a window or container whose one method
// `Actions` performs one overridable step. Owners call it by the member's name through
// callActions; the step is a virtual method or a function the window installs.
//
// Also the look-up of members by name and by object path ("This.Parent.oGrid",
// "Thisform.pgf.Page1"), which buttons and containers use to reach the objects their
// properties name.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace ui {

class custom_in_visible : public QObject
{
    Q_OBJECT
  public:
    using Step = std::function<QVariant(const QVariantList&)>;

    // A member of `owner` named `memberName` (`Prn`, `BodyFor`, `ReadDir`).
    explicit custom_in_visible(QObject* owner = nullptr, const QString& memberName = QString());
    custom_in_visible(QObject* owner, const QString& memberName, Step step);

    // The step; the default runs the installed function and gives nothing without one.
    virtual QVariant Actions(const QVariantList& args = {});
    void setActions(Step step) { m_step = std::move(step); }
    bool hasActions() const { return bool(m_step); }

  private:
    Step m_step;
};

// The direct child of `owner` with this object name (letter case ignored), else the first such
// descendant, nearest first; nullptr when none.
QObject* memberNamed(QObject* owner, const QString& name);

// Evaluates an object path relative to `from`: "This" is `from`, "Thisform" its window,
// "Parent" one level up, any other part the member of that name. nullptr when a part is
// missing.
QObject* objectByPath(QObject* from, const QString& path);

// Calls Actions of the action object named `memberName` among the members of `owner`. `found`
// tells whether such a member exists; without it the result is empty.
QVariant callActions(QObject* owner, const QString& memberName, const QVariantList& args = {},
                     bool* found = nullptr);

} // namespace ui
