#pragma once
// The stored values of a saved filter dialog: one server row of `FilterForm` per user, dialog and
// control, loaded into the one-row working cursor `tmpFilterForm` (a column per control) and
// written back when the dialog closes. A control name becomes a column only when it names one of
// the dialog's own controls and is a plain identifier.
#include "engine/Value.h"

#include <QString>
#include <QStringList>

namespace core {

inline const QString kFilterFormCursor = QStringLiteral("tmpFilterForm");

// A stored type: "N(w[,d])", "C(w)", "D" or "L" (letter case ignored); false for anything else.
struct FilterType
{
    QChar letter;
    int width = 0;
    int decimals = 0;
};
bool parseFilterType(const QString& text, FilterType* out);
// A value as the row keeps it: a number with the type's width and decimals, trimmed; a text as
// it is; a date as dd.mm.yyyy; a logical as ".T."/".F.".
QString filterValueText(const engine::Value& v, const FilterType& t);
engine::Value filterValueOf(const QString& text, const FilterType& t);

class FilterStore
{
  public:
    // `form` the dialog's form name; `controls` the names of its controls.
    FilterStore(const QString& form, const QStringList& controls);
    // Registers a control for the user: its row is made when missing (an existing row stays as
    // it is). False, with nothing sent, for a name the dialog has no control of or a bad type.
    bool LoadControl(const QString& name, const QString& type);
    // The working cursor from the stored rows, selected; false when they could not be read.
    bool CreateTmpTable();
    // Writes every value back (one bound update per row) and closes the working cursor.
    bool Destroy();
    QString form() const { return form_; }

  private:
    QString form_;
    QStringList controls_; // upper-cased
};

} // namespace core
