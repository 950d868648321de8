/*
 * Lets the user choose a folder with the KLADR classifier, a region and a place, then runs the
 * import for that place and opens its log. A new folder or a switch of the DOS box leads to
 * loadRegions, which refills the first grid and calls loadPlaces; moving in that grid calls
 * loadPlaces as well. The window itself remembers only the folder and the region last shown, while
 * the rows live in the session aliases kRegions and kPlaces. Import therefore works from the
 * current row of kPlaces and passes a progress callback that also reports cancelling.
 */
#include "ui/forms/ImportKLADR.h"

#include "core/Data.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/Percent.h"
#include "core/UserInterface.h"
#include "core/records/Kladr.h"
#include "engine/Alias.h"
#include "engine/Session.h"
#include "ui/controls/Binding.h"
#include "ui/controls/Buttons.h"
#include "ui/controls/chk.h"
#include "ui/controls/read_editbox.h"
#include "ui/controls/read_textbox.h"
#include "ui/forms/KeyCodes.h"
#include "ui/grid/ogrid.h"
#include "ui/shell/Windows.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace ui {

namespace kladr = core::kladr;

namespace {

// An empty folder stays empty and means the current folder; adding a slash would turn it into the
// root of the file system.
QString withSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    return folder + QLatin1Char('/');
}

// Judges by the name of the file system in lower case, so ordinary disks are not searched for a
// classifier.
bool isOptical(const QStorageInfo& v)
{
    const QByteArray fs = v.fileSystemType().toLower();
    return fs == "iso9660" || fs == "udf" || fs == "cd9660";
}

} // namespace

ImportKLADR::ImportKLADR(QWidget* parent)
    : oform(kName, parent), txtNameDir_(new read_textbox(this, QStringLiteral("txtNameDir"))),
      cmdEditPattern_(new QPushButton(QStringLiteral("..."), this)),
      chkDOS_(new chk(this, QStringLiteral("chkDOS"), QStringLiteral("в формате DOS"))),
      grid1_(new ogrid(this, QStringLiteral("Ogrid1"))), grid2_(new ogrid(this, QStringLiteral("Ogrid2"))),
      txtShowSearch_(new read_textbox(this, QStringLiteral("txtShowSearch"))),
      cmdOk_(new QPushButton(QStringLiteral("Импорт"), this)), cmdHelp_(new cmdhelp(this)), cmdExit_(new cmdexit(this))
{
    setWindowTitle(kCaption);
    AutoCenter = true;
    MemorySize = false;

    auto* lblDir = new QLabel(QStringLiteral("Каталог КЛАДР:"), this);
    lblDir->setObjectName(QStringLiteral("lblNameDir"));
    lblDir->setBuddy(txtNameDir_);
    txtNameDir_->setReadOnly(true);
    // The box only mirrors folder_: the getter reads it and the setter accepts a value without
    // storing it. Each change of folder_ therefore needs a Refresh of the box.
    txtNameDir_->setBinding(Binding::custom([this] { return engine::Value::text(folder_); },
                                            [](const engine::Value&) { return true; }, engine::FieldType::Character));
    txtNameDir_->setMinimumWidth(360);
    cmdEditPattern_->setObjectName(QStringLiteral("cmdEditPattern"));
    cmdEditPattern_->setToolTip(QStringLiteral("Выбрать каталог"));
    cmdEditPattern_->setAutoDefault(false);
    cmdEditPattern_->setFixedWidth(cmdEditPattern_->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    connect(cmdEditPattern_, &QPushButton::clicked, this, &ImportKLADR::choose);
    // Set before the signal is connected; otherwise the first tick would load regions while
    // folder_ is still empty.
    chkDOS_->setChecked(true);
    connect(chkDOS_, &QCheckBox::toggled, this, [this] { loadRegions(); });

    for (ogrid* g : {grid1_, grid2_}) {
        g->NameCommandButton.clear();
        // The window sees the grids' keys first, which is how typing in a grid becomes a search in
        // eventFilter.
        g->installEventFilter(this);
    }
    // The places follow the current region.
    grid1_->AfterRowCol = [this](int) { loadPlaces(); };
    txtShowSearch_->setEnabled(false);
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    cmdOk_->setAutoDefault(false);
    connect(cmdOk_, &QPushButton::clicked, this, [this] { Import(); });
    cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp_->setHelpTopic(kHelpTopic);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    cmdExit_->setText(QStringLiteral("Закрыть"));

    auto* top = new QHBoxLayout;
    top->addWidget(lblDir);
    top->addWidget(txtNameDir_, 1);
    top->addWidget(cmdEditPattern_);
    top->addSpacing(12);
    top->addWidget(chkDOS_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(grid1_, 2);
    lists->addWidget(grid2_, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdHelp_);
    bottom->addWidget(txtShowSearch_, 1);
    bottom->addStretch(1);
    bottom->addWidget(cmdOk_);
    bottom->addWidget(cmdExit_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    resize(860, 520);

    setTabOrder(cmdEditPattern_, chkDOS_);
    setTabOrder(chkDOS_, grid1_);
    setTabOrder(grid1_, grid2_);
    setTabOrder(grid2_, cmdOk_);
    setTabOrder(cmdOk_, cmdExit_);
    setTabOrder(cmdExit_, cmdHelp_);

    // Comes last because loadRegions uses the grids, their row hook and the DOS box, which must
    // all be set up by then.
    folder_ = findFolder();
    txtNameDir_->Refresh();
    loadRegions();
    grid1_->setFocus(Qt::OtherFocusReason);
}

bool ImportKLADR::dos() const
{
    return chkDOS_->isChecked();
}

void ImportKLADR::setFolder(const QString& folder)
{
    folder_ = withSeparator(folder);
    txtNameDir_->Refresh();
    loadRegions();
}

// Prefers a classifier in the program folder, then one on a mounted optical disc. Failing both it
// gives the program folder itself, and loadRegions finds out whether anything can be read there.
QString ImportKLADR::findFolder()
{
    const QString root = core::globals().pcPath;
    if (QFileInfo(core::resolveCase(root + QStringLiteral("KLADR/Kladr.dbf"))).isFile())
        return withSeparator(core::resolveCase(root + QStringLiteral("Kladr")));
    QString disc;
    // The search does not stop at the first hit, so with two suitable discs the later one in the
    // list is taken. Drives without a ready volume are skipped.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || !isOptical(v)) continue;
        const QString at = withSeparator(v.rootPath());
        if (QFileInfo(core::resolveCase(at + QStringLiteral("KLADR/Kladr.dbf"))).isFile())
            disc = withSeparator(core::resolveCase(at + QStringLiteral("Kladr")));
    }
    return disc.isEmpty() ? root : disc;
}

// If the regions cannot be loaded, both grids are left as they are; the loading notice is cleared
// either way.
void ImportKLADR::loadRegions()
{
    core::ui().notice(kLoading);
    if (kladr::loadRegions(folder_, dos())) {
        grid1_->setRecordSource(kladr::kRegions);
        // This runs again for each folder or format, and without clearing, every load would add
        // another Name column.
        grid1_->clearDesignedColumns();
        grid1_->addColumn(kladr::kRegions + QStringLiteral(".Name"), QStringLiteral("Область"), 300);
        grid1_->horizontalHeader()->setStretchLastSection(true);
        grid1_->Refresh();
        // The current region may have the same code in the new folder or format; loadPlaces would
        // then return early and leave the old places on show.
        shownRegion_.clear();
        loadPlaces();
    }
    core::ui().notice(QString());
}

void ImportKLADR::loadPlaces()
{
    engine::Alias* regions = core::session().alias(kladr::kRegions);
    if (!regions || regions->eof()) return;
    const QString code = regions->field(QStringLiteral("Code")).toString().trimmed();
    // Both the grid's row hook and the search in eventFilter lead here, so a region already shown
    // is not read again.
    if (code == shownRegion_) return;
    if (!kladr::loadPlaces(folder_, code, dos())) return;
    // Remembered only after a successful load, so a region that failed is tried again on the next
    // call.
    shownRegion_ = code;
    grid2_->setRecordSource(kladr::kPlaces);
    grid2_->clearDesignedColumns();
    grid2_->addColumn(kladr::kPlaces + QStringLiteral(".Name"), QStringLiteral("Населенный пункт"), 360);
    // The column order matters: eventFilter takes column 1 for the Index field and any other for
    // Name.
    grid2_->addColumn(kladr::kPlaces + QStringLiteral(".Index"), QStringLiteral("индекс"), 80);
    grid2_->Refresh();
}

void ImportKLADR::choose()
{
    const QString start = folder_.isEmpty() ? QDir::currentPath() : folder_;
    // chooseFolder, when set, takes the place of the system dialog and gets the same starting
    // folder.
    const QString chosen = chooseFolder ? chooseFolder(this, start)
                                        : QFileDialog::getExistingDirectory(this, kChooseTitle, start);
    // A cancelled dialog empties the folder: the classifier is then looked for in the current folder.
    setFolder(chosen);
}

// Gives true only when the import ran. Without a current place or a street file it returns false
// before any window is shown.
bool ImportKLADR::Import()
{
    engine::Alias* places = core::session().alias(kladr::kPlaces);
    if (!places || places->eof() || places->bof()) return false;
    if (kladr::streetFile(folder_).isEmpty()) return false;
    // The chosen place is copied as text while the alias still stands on it, since the loop below
    // moves the alias through all rows.
    const kladr::Place choice{places->field(QStringLiteral("Code")).toString(),
                              places->field(QStringLiteral("Name")).toString(),
                              places->field(QStringLiteral("Index")).toString()};
    QVector<kladr::Place> list;
    {
        engine::Session::SelectGuard guard(core::session());
        const qint64 at = places->recNo();
        for (places->goTop(); !places->eof(); places->skip())
            list.append({places->field(QStringLiteral("Code")).toString(), places->field(QStringLiteral("Name")).toString(),
                         places->field(QStringLiteral("Index")).toString()});
        // Puts the alias back on the chosen row, which the second grid shows as current.
        places->go(at);
    }
    // A range of 0 to 0 shows a busy bar until the first callback brings the real total.
    QProgressDialog progress(kStarted, QStringLiteral("Отмена"), 0, 0, this);
    progress.setObjectName(QStringLiteral("dlgKladrProgress"));
    progress.setWindowTitle(kCaption);
    progress.setWindowModality(Qt::WindowModal);
    // By default the dialog waits before it appears; zero shows it from the start.
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(420);
    progress.show();
    // Lets the dialog paint itself before the import takes over this thread.
    QApplication::processEvents();
    const kladr::Result r = kladr::importChoice(folder_, choice, list, dos(), [&progress](int n, int total, const QString& notice) {
        core::Percent(n, total);
        progress.setMaximum(total);
        // Shows the steps already finished: during step 3 of 10 the bar stands at 2. In step 10 it
        // stands at 9, because reaching the maximum would make the dialog reset and hide itself.
        progress.setValue(n - 1);
        progress.setLabelText(notice);
        // The import runs in the interface thread, so a click on the cancel button is noticed only
        // when events are handled here. The false returned next tells the import about it.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    core::Percent(QStringLiteral("Clear"));
    progress.close();
    // The import may end without running and without an error text; in that case no message
    // appears.
    if (!r.ran) {
        if (!r.error.isEmpty()) core::ui().message(r.error, QStringLiteral("Ошибка"), core::Icon::Stop);
        return false;
    }
    grid2_->setFocus(Qt::OtherFocusReason);
    openForm(QStringLiteral("KladrLog"));
    return true;
}

// Only a plain F1 opens this window's topic; with Shift, Alt or Ctrl it goes to the base form like
// other keys.
void ImportKLADR::KeyPress(int nKeyCode, int nShiftAltCtrl)
{
    if (nKeyCode == keys::F1 && nShiftAltCtrl == 0) {
        showHelp(kHelpTopic);
        return;
    }
    oform::KeyPress(nKeyCode, nShiftAltCtrl);
}

bool ImportKLADR::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == grid1_ || watched == grid2_) && event->type() == QEvent::KeyPress) {
        const KeyCode k = keyCodeOf(static_cast<QKeyEvent*>(event));
        // Code 0 stands for a key without a usable code; returning false leaves it to the grid.
        if (k.code == 0) return false;
        auto* g = static_cast<ogrid*>(watched);
        const QString alias = g == grid1_ ? kladr::kRegions : kladr::kPlaces;
        // Without a current cell the search goes by name, as it does in the regions grid, which
        // has a single column.
        const int column = g->currentIndex().isValid() ? g->currentIndex().column() : 0;
        const QString field = column == 1 ? QStringLiteral("Index") : QStringLiteral("Name");
        // When the search takes the key, the alias may have moved, so the grid is brought to its
        // row and a new region gets its places. Returning true keeps the grid from handling the
        // same key again.
        if (ChangeTxtSearch(k.code, k.shift, alias, field)) {
            g->syncToAlias();
            if (g == grid1_) loadPlaces();
            return true;
        }
        return false;
    }
    return oform::eventFilter(watched, event);
}

// ---- KladrLog ---------------------------------------------------------------------------------

KladrLog::KladrLog(QWidget* parent)
    : oform(kName, parent), edit_(new read_editbox(this, QStringLiteral("edtText"))), cmdExit_(new cmdexit(this))
{
    setWindowTitle(kCaption);
    MemorySize = false;
    AutoCenter = true;
    edit_->setReadOnly(true);
    // The text is copied once, when the window is built, and does not follow later changes of the
    // log. Without the alias or with an empty log the box stays empty.
    if (engine::Alias* log = core::session().alias(kladr::kLog)) {
        log->goTop();
        if (!log->eof()) edit_->setPlainText(log->field(QStringLiteral("Text")).toString().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(edit_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdExit_);
    layout->addLayout(bottom);
    resize(560, 420);
    edit_->setFocus(Qt::OtherFocusReason);
}

QString KladrLog::text() const
{
    return edit_->toPlainText();
}

void registerKladrForms()
{
    registerForm(QStringLiteral("ImportKLADR"), ImportKLADR::kName, [](const FormArgs&) -> QVariant {
        // A second opening brings the existing window forward, so its folder, region and place are
        // kept.
        if (QWidget* w = findWindow(ImportKLADR::kName)) {
            w->raise();
            w->activateWindow();
            return {};
        }
        auto* w = new ImportKLADR;
        w->Show();
        return {};
    });
    registerForm(QStringLiteral("KladrLog"), KladrLog::kName, [](const FormArgs&) -> QVariant {
        // An open log window still holds the text of the earlier import, since it reads the log
        // only when built; it is closed and a new one made.
        if (QWidget* w = findWindow(KladrLog::kName)) closeForm(w);
        auto* w = new KladrLog;
        w->Show();
        return {};
    });
}

} // namespace ui
