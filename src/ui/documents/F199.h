#pragma once
// The F199 postal notices of incoming materials: a workbook of notice sheets, three notices a
// sheet, each with the offender's name and address and the postal index written digit by digit
// into its index boxes; the unused notices of the last sheet hidden. And the stencil figures of
// a postal index drawn with cell edges.
#include <QString>
#include <QVariant>

namespace documents {

inline const QString kF199Template = QStringLiteral("Входящий материал\\Уведомление ф199.xlt");
inline const QString kNoticeSheet = QStringLiteral("Лист");
inline const QString kFaceSheet = QStringLiteral("Лицо");

// The notices of the materials `ltcListId` (their ids, comma-separated, quoted or not). True when
// the workbook was made and shown; false when there was nothing to print or the office failed.
bool prnF199(const QString& ltcListId);

// Writes the first six characters of `ltcindex` into row `ltny`, columns `ltnx`, `ltnx`+3, ...
// `ltnx`+15 (from 1), each as a text, on the sheet `sheet` (empty: the current sheet).
bool prnPostIndex(int ltny, int ltnx, const QString& ltcindex, const QString& sheet = QString());

// Draws the six digits of `ltcIndex` as envelope stencil figures: digit k in column xk, its upper
// half in row y1 and its lower half in row y2, on the current sheet. The empty text for an empty
// index (nothing drawn), else true (false when the office failed).
QVariant ExcelPostIndex(const QString& ltcIndex, int y1, int y2, int x1, int x2, int x3, int x4, int x5,
                        int x6);

// The edges of the upper and of the lower cell of a stencil digit ("LTR", "LRB"); empty for a
// character that is not a digit.
QString stencilUpper(QChar digit);
QString stencilLower(QChar digit);

} // namespace documents
