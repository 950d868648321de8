#pragma once
// Pages filled on first sight: the invisible label that adds a page's content when the page is
// first activated, the registry of content classes by name, and the base class of such content,
// which shrinks its controls to fit a page smaller than the one it was designed for.
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class QTabWidget;

namespace ui {

inline const QString kObjectsOnPage = QStringLiteral("ObjectsOnPage");

// Makes the content of a page as a child of the given page.
using PageClassFactory = std::function<QWidget*(QWidget* page)>;
// Registers a content class under its name ("MyOrganPage2"); letter case is ignored and a later
// registration replaces an earlier one.
void registerPageClass(const QString& name, PageClassFactory make);
bool isPageClassRegistered(const QString& name);
// The content made by the class, or nullptr when no class has that name.
QWidget* createPageClass(const QString& name, QWidget* page);

// Sits hidden on a page of a QTabWidget; when the page is first activated (or UIEnable is
// called directly) it adds the page's content of class NameClass as the page's member
// ObjectsOnPage. The content is made once.
class createobjectsonpage : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString NameClass READ NameClass WRITE setNameClass)
  public:
    explicit createobjectsonpage(QWidget* page);

    QString NameClass() const { return m_nameClass; }
    void setNameClass(const QString& name);

    // Fills the default of NameClass when it is empty: the window's name without its first four
    // characters (its "ofrm" prefix) followed by the page's name.
    void Init();
    // Makes sure the content exists; the flag (activated or not) does not matter.
    void UIEnable(bool enable = true);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void hookTabWidget();

    QString m_nameClass;
    bool m_initialised = false;
    bool m_warned = false;
    QPointer<QTabWidget> m_tabs;
};

// Base of page content: a borderless container designed for a page of PageWidth by PageHeight.
// When the page that holds it is smaller by more than 5 pixels, its controls are scaled down
// to the page (heights first, then widths); the container's own size stays as designed.
class pgf : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int PageHeight READ PageHeight WRITE setPageHeight)
    Q_PROPERTY(int PageWidth READ PageWidth WRITE setPageWidth)
  public:
    explicit pgf(QWidget* parent = nullptr);

    int PageHeight() const { return m_pageHeight; }
    void setPageHeight(int h) { m_pageHeight = h; }
    int PageWidth() const { return m_pageWidth; }
    void setPageWidth(int w) { m_pageWidth = w; }

    // Runs Resize(); the page content calls it once its controls exist.
    void Init();
    // The fit to the page. It always starts from the controls' designed geometry and fonts, so
    // running it again (the page or the container resized) gives the same result for the same
    // sizes. A content class may override it with nothing to keep its designed size.
    virtual void Resize();

    // Scale the controls of the container named by `path` ("This", "This.cntAddress"), each
    // call from their current geometry.
    void ResizeContainerHeight(const QString& path, double newHeight, double oldHeight);
    void ResizeContainerWidth(const QString& path, double newWidth, double oldWidth);
    static void ResizeContainerHeight(QWidget* container, double newHeight, double oldHeight);
    static void ResizeContainerWidth(QWidget* container, double newWidth, double oldWidth);

    // size × new / old brought to the nearest half point, never below 4 points.
    static double scaledFontSize(double size, double newValue, double oldValue);

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

  private:
    struct Design
    {
        QPointer<QWidget> widget; // null once the control is gone
        QRect geometry;
        QFont font;
        bool ownFont = false;
        QMargins textMargins;
        double documentMargin = -1;
    };
    void rememberDesign(QWidget* w);
    void restoreDesign();
    void watchPage();

    int m_pageHeight = 377;
    int m_pageWidth = 756;
    bool m_fitting = false;
    bool m_scaled = false;
    QHash<QWidget*, Design> m_design;
    QPointer<QWidget> m_watchedPage;
};

} // namespace ui
