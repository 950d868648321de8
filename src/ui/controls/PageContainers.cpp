/*
 * Fills a page with its content when the page is first activated and keeps that content scaled to
 * the page. Factories are held by name in one table; a hidden label on the page waits for it to be
 * shown or its tab to become current, then has the named factory build the widget. Content derived
 * from the scaling base watches the page in turn, and each new fit puts the recorded design back
 * before scaling. A class has to be registered before the activation that is to show it.
 */
#include "ui/controls/PageContainers.h"

#include "ui/controls/custom_in_visible.h"
#include "ui/shell/Windows.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

namespace ui {

// ---- registry of content classes -----------------------------------------------------------

namespace {

// The table is built on the first call, so a registration made while static objects are still
// being constructed finds it ready.
QHash<QString, PageClassFactory>& pageClasses()
{
    static QHash<QString, PageClassFactory> classes;
    return classes;
}

QString classKey(const QString& name)
{
    return name.trimmed().toUpper();
}

} // namespace

void registerPageClass(const QString& name, PageClassFactory make)
{
    pageClasses().insert(classKey(name), std::move(make));
}

bool isPageClassRegistered(const QString& name)
{
    return pageClasses().contains(classKey(name));
}

QWidget* createPageClass(const QString& name, QWidget* page)
{
    auto it = pageClasses().constFind(classKey(name));
    if (it == pageClasses().constEnd() || !*it) return nullptr;
    // Calls a copy of the factory, because a factory that itself registers classes could rehash
    // the table and leave the iterator dangling.
    const PageClassFactory make = *it;
    return make(page);
}

// ---- createobjectsonpage -------------------------------------------------------------------

createobjectsonpage::createobjectsonpage(QWidget* page) : QLabel(page)
{
    setText(QStringLiteral("Объекты на странице"));
    hide();
    if (page) page->installEventFilter(this);
    hookTabWidget();
}

// Setting a name, even an empty one, counts as initialisation, so UIEnable does not work out the
// default afterwards; an empty name then leaves the page unfilled.
void createobjectsonpage::setNameClass(const QString& name)
{
    m_nameClass = name;
    m_initialised = true;
}

void createobjectsonpage::Init()
{
    m_initialised = true;
    if (!m_nameClass.isEmpty()) return;
    QWidget* page = parentWidget();
    QWidget* form = formOf(this);
    const QString formName = form ? form->objectName().trimmed() : QString();
    m_nameClass = formName.mid(4) + (page ? page->objectName() : QString());
}

void createobjectsonpage::UIEnable(bool)
{
    QWidget* page = parentWidget();
    if (!page) return;
    if (!m_initialised) Init();
    // The Show event and the tab signal can both lead here for one activation, so content already
    // on the page ends the call.
    for (QObject* c : page->children())
        if (c->isWidgetType() && c->objectName().compare(kObjectsOnPage, Qt::CaseInsensitive) == 0) return;
    const QString name = m_nameClass.trimmed();
    if (name.isEmpty()) return;
    QWidget* content = createPageClass(name, page);
    if (!content) {
        // A class the program does not have: the page stays as it is.
        if (!m_warned) qWarning("Page content class %s is not registered", qPrintable(name));
        // Silences only the warning: the lookup runs again at each activation, so a class
        // registered later still fills the page.
        m_warned = true;
        return;
    }
    // A factory may ignore the page it was given. The content must be the page's child before
    // Init, which measures parentWidget(), and setParent hides a widget, hence the show() below.
    if (content->parentWidget() != page) content->setParent(page);
    content->setObjectName(kObjectsOnPage);
    if (auto* fit = qobject_cast<pgf*>(content)) fit->Init();
    content->show();
    page->update();
}

void createobjectsonpage::hookTabWidget()
{
    QWidget* page = parentWidget();
    QTabWidget* tabs = nullptr;
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page not yet added to one gets another try at its ParentChange event.
    if (page && qobject_cast<QStackedWidget*>(page->parentWidget()))
        tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (tabs == m_tabs) return;
    if (m_tabs) disconnect(m_tabs, nullptr, this, nullptr);
    m_tabs = tabs;
    if (!tabs) return;
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs && parentWidget() && m_tabs->widget(index) == parentWidget()) UIEnable(true);
    });
}

bool createobjectsonpage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == parentWidget()) {
        // A page is shown when it becomes the current one (also when the window first opens on it).
        if (e->type() == QEvent::Show)
            UIEnable(true);
        else if (e->type() == QEvent::ParentChange)
            hookTabWidget();
    }
    return QLabel::eventFilter(watched, e);
}

// ---- pgf -----------------------------------------------------------------------------------

namespace {

// Nested plain containers scale their own controls; a container with a layout, and the
// library's own composite controls, arrange their children themselves.
bool isContainer(QWidget* w)
{
    if (w->layout()) return false;
    const QMetaObject* mo = w->metaObject();
    // Compares the exact class instead of casting: QLabel derives from QFrame and every control
    // from QWidget, so a cast would take them all for containers.
    if (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject) return true;
    if (qobject_cast<QGroupBox*>(w)) return true;
    return w->property("container").toBool();
}

bool isBox(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w);
}

QList<QWidget*> controlsOf(QWidget* container)
{
    QList<QWidget*> out;
    for (QObject* c : container->children())
        if (c->isWidgetType() && !static_cast<QWidget*>(c)->isWindow()) out << static_cast<QWidget*>(c);
    return out;
}

void scaleFont(QWidget* w, double newValue, double oldValue)
{
    QFont f = w->font();
    // A font sized in pixels reports -1 here and is left as it is.
    if (f.pointSizeF() <= 0) return;
    f.setPointSizeF(pgf::scaledFontSize(f.pointSizeF(), newValue, oldValue));
    w->setFont(f);
}

void clearInnerMargin(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setTextMargins(0, 0, 0, 0);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->document()->setDocumentMargin(0);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->document()->setDocumentMargin(0);
}

} // namespace

pgf::pgf(QWidget* parent) : QWidget(parent)
{
    watchPage();
}

// Going from 377 to 300, a 9 point font gives 7.16, which doubled and rounded is 14, so 7 points.
// The floor also lifts a size that was already under 4.
double pgf::scaledFontSize(double size, double newValue, double oldValue)
{
    if (oldValue <= 0) return size;
    return qMax(4.0, std::round(size * newValue / oldValue * 2.0) / 2.0);
}

void pgf::Init()
{
    watchPage();
    Resize();
}

// With a height of 377, a page of 372 is left alone and one of 371 is fitted. After an earlier fit
// the method goes on even when neither side needs one now, so a page that has grown back gets the
// designed sizes again. m_fitting stops a nested call while the controls are being moved.
void pgf::Resize()
{
    QWidget* page = parentWidget();
    if (!page || m_fitting) return;
    const int pageHeight = page->height();
    const int pageWidth = page->width();
    const bool fitHeight = height() - pageHeight > 5;
    const bool fitWidth = width() - pageWidth > 5;
    if (!fitHeight && !fitWidth && !m_scaled) return;
    m_fitting = true;
    // Each fit starts from the design, so fits do not compound.
    rememberDesign(this);
    // Recording comes before this, so a control added since the last fit has its current geometry
    // noted before anything scales it.
    if (m_scaled) restoreDesign();
    if (fitHeight) ResizeContainerHeight(this, pageHeight, height());
    if (fitWidth) ResizeContainerWidth(this, pageWidth, width());
    m_scaled = fitHeight || fitWidth;
    m_fitting = false;
}

void pgf::rememberDesign(QWidget* container)
{
    for (QWidget* w : controlsOf(container)) {
        auto known = m_design.constFind(w);
        // The key is a bare address, and a new control can be allocated where a deleted one was;
        // the cleared QPointer reveals that, and the entry is overwritten.
        if (known == m_design.constEnd() || !known->widget) {
            Design d;
            d.widget = w;
            d.geometry = w->geometry();
            d.font = w->font();
            d.ownFont = w->testAttribute(Qt::WA_SetFont);
            if (auto* e = qobject_cast<QLineEdit*>(w))
                d.textMargins = e->textMargins();
            else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                d.documentMargin = p->document()->documentMargin();
            else if (auto* t = qobject_cast<QTextEdit*>(w))
                d.documentMargin = t->document()->documentMargin();
            m_design.insert(w, d);
        }
        if (isContainer(w)) rememberDesign(w);
    }
}

void pgf::restoreDesign()
{
    for (auto it = m_design.begin(); it != m_design.end();) {
        if (!it->widget) {
            it = m_design.erase(it);
            continue;
        }
        QWidget* w = it->widget;
        const Design d = *it;
        ++it;
        if (!isAncestorOf(w)) continue;
        w->setGeometry(d.geometry);
        // An empty QFont lets the control inherit its parent's font again; setting the recorded
        // one would pin it.
        w->setFont(d.ownFont ? d.font : QFont());
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setTextMargins(d.textMargins);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->document()->setDocumentMargin(d.documentMargin);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->document()->setDocumentMargin(d.documentMargin);
    }
}

void pgf::ResizeContainerHeight(const QString& path, double newHeight, double oldHeight)
{
    auto* w = qobject_cast<QWidget*>(path.trimmed().isEmpty() ? this : objectByPath(this, path));
    if (w) ResizeContainerHeight(w, newHeight, oldHeight);
}

void pgf::ResizeContainerWidth(const QString& path, double newWidth, double oldWidth)
{
    auto* w = qobject_cast<QWidget*>(path.trimmed().isEmpty() ? this : objectByPath(this, path));
    if (w) ResizeContainerWidth(w, newWidth, oldWidth);
}

// From 377 to 300, a box at y 100 and 24 high moves to y 80 and becomes 19 high. Input boxes take
// their font from the height pass and labels from the width pass, so a fit in both directions
// scales no font twice.
void pgf::ResizeContainerHeight(QWidget* container, double newHeight, double oldHeight)
{
    if (!container || oldHeight <= 0) return;
    const auto scale = [&](int v) { return qRound(v * newHeight / oldHeight); };
    for (QWidget* w : controlsOf(container)) {
        const QRect g = w->geometry();
        const int noted = g.height();
        w->setGeometry(g.x(), scale(g.y()), g.width(), scale(noted));
        if (isBox(w)) {
            scaleFont(w, newHeight, oldHeight);
            clearInnerMargin(w);
        } else if (isContainer(w)) {
            // Passes on the height really reached, since a minimum or maximum size may have held
            // setGeometry back.
            ResizeContainerHeight(w, w->height(), noted);
        }
    }
}

void pgf::ResizeContainerWidth(QWidget* container, double newWidth, double oldWidth)
{
    if (!container || oldWidth <= 0) return;
    const auto scale = [&](int v) { return qRound(v * newWidth / oldWidth); };
    for (QWidget* w : controlsOf(container)) {
        const QRect g = w->geometry();
        const int noted = g.width();
        w->setGeometry(scale(g.x()), g.y(), scale(noted), g.height());
        if (qobject_cast<QLabel*>(w))
            scaleFont(w, newWidth, oldWidth);
        else if (isContainer(w))
            ResizeContainerWidth(w, w->width(), noted);
    }
}

void pgf::watchPage()
{
    QWidget* page = parentWidget();
    if (page == m_watchedPage) return;
    if (m_watchedPage) m_watchedPage->removeEventFilter(this);
    m_watchedPage = page;
    if (page) page->installEventFilter(this);
}

void pgf::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Resize();
}

bool pgf::eventFilter(QObject* watched, QEvent* e)
{
    // The page's size is known only once its window is laid out: fit again when it changes.
    if (watched == m_watchedPage && e->type() == QEvent::Resize) Resize();
    return QWidget::eventFilter(watched, e);
}

bool pgf::event(QEvent* e)
{
    // ParentChange arrives after the new parent is set, so parentWidget() already gives the new
    // page.
    if (e->type() == QEvent::ParentChange) watchPage();
    return QWidget::event(e);
}

} // namespace ui
