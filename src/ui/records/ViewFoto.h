#pragma once
// The picture viewer of an attached picture: the picture at its natural size, a click enlarging
// it and a right-click shrinking it by a tenth, the window fitted to it within the screen and
// centred. A missing file shows the program's placeholder picture.
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QPixmap>
#include <QSize>

class QLabel;
class QScrollArea;

namespace ui {

class View_Foto : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmFoto");
    static inline const QString kNoFotoFile = QStringLiteral("NoFoto.bmp");
    static inline const QString kNoFotoText = QStringLiteral("Нет фото");

    View_Foto(const QString& path, const QString& caption, QWidget* parent = nullptr);

    // The size the picture is shown at.
    QSize pictureSize() const { return size_; }
    bool showsPlaceholder() const { return placeholder_; }
    QLabel* picture() const { return picture_; }
    QScrollArea* area() const { return area_; }
    // A tenth more and a tenth less of the current width and height, the window fitted after.
    void Enlarge();
    void Shrink();

    // The program's placeholder picture: "NoFoto.bmp" of the data folder's "Picture" folder, or a
    // drawn one when the folder has none.
    static QPixmap noFoto();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void fit();
    void placeScroll();

    QPixmap pixmap_;
    QSize size_;
    bool placeholder_ = false;
    QLabel* picture_ = nullptr;
    QScrollArea* area_ = nullptr;
};

QVariant openViewFoto(const FormArgs& args);

} // namespace ui
