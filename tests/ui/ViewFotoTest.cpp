// The picture viewer: the natural size, a click enlarging and a right-click shrinking by a
// tenth, the window fitted within the screen with a wide picture centred, the placeholder for a
// missing file; and the player's "Пауза" / "Далее".
#include "UiTestSupport.h"

#include "ui/records/ViewFoto.h"
#include "ui/records/ViewVideo.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Shows the picture and video windows and checks their sizes, texts and states after real clicks.
// The pictures are made by the tests themselves, so the expected sizes follow from the size asked
// for and, for the large one, from the screen the test runs on.
class ViewFotoTest : public uitest::UiTest
{
  protected:
    // Writes a picture of one colour and returns its path. The file name is fixed, so a second
    // call within a test would overwrite the first picture.
    QString picture(const QSize& size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(30, 120, 200));
        const QString path = dir.filePath(QStringLiteral("снимок.bmp"));
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
    // The part of the screen left free by task bars and the like, which is the limit the window is
    // measured against.
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(ViewFotoTest, AClickEnlargesAndARightClickShrinksByATenth)
{
    ui::View_Foto w(picture(QSize(200, 150)), QStringLiteral("снимок.bmp"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.objectName(), QStringLiteral("ofrmFoto"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("снимок.bmp"));
    EXPECT_FALSE(w.showsPlaceholder());
    EXPECT_EQ(w.pictureSize(), QSize(200, 150));
    EXPECT_EQ(w.size(), QSize(200, 150));
    uitest::screenshot(&w, "ViewFoto");
    QLabel* img = w.picture();
    // A tenth more on each side: 200 x 150 becomes 220 x 165, and both the label and the window
    // follow.
    QTest::mouseClick(img, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(w.pictureSize(), QSize(220, 165));
    EXPECT_EQ(img->size(), QSize(220, 165));
    EXPECT_EQ(w.size(), QSize(220, 165));
    QTest::mouseClick(img, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // The tenth is taken from the present size, not the first: 220 less 22 is 198, and 165 less
    // 16.5 is 148.5, shown as 148. One step up and one down therefore do not return to 200 x 150.
    EXPECT_EQ(w.pictureSize(), QSize(198, 148)) << "about 99 hundredths after one step each way";
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the user cannot resize the window";
}

TEST_F(ViewFotoTest, APictureLargerThanTheScreenIsCentredFromItsTop)
{
    const QRect area = screenArea();
    // The picture exceeds the screen both ways, so both limits of the window and both scroll bars
    // come into play.
    ui::View_Foto w(picture(QSize(area.width() + 400, area.height() + 300)), QStringLiteral("большой"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The window stops 20 short of the free width and 50 short of the free height.
    EXPECT_EQ(w.width(), area.width() - 20);
    EXPECT_EQ(w.height(), area.height() - 50);
    const QScrollBar* h = w.area()->horizontalScrollBar();
    // The middle of the scroll range; the tolerance of 2 allows for rounding. The height is not
    // centred: the view starts at the top.
    EXPECT_NEAR(h->value(), (h->maximum() + h->minimum()) / 2, 2) << "equal parts cut off on both sides";
    EXPECT_EQ(w.area()->verticalScrollBar()->value(), 0);
}

TEST_F(ViewFotoTest, AMissingFileShowsThePlaceholder)
{
    ui::View_Foto w(dir.filePath(QStringLiteral("нет.jpg")), QStringLiteral("нет.jpg"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.showsPlaceholder());
    // The size of the drawn placeholder is left open here; it merely must not be empty.
    EXPECT_FALSE(w.pictureSize().isEmpty());
    uitest::screenshot(&w, "ViewFotoPlaceholder");

    // A placeholder of the data folder's own takes the drawn one's place.
    QDir(dir.path()).mkpath(QStringLiteral("Picture"));
    // A size of its own, 64 x 48, tells this placeholder from the drawn one.
    QImage own(QSize(64, 48), QImage::Format_RGB32);
    own.fill(Qt::red);
    ASSERT_TRUE(own.save(dir.filePath(QStringLiteral("Picture/NoFoto.bmp")), "BMP"));
    // A second window is needed because the first has already chosen its placeholder. It is not
    // shown: the picture is known once the window is constructed.
    ui::View_Foto again(dir.filePath(QStringLiteral("нет.jpg")), QString());
    EXPECT_EQ(again.pictureSize(), QSize(64, 48));
}

TEST_F(ViewFotoTest, PauseTwiceResumesThePlaying)
{
    // No such file is written by this test; what is checked is the window's pause state and the
    // button's text, not any playing.
    ui::View_Video w(dir.filePath(QStringLiteral("ролик.avi")), QStringLiteral("ролик.avi"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.objectName(), QStringLiteral("ofrmVideo_View"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ролик.avi"));
    uitest::screenshot(&w, "ViewVideo");
    auto* pause = w.findChild<QPushButton*>("cmdPause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->text(), QStringLiteral("Пауза"));
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_TRUE(w.isPaused());
    EXPECT_EQ(pause->text(), QStringLiteral("Далее"));
    // The same button serves both ways, and its text names what the next click will do.
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_FALSE(w.isPaused());
    EXPECT_EQ(pause->text(), QStringLiteral("Пауза"));
    QTest::mouseClick(w.findChild<QPushButton*>("cmdExit"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
