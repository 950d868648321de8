#pragma once
// A person's photo window: the path of the face or the profile photo, kept in a field of the
// person's row, the picture of that file scaled to the window with its proportions kept (the
// placeholder picture when there is no such file), and the choice of the file. The path is a
// pending change of the opening editor's row; the picture file itself is never copied or moved.
#include "ui/forms/oform.h"
#include "ui/shell/Windows.h"

#include <QPixmap>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace ui {

class read_textbox;

class Foto : public oform
{
    Q_OBJECT
  public:
    static inline const QString kDefaultCaption = QStringLiteral("Фотография правонарушителя");
    static inline const QString kDialogTitle = QStringLiteral("Выбор файла");
    static inline const QString kDialogFileName = QStringLiteral("Имя файла");
    static inline const QString kDialogAccept = QStringLiteral("Ок");
    static inline const QString kPlaceholderFile = QStringLiteral("NoFoto.bmp");
    static inline const QStringList kFilters = {QStringLiteral("jpg, bmp, gif (*.jpg *.jpeg *.bmp *.gif)"),
                                                QStringLiteral("jpg (*.jpg *.jpeg)"),
                                                QStringLiteral("bmp (*.bmp)"), QStringLiteral("gif (*.gif)")};

    // `area` is the alias standing on the person (the editor's work area over Person), `field`
    // "Foto_Face" or "Foto_Profile"; the window is named "ofrm" followed by the field.
    Foto(const QString& area, const QString& field, const QString& caption, QWidget* parent = nullptr);

    QString NameTable;
    QString NameField;

    // The person the window is bound to (the row the alias stood on at opening); 0 when none.
    qint64 person() const { return person_; }
    // Whether the window still reaches its person's row (the editor that holds it is open).
    bool bound() const;

    // The picture shown anew for the path in the field.
    void ShowFoto();
    // The "..." button: the file dialog, the chosen path into the field and its folder into `My`.
    void SelectFile();

    // The file the picture shows; empty while it shows the placeholder.
    QString shownFile() const { return shown_; }
    bool showsPlaceholder() const { return shown_.isEmpty(); }
    const QPixmap& picture() const { return picture_; }

    read_textbox* txtFoto = nullptr;
    QPushButton* cmdSelect = nullptr;
    QLabel* imgFoto = nullptr;

    // The program's placeholder picture: picture/NoFoto.bmp of the data root or of the program's
    // folder, else one drawn here.
    static QPixmap placeholder();

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    engine::Alias* row() const;
    QString path() const;
    bool setPath(const QString& path);
    void scalePicture();
    QString startFolder() const;
    void rememberFolder(const QString& folder);

    QString area_;
    qint64 person_ = 0;
    QString shown_;
    QPixmap picture_;
};

// Opens the photo window on {area, field, caption}; a second window of the same field is not
// opened (a beep, and the open one comes to the front). The window, or nullptr.
Foto* openFoto(const FormArgs& args);

} // namespace ui
