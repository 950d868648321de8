#pragma once
// The pieces the filter windows of the local and the server lists share: the grid of column
// conditions kept on its value column, the keys of the grid (Del, Enter, a typed letter,
// Ctrl+Enter), the buttons' row and the start values the condition editors get.
#include "engine/Value.h"

#include <QString>
#include <QVariant>
#include <functional>

class QDialog;
class QEvent;
class QKeyEvent;
class QObject;
class QPushButton;
class QWidget;

namespace engine {
struct Field;
}

namespace ui {

class ogrid;

namespace filter {

bool isCtrlEnter(const QKeyEvent* k);

// The width and decimals a number editor gets for a column of the list cursor.
void numberSize(const engine::Field* f, int* width, int* decimals);

// Runs a condition editor modal; true when the user applied it.
template <class Editor> bool runEditor(Editor& e)
{
    if (!e.hasRow()) return false;
    e.exec();
    return e.applied();
}

// The text and the number editors' start values from the typed character or the list's value.
QString textStart(const engine::Value& start);
QVariant numberStart(const engine::Value& start);

// What the keys of the filter window do.
struct WindowKeys
{
    std::function<void()> apply;              // Ctrl+Enter anywhere
    std::function<void()> clearLine;          // Del in the grid
    std::function<void(const QString&)> edit; // Enter (no text) or a letter in the grid
};
// The filter window's keys: true when `e` was one of them and was done.
bool takeKey(QObject* watched, QEvent* e, const QObject* grid, const WindowKeys& keys);

// Puts the grid's cursor in the value column (the second) of its current line.
void keepValueColumn(ogrid* grid);
// The grid read again, its cursor kept in the value column.
void redraw(ogrid* grid);

// Sets the captions and actions of the window's Save/Cancel buttons.
template <class OkCancel>
void setUpButtons(OkCancel* oc, const QString& apply, const QString& cancel, std::function<void()> onApply,
                  std::function<void()> onCancel)
{
    oc->cmdOk()->setText(apply);
    oc->cmdCancel()->setText(cancel);
    oc->SaveAction = std::move(onApply);
    oc->CancelAction = [onCancel = std::move(onCancel)] {
        onCancel();
        return true;
    };
}

// The window's layout: the grid above, "Очистить" left and the Save/Cancel buttons right below,
// tabbing grid, clear, apply, cancel; every widget's keys pass the window's event filter.
void layOutWindow(QDialog* w, QWidget* grid, QPushButton* clear, QWidget* buttons, QPushButton* ok,
                  QPushButton* cancel);

} // namespace filter

} // namespace ui
