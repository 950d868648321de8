#pragma once
// The pieces the command bars of the local and the server list share: the record bar's edit,
// filter and print buttons dressed for a list, the three further buttons (set-up, spacer,
// re-query) placed after its fourteen, the seventeen in their order, and the filter button's
// red picture.
#include <QIcon>
#include <QList>
#include <QString>

class QWidget;

namespace ui {

class GroupButton;
class manipulatedbffull;

namespace listbar {

inline const QString kTipEdit = QStringLiteral("Редактирование");
inline const QString kTipFilter = QStringLiteral("Фильтр");
inline const QString kTipRefresh = QStringLiteral("Обновить данные");
inline const QString kPictureFilter = QStringLiteral("filter.bmp");
inline const QString kPictureFilterRed = QStringLiteral("filterRed.bmp");

// The filter button's red picture: the plain one with a red frame and a red corner.
QIcon redFilterIcon(QWidget* w);
// The plain filter picture.
QIcon filterIcon(QWidget* w);

// The edit, filter and print buttons of a list's bar: their tips and pictures.
void dressButtons(manipulatedbffull* bar);
// The set-up, spacer and re-query buttons after the record bar's fourteen, before its closing
// stretch; the spacer keeps its place hidden.
void placeButtons(manipulatedbffull* bar, GroupButton* setUp, GroupButton* spacer, GroupButton* refresh);
// The seventeen buttons in their order, spacers included.
QList<GroupButton*> buttons(const manipulatedbffull* bar, GroupButton* setUp, GroupButton* spacer,
                            GroupButton* refresh);

} // namespace listbar

} // namespace ui
