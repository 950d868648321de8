// The progress bar of long jobs through a fake panel: the bar's place and width for counts,
// percentages and "Clear", the bounds of the scale, and the answer without a panel.
#include "core/Percent.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Stands in for the real panel and keeps the last bar it was given. The non-zero start width lets
// a test tell a bar set to 0 from one that was never touched.
class FakePanel : public core::ProgressView
{
  public:
    explicit FakePanel(int width) : width_(width) {}
    int panelWidth() const override { return width_; }
    int barWidth() const override { return bar; }
    void setBar(int l, int w) override
    {
        left = l;
        bar = w;
        ++draws;
    }
    int width_;
    int left = 0;
    int bar = 37; // left over from an earlier job
    int draws = 0;
};

class PercentTest : public ::testing::Test
{
  protected:
    // The panels are locals of the tests, so the registered pointer must not outlive them.
    void TearDown() override { core::setProgressView(nullptr); }
};

TEST_F(PercentTest, WithoutAPanelNothingIsDrawnAndTheCallerIsTold)
{
    EXPECT_EQ(core::progressView(), nullptr);
    EXPECT_FALSE(core::Percent(5, 20));
    EXPECT_FALSE(core::Percent(QStringLiteral("Clear")));
}

// An invalid total means that value is already a percentage.
struct BarCase
{
    const char* what;
    QVariant value;
    QVariant total;
    int width; // of the bar on a panel 202 wide
};

TEST_F(PercentTest, TheBarIsTheShareOfTheUsableWidth)
{
    // One unit on each side is kept for the border, so 202 leaves 200 usable. 5 of 20 gives 50,
    // and 1 of 3 gives 66.67, rounded to 67. The text "20" is ignored as a total, so 40 counts as
    // 40 per cent and gives 80.
    const BarCase cases[] = {
        {"count of a total", 5, 20, 50},
        {"percentage", 25, QVariant(), 50},
        {"fractional count", 1.0, 3.0, 67},
        {"done", 20, 20, 200},
        {"nothing done", 0, 20, 0},
        {"past the total stays at the edge", 30, 20, 200},
        {"past 100 per cent stays at the edge", 150, QVariant(), 200},
        {"below nothing is nothing", -5, 20, 0},
        {"a total of 0 draws nothing", 5, 0, 0},
        {"nothing of a total of 0 draws nothing", 0, 0.0, 0},
        {"a total that is not a number is no total", 40, QStringLiteral("20"), 80},
    };
    for (const BarCase& c : cases) {
        // A new panel for each case starts at 37 again, so an expected 0 proves that the bar was
        // really set.
        FakePanel panel(202);
        core::setProgressView(&panel);
        EXPECT_TRUE(core::Percent(c.value, c.total)) << c.what;
        EXPECT_EQ(panel.left, 1) << c.what;
        EXPECT_EQ(panel.bar, c.width) << c.what;
    }
}

TEST_F(PercentTest, ClearHidesTheBarAndOtherTextsLeaveIt)
{
    // The word must match as a whole after trimming, in any letter case. Other texts are also
    // answered with true but leave the bar at 37.
    struct
    {
        QString text;
        int width;
    } const cases[] = {
        {QStringLiteral("Clear"), 0},  {QStringLiteral("clear"), 0}, {QStringLiteral("  CLEAR  "), 0},
        {QStringLiteral("Clean"), 37}, {QStringLiteral(""), 37},     {QStringLiteral("Clear all"), 37},
    };
    for (const auto& c : cases) {
        FakePanel panel(202);
        core::setProgressView(&panel);
        EXPECT_TRUE(core::Percent(c.text)) << c.text.toStdString();
        EXPECT_EQ(panel.bar, c.width) << c.text.toStdString();
    }
}

TEST_F(PercentTest, AValueThatIsNeitherNumberNorTextIsRefused)
{
    FakePanel panel(202);
    core::setProgressView(&panel);
    // A bool is refused although QVariant could convert it to a number. Refusal means false and no
    // draw at all, even with a valid total.
    for (const QVariant& v : {QVariant(), QVariant(true), QVariant(QDate(2024, 1, 1))}) {
        EXPECT_FALSE(core::Percent(v, 10));
        EXPECT_EQ(panel.bar, 37);
        EXPECT_EQ(panel.draws, 0);
    }
}

TEST_F(PercentTest, AJobGrowsTheBarStepByStepAndClearsItAtTheEnd)
{
    FakePanel panel(102);
    core::setProgressView(&panel);
    // Below any possible width, so the first step passes the comparison. The usable width is 100,
    // so each step adds 12.5 before rounding.
    int last = -1;
    for (int done = 1; done <= 8; ++done) {
        ASSERT_TRUE(core::Percent(done, 8));
        EXPECT_GE(panel.bar, last);
        last = panel.bar;
    }
    EXPECT_EQ(panel.bar, 100);
    EXPECT_TRUE(core::Percent(QStringLiteral("Clear")));
    EXPECT_EQ(panel.bar, 0);
}

TEST_F(PercentTest, APanelNarrowerThanItsBordersDrawsNothing)
{
    // The usable width would be 1 - 2 = -1; it has to end as a bar of 0, not a negative one.
    FakePanel panel(1);
    core::setProgressView(&panel);
    EXPECT_TRUE(core::Percent(50));
    EXPECT_EQ(panel.bar, 0);
}

} // namespace
