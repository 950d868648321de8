#pragma once
// Frames of the control library: the captioned frame, the sunken double-line frames (plain and
// with a text label) and the double rule.
#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

class QLabel;

namespace ui {

// A rectangle with a caption label sitting on its top or bottom edge. The label is a sibling
// (a child of the shape's container) named "lbl" + the shape's name; it follows the shape when
// the shape moves or is resized.
class myshape : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString cCaption READ cCaption WRITE setcCaption)
    Q_PROPERTY(bool CaptionFontBold READ CaptionFontBold WRITE setCaptionFontBold)
    Q_PROPERTY(double CaptionFontSize READ CaptionFontSize WRITE setCaptionFontSize)
    Q_PROPERTY(int Location READ Location WRITE setLocation)
    Q_PROPERTY(QString CaptionForeColor READ CaptionForeColor WRITE setCaptionForeColor)
  public:
    explicit myshape(QWidget* parent = nullptr);
    ~myshape() override;

    QString cCaption() const { return m_caption; }
    void setcCaption(const QString& c);
    bool CaptionFontBold() const { return m_bold; }
    void setCaptionFontBold(bool b);
    double CaptionFontSize() const { return m_fontSize; }
    void setCaptionFontSize(double s);
    // 1..3: on the top edge at the left, centre, right; 4..6: the same on the bottom edge.
    int Location() const { return m_location; }
    void setLocation(int l);
    // "r,g,b"
    QString CaptionForeColor() const { return m_foreColor; }
    void setCaptionForeColor(const QString& rgb);

    // Adds (or renews) the caption label; with an empty caption there is none. Runs by itself
    // when the shape is first shown.
    void Init();
    QLabel* captionLabel() const { return m_label; }

    // "r,g,b" as a colour; black when the text is not three numbers.
    static QColor colorFromRgbText(const QString& rgb);

  protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void styleLabel();
    void placeLabel();

    QString m_caption;
    bool m_bold = true;
    double m_fontSize = 10;
    int m_location = 1;
    QString m_foreColor = QStringLiteral("0,0,0");
    bool m_initialised = false;
    QPointer<QLabel> m_label;
};

// A container without a border of its own, framed by eight one-pixel lines: a dark and a light
// line on each edge (Line1/Line2 left, Line3/Line4 top, Line5/Line6 bottom, Line7/Line8 right),
// laid out again whenever the container is resized.
class pit : public QWidget
{
    Q_OBJECT
  public:
    explicit pit(QWidget* parent = nullptr);
    // Line1..Line8
    QFrame* line(int number) const;
    // Sizes and places the lines to the container.
    void layoutLines();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void colourLines();
    std::array<QFrame*, 8> m_lines{};
};

// The double-line frame around a text label `txt` whose text the window sets (the user's
// name, today's date on the main toolbar). The label fills the inside of the frame, and the
// frame asks the layout for room enough for the whole text.
class pitwithtext : public pit
{
    Q_OBJECT
  public:
    explicit pitwithtext(QWidget* parent = nullptr);
    QLabel* txt() const { return m_txt; }
    void setText(const QString& text);
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QLabel* m_txt;
};

// A double rule across its container: left 10, the container's width less 20, two lines of one
// pixel (dark above light), height 2.
class doubleline : public QWidget
{
    Q_OBJECT
  public:
    explicit doubleline(QWidget* parent = nullptr);
    QFrame* line(int number) const { return number == 1 ? m_line1 : number == 2 ? m_line2 : nullptr; }
    // Takes the place and width from the container.
    void Init();

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QFrame* m_line1;
    QFrame* m_line2;
};

} // namespace ui
