#pragma once
// The caption label of every window.
#include <QLabel>

namespace ui {

class inscription : public QLabel
{
  public:
    explicit inscription(QWidget* parent = nullptr, const QString& name = QString(),
                         const QString& caption = QStringLiteral("Label"))
        : QLabel(caption, parent)
    {
        if (!name.isEmpty()) setObjectName(name);
    }
    double left_top = 1;
};

} // namespace ui
