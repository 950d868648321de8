/*
 * Scales a job's progress to the width of the panel and passes it to the single installed view.
 */
#include "core/Percent.h"
#include "core/VariantKinds.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace core {

namespace {

ProgressView* g_view = nullptr;

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

} // namespace

void setProgressView(ProgressView* view)
{
    g_view = view;
}

ProgressView* progressView()
{
    return g_view;
}

bool Percent(const QVariant& ltPercent, const QVariant& ltn100)
{
    ProgressView* view = g_view;
    if (!view) return false;
    if (isText(ltPercent)) {
        // A text other than "Clear" sets the bar to its present width again.
        const int width =
            ltPercent.toString().trimmed().toUpper() == QLatin1String("CLEAR") ? 0 : view->barWidth();
        view->setBar(1, width);
        return true;
    }
    if (!isNumberVariant(ltPercent)) return false;
    double percent = ltPercent.toDouble();
    if (isNumberVariant(ltn100)) {
        const double total = ltn100.toDouble();
        // Nothing is done of nothing: an empty bar rather than a division by zero.
        percent = total == 0 ? 0 : percent * 100 / total;
    }
    // This must come before the clamp, which lets NaN through to the rounding.
    if (!std::isfinite(percent)) percent = std::isnan(percent) ? 0 : (percent > 0 ? 100 : 0);
    percent = std::clamp(percent, 0.0, 100.0);
    const int usable = std::max(0, view->panelWidth() - 2);
    // With a panel 202 wide, 50 out of 200 is 25 percent of the usable 200, so the bar is 50 wide.
    view->setBar(1, int(std::lround(percent * usable / 100)));
    return true;
}

} // namespace core
