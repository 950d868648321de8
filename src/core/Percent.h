#pragma once
// The progress bar of long jobs: a strip inside the main toolbar's user panel that grows while a
// job runs and vanishes when the job clears it. The toolbar installs the view that draws it.
#include <QVariant>

namespace core {

// What Percent needs of the panel that holds the bar. The toolbar implements it; setBar should
// repaint at once, since the caller's loop does not return to the event loop between steps.
class ProgressView
{
  public:
    virtual ~ProgressView() = default;
    // The panel's width, the scale of the bar (one unit of border at each side).
    virtual int panelWidth() const = 0;
    virtual int barWidth() const = 0;
    virtual void setBar(int left, int width) = 0;
};

// Installs the view (not owned); nullptr when the toolbar goes away.
void setProgressView(ProgressView* view);
ProgressView* progressView();

// Draws the bar: `ltPercent` is the percentage done, or the count done out of `ltn100` when a
// total is given; the text "Clear" (any case, blanks around it) hides the bar, any other text
// leaves it. The percentage is held to 0..100, and a total of 0 draws an empty bar. False when
// no view is installed or `ltPercent` is neither a number nor a text; callers then show their
// own count note.
bool Percent(const QVariant& ltPercent, const QVariant& ltn100 = QVariant());

} // namespace core
