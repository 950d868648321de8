/*
 * Builds the main window's toolbar: buttons that open forms, send edit commands or lead to help
 * and the site, then a grid navigator, the current user's panel and the date. createMainToolbar
 * throws out an earlier bar, installs a refresh callback and runs the first Refresh, which
 * disables the form buttons whose windows already exist. Button pictures come from files and,
 * failing that, from painter drawings cached by name. The user panel doubles as the program's
 * progress view. The program's path, the login and the user table are read while the bar is
 * constructed, so they have to be ready before that.
 */
#include "ui/shell/MainToolbar.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "engine/Alias.h"
#include "engine/Container.h"
#include "engine/Session.h"
#include "ui/controls/gridnavigator.h"
#include "ui/shell/MainMenu.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSettings>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

namespace ui {

namespace {

// The current bar, shared by creation, hiding and otlb(). The window owns the object; the QPointer
// turns null by itself when the window deletes it.
QPointer<maintoolbar> g_toolbar;

const QString kNoticeTitle = QStringLiteral("Внимание");

// ---- pictures -------------------------------------------------------------------------------

const QColor kOutline(60, 60, 60);

// The head is a circle whose top touches `top`; the torso is one curve that starts and ends at the
// shoulders' base line. With top 1 and scale 1 the head spans 1 to 6.6 and the base lies at 13.2;
// the control points are at 7.2, but a cubic reaches only three quarters of the way to them, so
// the body peaks at 8.7.
void drawPerson(QPainter& p, double cx, double top, double scale, const QColor& body)
{
    p.setPen(QPen(kOutline, 0.7));
    p.setBrush(QColor(250, 208, 165));
    const double r = 2.8 * scale;
    p.drawEllipse(QPointF(cx, top + r), r, r);
    QPainterPath torso;
    const double w = 5.4 * scale;
    const double y0 = top + 2 * r + 0.6 * scale;
    const double y1 = top + 2 * r + 6.6 * scale;
    torso.moveTo(cx - w, y1);
    torso.cubicTo(cx - w, y0, cx + w, y0, cx + w, y1);
    torso.closeSubpath();
    p.setBrush(body);
    p.drawPath(torso);
}

// The font size is in the painter's units, so it grows with the painter's scale: a 14-unit box
// gives int(11.2) = 11 units, which is 22 pixels in the doubled picture. Font and pen stay changed
// for whatever is drawn next.
void drawLetter(QPainter& p, const QRectF& r, const QString& letter)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(r.height() * 0.8));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, letter);
}

void drawPage(QPainter& p, const QRectF& r, int lines)
{
    p.setPen(QPen(kOutline, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QPen(QColor(70, 110, 190), 0.8));
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + 2.5 + i * 2.4;
        if (y > r.bottom() - 1.5) break;
        p.drawLine(QPointF(r.left() + 1.6, y), QPointF(r.right() - 1.6, y));
    }
}

// Undo and redo share one arch and differ only in the end that carries the head. Qt counts arc
// angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 to 180 * 16 is the
// upper half, with its ends at x 3.5 and 12.5.
void drawArrow(QPainter& p, bool toLeft)
{
    p.setPen(QPen(QColor(30, 90, 190), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3.5, 4, 9, 9), 0, 180 * 16);
    const double x = toLeft ? 3.5 : 12.5;
    QPolygonF head;
    head << QPointF(x - 2.8, 7.6) << QPointF(x + 2.8, 7.6) << QPointF(x, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 190));
    p.drawPolygon(head);
}

// Our own drawing of a picture, 16 units square, drawn at twice the size for sharp scaling.
QIcon drawnPicture(const QString& name)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(2, 2);
    // The comparisons are case-sensitive and know no folder or extension; programPicture passes
    // the name already reduced to that form. "ico/faces063.bmp" arrives here as "faces063".
    if (name == QLatin1String("keymini")) {
        const QColor gold(222, 170, 40);
        p.setPen(QPen(QColor(120, 80, 10), 0.8));
        p.setBrush(gold);
        p.drawRect(QRectF(7.5, 7, 7.5, 2.2));
        p.drawRect(QRectF(11.5, 9.2, 1.5, 2.6));
        p.drawRect(QRectF(13.5, 9.2, 1.5, 1.8));
        p.drawEllipse(QPointF(5, 8.1), 3.8, 3.8);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(4.4, 8.1), 1.2, 1.2);
    } else if (name == QLatin1String("calculator")) {
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(QColor(95, 100, 115));
        p.drawRoundedRect(QRectF(2.5, 0.8, 11, 14.4), 1.5, 1.5);
        p.setBrush(QColor(200, 230, 195));
        p.drawRect(QRectF(4, 2.3, 8, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(4 + c * 2.9, 6.8 + r * 2.7, 2, 1.8));
    } else if (name == QLatin1String("calendar")) {
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(QColor(205, 45, 45));
        p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
        p.setPen(QPen(kOutline, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 1), QPointF(5, 4));
        p.drawLine(QPointF(11, 1), QPointF(11, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 120, 130));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(3 + c * 2.8, 7.3 + r * 2.3, 1.8, 1.4));
    } else if (name == QLatin1String("cut")) {
        p.setPen(QPen(QColor(110, 110, 125), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6.2, 10.2), QPointF(11, 1.2));
        p.drawLine(QPointF(9.8, 10.2), QPointF(5, 1.2));
        p.setPen(QPen(QColor(200, 45, 45), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(4.8, 12.4), 2.3, 2.3);
        p.drawEllipse(QPointF(11.2, 12.4), 2.3, 2.3);
        p.setPen(Qt::NoPen);
        p.setBrush(kOutline);
        p.drawEllipse(QPointF(8, 6.9), 0.8, 0.8);
    } else if (name == QLatin1String("copy")) {
        // The back page goes first so that the front one covers its corner.
        drawPage(p, QRectF(1.5, 1.5, 8.5, 10), 3);
        drawPage(p, QRectF(6, 4.5, 8.5, 10.5), 4);
    } else if (name == QLatin1String("paste")) {
        p.setPen(QPen(QColor(110, 70, 30), 0.8));
        p.setBrush(QColor(185, 130, 65));
        p.drawRoundedRect(QRectF(1.5, 2.2, 10, 12.8), 1, 1);
        p.setBrush(QColor(170, 170, 180));
        p.drawRect(QRectF(4.2, 1, 4.6, 2.8));
        drawPage(p, QRectF(6.2, 5.8, 8.3, 9.4), 3);
    } else if (name == QLatin1String("undo") || name == QLatin1String("redo")) {
        drawArrow(p, name == QLatin1String("undo"));
    } else if (name == QLatin1String("faces063")) {
        drawPerson(p, 8, 1, 1.0, QColor(45, 90, 190));
    } else if (name == QLatin1String("faces066")) {
        drawPerson(p, 8, 3.2, 0.8, QColor(235, 140, 30));
    } else if (name == QLatin1String("faces054")) {
        drawPerson(p, 8, 1, 1.0, QColor(125, 125, 135));
    } else if (name == QLatin1String("mens5")) {
        // The two rear figures are painted before the middle one, which overlaps them.
        drawPerson(p, 4.2, 1.5, 0.65, QColor(90, 150, 90));
        drawPerson(p, 11.8, 1.5, 0.65, QColor(90, 150, 90));
        drawPerson(p, 8, 4, 0.75, QColor(40, 120, 60));
    } else if (name == QLatin1String("list_2")) {
        drawPage(p, QRectF(2.5, 1, 11, 14), 5);
        p.setPen(QPen(QColor(200, 45, 45), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10.5, 12), 1.8, 1.8);
    } else if (name == QLatin1String("dom_mini")) {
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(QColor(240, 215, 130));
        p.drawRect(QRectF(3, 7.5, 10, 7.5));
        QPolygonF roof;
        roof << QPointF(1, 8) << QPointF(8, 1.5) << QPointF(15, 8);
        p.setBrush(QColor(195, 50, 40));
        p.drawPolygon(roof);
        p.setBrush(QColor(120, 75, 40));
        p.drawRect(QRectF(5, 10, 2.8, 5));
        p.setBrush(QColor(120, 180, 230));
        p.drawRect(QRectF(9.5, 9.5, 2.4, 2.4));
    } else if (name == QLatin1String("help")) {
        p.setPen(QPen(QColor(20, 60, 140), 0.8));
        p.setBrush(QColor(40, 105, 205));
        p.drawEllipse(QPointF(8, 8), 7, 7);
        drawLetter(p, QRectF(1, 1, 14, 14), QStringLiteral("?"));
    } else if (name == QLatin1String("badmen16")) {
        p.setPen(QPen(QColor(20, 90, 60), 0.8));
        p.setBrush(QColor(35, 145, 95));
        p.drawEllipse(QPointF(8, 8), 7, 7);
        drawLetter(p, QRectF(1, 1, 14, 14), QStringLiteral("i"));
    } else if (name == QLatin1String("ie")) {
        p.setPen(QPen(QColor(20, 70, 130), 0.8));
        p.setBrush(QColor(70, 150, 220));
        p.drawEllipse(QPointF(8, 8), 7, 7);
        p.setPen(QPen(QColor(225, 240, 255), 0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3, 7);
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawLine(QPointF(2.4, 4.5), QPointF(13.6, 4.5));
        p.drawLine(QPointF(2.4, 11.5), QPointF(13.6, 11.5));
    } else if (name == QLatin1String("menu")) {
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2, 13, 12));
        p.setBrush(QColor(40, 90, 180));
        p.drawRect(QRectF(1.5, 2, 13, 3));
        p.setPen(QPen(QColor(120, 120, 130), 1.0));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(3.5, 7.5 + i * 2.2), QPointF(10, 7.5 + i * 2.2));
    } else if (name == QLatin1String("toolsmini")) {
        p.setPen(QPen(QColor(110, 110, 120), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 12.5), QPointF(10, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 120));
        p.drawEllipse(QPointF(11, 5), 3.5, 3.5);
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QPointF(12.6, 3.4), 1.7, 1.7);
    } else if (name == QLatin1String("diskmini")) {
        p.setPen(QPen(QColor(20, 30, 70), 0.8));
        p.setBrush(QColor(45, 65, 130));
        p.drawRect(QRectF(2, 2, 12, 12));
        p.setBrush(QColor(195, 195, 205));
        p.drawRect(QRectF(5, 2, 6, 4));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 8.5, 8, 5.5));
    } else {
        // An unknown name still yields a plain grey box, so a button without a file or a drawing
        // does not stay blank.
        p.setPen(QPen(kOutline, 0.8));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(2, 2, 12, 12));
    }
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    QIcon icon;
    icon.addPixmap(pm);
    return icon;
}

// ---- texts ----------------------------------------------------------------------------------

// The placeholders of the last fill, kept as a record in which each one follows a carriage
// return, as lines.
QString placeholderLines()
{
    // Splitting on whole runs of breaks and skipping empty parts removes the empty first line that
    // the leading carriage return would give: "\rA\rB" becomes "A\nB", and an empty record gives
    // an empty text.
    return core::globals()
        .pcCodeWord.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)
        .join(QLatin1Char('\n'));
}

} // namespace

// Looks for the file under "picture/" in the program's path, then beside the executable, and draws
// the picture itself if neither has it. A result is returned in every case, so callers need no
// check. Backslashes are turned round first, as in "ico\x.bmp" to "ico/x.bmp".
QIcon programPicture(const QString& file)
{
    QString relative = file.trimmed();
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Each folder is joined to "picture/" as it stands, so it must end with a slash;
    // applicationDirPath() comes without one and gets it here.
    const QStringList folders{core::globals().pcPath,
                              QCoreApplication::applicationDirPath() + QLatin1Char('/')};
    for (const QString& folder : folders) {
        // An empty path would make the search relative to the working directory, and a lone slash
        // would send it to the root of the file system.
        if (folder.trimmed().isEmpty() || folder == QLatin1String("/")) continue;
        const QString path = core::resolveCase(folder + QStringLiteral("picture/") + relative);
        if (QFileInfo(path).isFile()) {
            QIcon icon(path);
            // A file that gives a null icon does not end the search; the next folder, and finally
            // the drawing, still get their turn.
            if (!icon.isNull()) return icon;
        }
    }
    // Only drawings are kept; files are looked up anew on each call. The key is the lower-case
    // base name without folder, so pictures of the same name in different folders share one
    // drawing.
    static QHash<QString, QIcon> drawn;
    const QString name = QFileInfo(relative).completeBaseName().toLower();
    auto it = drawn.constFind(name);
    if (it != drawn.constEnd()) return *it;
    const QIcon icon = drawnPicture(name);
    drawn.insert(name, icon);
    return icon;
}

// Gives the user's printed name, and the bare login whenever that cannot be had: table not open, a
// field absent, query failed, no matching row, or a blank name.
QString currentUserText()
{
    const QString login = core::globals().pcNameUser.trimmed();
    engine::Alias* users = core::session().alias(QStringLiteral("ListUser"));
    if (!users || !users->has(QStringLiteral("Name")) || !users->has(QStringLiteral("PrintName")) ||
        !users->container())
        return login;
    // Read past the table's record pointer: the user lists read the logged-in user's row there.
    const QString sql =
        QStringLiteral("SELECT \"PrintName\" FROM %1 WHERE _deleted = 0 AND trim(\"Name\") = ? "
                       "ORDER BY rowid LIMIT 1")
            .arg(users->container()->storageName(users->tableName()));
    // Both sides of the comparison are trimmed, so padding in the stored name does not matter. If
    // several undeleted rows carry the login, the one with the lowest rowid wins.
    bool ok = false;
    const engine::Value v = core::session().scalar(sql, {engine::Value::text(login)}, &ok);
    if (!ok || v.isNull()) return login;
    const QString printed = v.toString().trimmed();
    // A row may exist with only spaces in its printed name; the login is shown then rather than an
    // empty panel.
    return printed.isEmpty() ? login : printed;
}

// 5 March 2024 becomes "05.03.2024 г.". An invalid date formats to nothing and leaves just the
// suffix.
QString toolbarDateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г.");
}

// ---- CurrentUserPanel -----------------------------------------------------------------------

namespace {
// The line keeps inside the frame's double lines.
constexpr int kLineInset = 2;
// In pixels; keeps room for the progress line when the user's name is short.
constexpr int kUserPanelMinWidth = 160;
const QColor kLineColor(150, 190, 240);

// The progress line draws itself: a toolbar does not fill its members' backgrounds.
class ProgressLine : public QFrame
{
  public:
    using QFrame::QFrame;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kLineColor);
    }
};
} // namespace

CurrentUserPanel::CurrentUserPanel(QWidget* parent) : pitwithtext(parent)
{
    setObjectName(QStringLiteral("CurrentUser"));
    m_line = new ProgressLine(this);
    m_line->setObjectName(QStringLiteral("shpLineProcent"));
    // The line starts with zero width, so nothing of it shows until setBar is called.
    m_line->setGeometry(1, kLineInset, 0, qMax(0, height() - 2 * kLineInset));
    m_line->lower(); // behind the name and the frame's lines
    // From here on the program's progress view is this panel, so the line must already exist.
    core::setProgressView(this);
}

// Withdraws the registration only if it is still this panel's own; clearing it blindly would cut
// off a panel that registered later.
CurrentUserPanel::~CurrentUserPanel()
{
    if (core::progressView() == this) core::setProgressView(nullptr);
}

int CurrentUserPanel::barWidth() const
{
    return m_line->width();
}

// Both values are pixels inside the panel. A negative width counts as 0, and the height is taken
// from the panel each time: 20 pixels high leaves 16 for the line.
void CurrentUserPanel::setBar(int left, int width)
{
    m_line->setGeometry(left, kLineInset, qMax(0, width), qMax(0, height() - 2 * kLineInset));
    // The job's loop does not return to the event loop between its steps.
    repaint();
}

// A name needing 90 pixels still gets 160, while one needing 240 gets its 240.
QSize CurrentUserPanel::sizeHint() const
{
    const QSize base = pitwithtext::sizeHint();
    return {qMax(base.width(), kUserPanelMinWidth), base.height()};
}

// With the minimum equal to the hint, the layout takes missing room from the spacer and does not
// squeeze the name.
QSize CurrentUserPanel::minimumSizeHint() const
{
    return sizeHint();
}

// Only the height follows the panel. Position and width remain as setBar left them, so a running
// job's line is not rescaled until its next step.
void CurrentUserPanel::resizeEvent(QResizeEvent* e)
{
    pitwithtext::resizeEvent(e);
    m_line->setGeometry(m_line->x(), kLineInset, m_line->width(), qMax(0, height() - 2 * kLineInset));
}

// ---- ToolbarSpacer --------------------------------------------------------------------------

ToolbarSpacer::ToolbarSpacer(QWidget* parent) : QLabel(QStringLiteral("Separator"), parent)
{
    setObjectName(QStringLiteral("Label1"));
    // It takes the room left over, and no less than one pixel.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(1);
}

// The label's own hint would claim the width of its text and keep the spacer from shrinking; only
// its height is of use here.
QSize ToolbarSpacer::sizeHint() const
{
    return {1, QLabel::sizeHint().height()};
}

QSize ToolbarSpacer::minimumSizeHint() const
{
    return sizeHint();
}

// A middle click puts the placeholders on the clipboard, one per line as they stand at that
// moment; with none recorded, the clipboard receives an empty text. The event is accepted and goes
// no further, while other buttons keep the label's normal handling.
void ToolbarSpacer::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(placeholderLines());
        e->accept();
        return;
    }
    QLabel::mousePressEvent(e);
}

// ---- maintoolbar ----------------------------------------------------------------------------

maintoolbar::maintoolbar(QWidget* parent) : QToolBar(kToolbarCaption, parent)
{
    // Widgets appear from left to right in the order in which they are added below, so moving a
    // block moves its buttons on the bar.
    setObjectName(QStringLiteral("maintoolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    // The empty window list leaves this button out of the guard, so Refresh does not touch it.
    cmdNewPassword = addFormButton(QStringLiteral("cmdNewPassword"), QStringLiteral("keymini.bmp"),
                                   QStringLiteral("Смена пароля"), QStringLiteral("NewPassword"), {});
    addSeparator();
    cmdCalculator = addFormButton(QStringLiteral("cmdCalculator"), QStringLiteral("calculator.bmp"),
                                  QStringLiteral("Калькулятор"), QStringLiteral("Calculator"),
                                  {QStringLiteral("ofrmCalculator")});
    Command2 =
        addFormButton(QStringLiteral("Command2"), QStringLiteral("calendar.bmp"), QStringLiteral("Календарь"),
                      QStringLiteral("Calendar"), {QStringLiteral("ofrmCalendar")});
    addSeparator();

    // Holds the address of the member pointer, so that one loop can create each button and store
    // it in its own member.
    struct KeyButton
    {
        QToolButton** member;
        QString name, picture, tip;
        EditCommand command;
    };
    const KeyButton keys[] = {
        {&cmdCut, QStringLiteral("cmdCut"), QStringLiteral("cut.bmp"), QStringLiteral("Вырезать"),
         EditCommand::Cut},
        {&cmdCopy, QStringLiteral("cmdCopy"), QStringLiteral("copy.bmp"),
         QStringLiteral("Копировать в буфер"), EditCommand::Copy},
        {&cmdPaste, QStringLiteral("cmdPaste"), QStringLiteral("paste.bmp"),
         QStringLiteral("Вставить из буфера"), EditCommand::Paste},
        {&cmdUnDo, QStringLiteral("cmdUnDo"), QStringLiteral("undo.bmp"),
         QStringLiteral("Отменить последнее действие"), EditCommand::Undo},
        {&cmdReDo, QStringLiteral("cmdReDo"), QStringLiteral("redo.bmp"), QStringLiteral("Вернуть"),
         EditCommand::Redo},
    };
    for (const KeyButton& k : keys) {
        // Sets the undo pair apart from the clipboard buttons; it relies on cmdUnDo following them
        // in the array.
        if (k.member == &cmdUnDo) addSeparator();
        QToolButton* b = addButton(k.name, k.picture, k.tip);
        // The click handler outlives the array, which ends with the constructor, so it needs a
        // copy of the command and not a reference to the entry.
        const EditCommand command = k.command;
        connect(b, &QToolButton::clicked, this, [command] { editFocused(command); });
        *k.member = b;
    }
    addSeparator();

    Gridnavigator = new gridnavigator(this);
    addWidget(Gridnavigator);
    addSeparator();

    // Either of the two windows is enough to disable the button; the same holds for the other list
    // buttons below.
    cmdListAdult =
        addFormButton(QStringLiteral("cmdListAdult"), QStringLiteral("ico/faces063.bmp"),
                      QStringLiteral("Список взрослых"), QStringLiteral("VW_Adult"),
                      {QStringLiteral("ofrmViewerListAdult"), QStringLiteral("ofrmListEditAdult")});
    cmdListChildren =
        addFormButton(QStringLiteral("cmdListChildren"), QStringLiteral("ico/faces066.bmp"),
                      QStringLiteral("Список несовершеннолетних"), QStringLiteral("VW_Children"),
                      {QStringLiteral("ofrmViewerListChildren"), QStringLiteral("ofrmListEditChildren")});
    cmdListOther =
        addFormButton(QStringLiteral("cmdListOther"), QStringLiteral("ico/faces054.bmp"),
                      QStringLiteral("Список прочих правонарушителей"), QStringLiteral("VW_Other"),
                      {QStringLiteral("ofrmViewerListOther"), QStringLiteral("ofrmListEditOther")});
    cmdListGroup =
        addFormButton(QStringLiteral("cmdListGroup"), QStringLiteral("mens5.bmp"),
                      QStringLiteral("Группа правонарушителей"), QStringLiteral("VW_Groups"),
                      {QStringLiteral("ofrmViewerListGroups"), QStringLiteral("ofrmListEditGroups")});
    addSeparator();
    cmdListPrikaz =
        addFormButton(QStringLiteral("cmdListPrikaz"), QStringLiteral("list_2.bmp"),
                      QStringLiteral("Входящий материал"), QStringLiteral("VW_Protokol"),
                      {QStringLiteral("ofrmViewerListProtokol"), QStringLiteral("ofrmListEditProtokol")});
    addSeparator();
    addSeparator();
    cmdMyForm = addFormButton(QStringLiteral("cmdMyForm"), QStringLiteral("dom_mini.bmp"),
                              QStringLiteral("Данные предприятия"), QStringLiteral("MyKomiss"),
                              {QStringLiteral("ofrmMyKomiss")});
    addSeparator();
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("help.bmp"), QStringLiteral("Помощь"));
    connect(Command1, &QToolButton::clicked, this, [] { showHelp(0); });
    addSeparator();
    Command3 =
        addButton(QStringLiteral("Command3"), QStringLiteral("ie.bmp"), QStringLiteral("Сайт разработчика"));
    connect(Command3, &QToolButton::clicked, this, [this] { openSite(); });
    addSeparator();

    // The spacer swallows the free width, which pushes the user panel and the date to the right
    // end.
    Label1 = new ToolbarSpacer(this);
    addWidget(Label1);
    CurrentUser = new CurrentUserPanel(this);
    // Read once, at construction; Refresh does not renew it.
    CurrentUser->setText(currentUserText());
    addWidget(CurrentUser);
    addSeparator();
    Pitwithtext2 = new pitwithtext(this);
    Pitwithtext2->setObjectName(QStringLiteral("Pitwithtext2"));
    // Fixed at creation: a run past midnight keeps the start-up date.
    Pitwithtext2->setText(toolbarDateText(QDate::currentDate()));
    addWidget(Pitwithtext2);
}

// While this body runs the global still points here, so the comparison holds. The refresh callback
// is removed only by the bar that is current.
maintoolbar::~maintoolbar()
{
    if (g_toolbar == this) setToolbarRefresh(nullptr);
}

QToolButton* maintoolbar::addButton(const QString& name, const QString& picture, const QString& tip)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(programPicture(picture));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // The keyboard buttons act on the control that has the focus, so no button takes it.
    b->setFocusPolicy(Qt::NoFocus);
    addWidget(b);
    return b;
}

// Ties a button to its form and, if windows are named, to the guard: Refresh disables the button
// as long as one of them exists.
QToolButton* maintoolbar::addFormButton(const QString& name, const QString& picture, const QString& tip,
                                        const QString& form, const QStringList& windows)
{
    QToolButton* b = addButton(name, picture, tip);
    if (!windows.isEmpty()) guarded_.append({QPointer<QToolButton>(b), windows});
    // The toolbar may be destroyed or replaced before openForm returns. Having `this` as the
    // connection's context stops later calls but not the one in progress, hence the check
    // afterwards.
    QPointer<maintoolbar> self(this);
    connect(b, &QToolButton::clicked, this, [form, self] {
        openForm(form);
        // A window that did not refresh the toolbar itself is seen at once all the same.
        if (self) self->Refresh();
    });
    return b;
}

// Recomputes each guarded button from the windows that exist now, keeping no state of its own. It
// therefore has to run after a window closes as well as after one opens: with ofrmCalendar open
// Command2 is disabled, and it stays so until the first call after the window has gone.
void maintoolbar::Refresh()
{
    for (const Guarded& g : guarded_)
        if (g.button) g.button->setEnabled(!anyWindowExists(g.windows));
    if (Gridnavigator) Gridnavigator->Refresh();
}

// Read from the user's INI settings on every call, so a changed value works without a restart. The
// default stands in only when the key is absent; a key present but blank gives an empty text,
// which openSite reports.
QString maintoolbar::developerSite()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
                             QStringLiteral("Quorvel"));
    return settings.value(kDeveloperSiteKey, kDefaultDeveloperSite).toString().trimmed();
}

void maintoolbar::openSite()
{
    const QString site = developerSite();
    if (site.isEmpty()) {
        core::ui().message(kSiteNotSet, kNoticeTitle, core::Icon::Information);
        return;
    }
    // fromUserInput also accepts an address entered without a scheme and supplies one.
    QDesktopServices::openUrl(QUrl::fromUserInput(site));
}

// ---- start-up steps -------------------------------------------------------------------------

maintoolbar* createMainToolbar(QMainWindow* window)
{
    // Without a window nothing happens, and an existing bar is left as it is.
    if (!window) return nullptr;
    if (g_toolbar) {
        // The callback goes before the bar it serves. Deleting the bar then clears g_toolbar
        // through its QPointer and also takes the old user panel out of the progress view.
        setToolbarRefresh(nullptr);
        delete g_toolbar.data();
    }
    auto* bar = new maintoolbar(window);
    g_toolbar = bar;
    window->addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    QPointer<maintoolbar> guard(bar);
    // The callback holds a guarded pointer, so a call that comes after the window has deleted the
    // bar does nothing.
    setToolbarRefresh([guard] {
        if (guard) guard->Refresh();
    });
    // Windows may already exist when the bar is created; this brings the buttons in line with them
    // at once.
    bar->Refresh();
    return bar;
}

// Hides without destroying: the refresh callback and the progress view stay in place, and otlb()
// still returns the bar.
void hideMainToolbar()
{
    if (g_toolbar) g_toolbar->hide();
}

// Null before the first creation and after the bar's destruction, so callers must check.
maintoolbar* otlb()
{
    return g_toolbar.data();
}

} // namespace ui
