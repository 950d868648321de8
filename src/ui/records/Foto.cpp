/*
 * Binds a window to one person's row in an open alias and shows the picture whose path that row's
 * field holds. A typed path and a picked file both go through setPath and then ShowFoto, which
 * loads the file and hands it to scalePicture; a resize of the label only rescales what is loaded.
 * Reads and writes of the path go through row(), so once the alias is closed or stands on somebody
 * else the window reads an empty path and refuses to write.
 */
#include "ui/records/Foto.h"

#include "core/Data.h"
#include "core/Ids.h"
#include "core/Lookups.h"
#include "core/UserInterface.h"
#include "core/startup/OtherProperties.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/inscription.h"
#include "ui/controls/read_textbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

using engine::Value;

const QString kId = QStringLiteral("Id");
const QString kMy = QStringLiteral("My");

// The settings row of `My`, the alias put on it when it stands nowhere; nullptr without one.
engine::Alias* settingsRow()
{
    engine::Alias* my = core::session().alias(kMy);
    if (!my) return nullptr;
    // goTop leaves an alias without rows at its end, hence the second eof test.
    if (my->eof()) my->goTop();
    return my->eof() ? nullptr : my;
}

// A drawn stand-in for a missing placeholder file: a grey frame with a head and shoulders.
QPixmap drawnPlaceholder()
{
    QPixmap pm(240, 300);
    pm.fill(QColor(236, 236, 236));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 160, 160), 3));
    p.drawRect(pm.rect().adjusted(2, 2, -3, -3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 190, 190));
    p.drawEllipse(QPoint(120, 115), 52, 62);
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
    // Its box starts at y 190 and is 190 high, which puts the flat edge of the shoulders at y 285,
    // inside the frame.
    p.drawChord(QRect(30, 190, 180, 190), 0, 180 * 16);
    return pm;
}

} // namespace

QPixmap Foto::placeholder()
{
    // The data root comes first, so a placeholder there wins over the one beside the program. The
    // loop adds no separator of its own and relies on both folders ending in one.
    const QStringList folders{core::dataRoot(), QCoreApplication::applicationDirPath() + QLatin1Char('/')};
    for (const QString& folder : folders) {
        const QString file = core::resolveCase(folder + QStringLiteral("picture/") + kPlaceholderFile);
        if (QFileInfo(file).isFile()) {
            QPixmap pm(file);
            // A file that exists but cannot be decoded gives a null pixmap, and the search goes on
            // to the next folder.
            if (!pm.isNull()) return pm;
        }
    }
    // Drawn once, at the first call that finds no usable file. A QPixmap needs the running
    // application, so this cannot be a constant of the namespace.
    static const QPixmap drawn = drawnPlaceholder();
    return drawn;
}

Foto::Foto(const QString& area, const QString& field, const QString& caption, QWidget* parent)
    : oform(QStringLiteral("ofrm") + field, parent), area_(area)
{
    NameTable = area;
    NameField = field;
    setWindowTitle(caption.trimmed().isEmpty() ? kDefaultCaption : caption);
    MemorySize = true;
    setSizeGripEnabled(true);
    // The person is fixed here for the window's whole life. An alias at its end leaves 0, which
    // row() takes as bound to nobody.
    if (engine::Alias* a = core::session().alias(area_); a && !a->eof()) person_ = a->field(kId).toInt();

    txtFoto = new read_textbox(this, QStringLiteral("txtFoto"));
    txtFoto->setRightClickEnabled(false);
    // The setter redraws before it returns its result, so a refused path still leaves the picture
    // matching what the field really holds.
    txtFoto->setBinding(Binding::custom([this] { return Value::text(path()); },
                                        [this](const Value& v) {
                                            // A path typed by hand: the picture of the new path.
                                            const bool ok = setPath(v.toString().trimmed());
                                            ShowFoto();
                                            return ok;
                                        },
                                        engine::FieldType::Character, 254));
    cmdSelect = new QPushButton(QStringLiteral("..."), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    // Otherwise Enter pressed in the path box could press this button and open the file dialog.
    cmdSelect->setAutoDefault(false);
    cmdSelect->setFixedWidth(32);
    connect(cmdSelect, &QPushButton::clicked, this, [this] { SelectFile(); });
    imgFoto = new QLabel(this);
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    imgFoto->setAlignment(Qt::AlignCenter);
    imgFoto->setMinimumSize(160, 200);
    // A label's size hint follows its pixmap. With the hint ignored, a scaled picture cannot push
    // the layout wider or keep the window from shrinking.
    imgFoto->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imgFoto->installEventFilter(this);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new inscription(this, QStringLiteral("lblFoto"), QStringLiteral("Файл")));
    pathRow->addWidget(txtFoto, 1);
    pathRow->addWidget(cmdSelect);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(pathRow);
    column->addWidget(imgFoto, 1);
    setTabOrder(txtFoto, cmdSelect);
    resize(420, 520);
    txtFoto->Refresh();
    ShowFoto();
}

// The alias row, given out only while it still stands on the person noted at opening. An editor
// that moves to another person gets nullptr here, so a path chosen for one person cannot land in
// another's row.
engine::Alias* Foto::row() const
{
    engine::Alias* a = core::session().alias(area_);
    if (!a || a->eof() || person_ == 0 || a->field(kId).toInt() != person_ || !a->has(NameField))
        return nullptr;
    return a;
}

bool Foto::bound() const
{
    return row() != nullptr;
}

QString Foto::path() const
{
    engine::Alias* a = row();
    return a ? a->field(NameField).toString().trimmed() : QString();
}

bool Foto::setPath(const QString& path)
{
    engine::Alias* a = row();
    if (!a) return false;
    // An unchanged path counts as success without a write, so choosing the same file again adds no
    // pending change.
    if (a->field(NameField).toString().trimmed() == path) return true;
    return a->setField(NameField, Value::text(path));
}

void Foto::ShowFoto()
{
    // Set again only after a file has been decoded, so an empty shown_ means exactly that picture_
    // is the placeholder.
    shown_.clear();
    const QString p = path();
    if (!p.isEmpty()) {
        // A path kept relative counts from the data root.
        const QFileInfo file(QDir(core::dataRoot()), QDir::fromNativeSeparators(p));
        if (file.isFile()) {
            QPixmap pm(file.absoluteFilePath());
            if (!pm.isNull()) {
                picture_ = pm;
                shown_ = file.absoluteFilePath();
            }
        }
    }
    if (shown_.isEmpty()) picture_ = placeholder();
    scalePicture();
}

// Scales from the full picture_, not from the pixmap already on the label, so repeated resizing
// does not blur it. A 1200 by 1600 photo in a 400 by 400 label becomes 300 by 400.
void Foto::scalePicture()
{
    if (picture_.isNull()) {
        imgFoto->clear();
        return;
    }
    const QSize room = imgFoto->size();
    if (room.isEmpty()) return;
    imgFoto->setPixmap(picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool Foto::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == imgFoto && e->type() == QEvent::Resize) scalePicture();
    return oform::eventFilter(watched, e);
}

// The settings row keeps the folder in a field named like the person's field, so each kind of
// photo remembers its own. A folder that no longer exists gives an empty string, and the dialog
// keeps its default.
QString Foto::startFolder() const
{
    engine::Alias* my = settingsRow();
    if (!my || !my->has(NameField)) return QString();
    const QString folder = my->field(NameField).toString().trimmed();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Foto::rememberFolder(const QString& folder)
{
    engine::Alias* my = settingsRow();
    if (!my || !my->has(NameField)) return;
    if (my->setField(NameField, Value::text(folder))) core::UpdateRecord(*my);
}

void Foto::SelectFile()
{
    // A path still being typed is committed first; if it is refused, the dialog does not open.
    if (!commitFocusedEdit(this)) return;
    QFileDialog dialog(this, kDialogTitle);
    dialog.setObjectName(QStringLiteral("dlgFoto"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(kFilters);
    dialog.setLabelText(QFileDialog::FileName, kDialogFileName);
    dialog.setLabelText(QFileDialog::Accept, kDialogAccept);
    const QString start = startFolder();
    if (!start.isEmpty()) dialog.setDirectory(start);
    QString chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
    // Whatever the user did in the dialog, the program works in the data root again.
    QDir::setCurrent(core::dataRoot());
    const QFileInfo file(chosen);
    // The folder is remembered only after the row has taken the path. A cancelled dialog leaves
    // chosen empty and changes neither the field nor the settings.
    if (!chosen.isEmpty() && file.isFile() && setPath(file.absoluteFilePath())) {
        rememberFolder(file.absolutePath());
        txtFoto->Refresh();
    }
    ShowFoto();
}

Foto* openFoto(const FormArgs& args)
{
    engine::Session& s = core::session();
    QString area = args.value(0).toString().trimmed();
    if (area.isEmpty()) area = QStringLiteral("Person");
    const QString field = args.value(1).toString().trimmed();
    engine::Alias* a = s.alias(area);
    if (!a || a->eof() || field.isEmpty() || !a->has(field)) return nullptr;
    // The constructor names the window by its field alone, so the search also finds one opened
    // over another work area.
    if (QWidget* open = findWindow(QStringLiteral("ofrm") + field)) {
        core::ui().beep();
        open->raise();
        open->activateWindow();
        return nullptr;
    }
    // The window is a child of the editor that holds the work area ("Person_<editor's name>"), or
    // else of the modal window in front, so that it stays usable beside it and goes with it.
    QWidget* parent = nullptr;
    // For "Person_ofrmEdit" the cut is 6 and the parent looked up is "ofrmEdit". Only the first
    // underscore counts, so the editor's own name may contain more of them.
    const qsizetype cut = area.indexOf(QLatin1Char('_'));
    if (cut > 0) parent = findWindow(area.mid(cut + 1));
    if (!parent) parent = QApplication::activeModalWidget();
    if (!parent) parent = mainWindow();
    auto* w = new Foto(area, field, args.value(2).toString(), parent);
    w->Show();
    return w;
}

} // namespace ui
