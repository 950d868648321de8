#pragma once
// The default record editor: edits the current row of the default list table `List` in a page
// frame whose pages are listed in the table `PageVisible` (page set "CHILDREN"), each page filled
// by the content class its row names, with "Сохранить" and "Отмена" under it.
#include "ui/forms/oform.h"

#include <QPointer>
#include <QVector>

class QTabWidget;

namespace ui {

class okcancel;

class ListEdit : public oform
{
    Q_OBJECT
  public:
    static inline const QString kName = QStringLiteral("ofrmListEdit");
    static inline const QString kTable = QStringLiteral("List");
    static inline const QString kPages = QStringLiteral("PageVisible");
    static inline const QString kPageSet = QStringLiteral("CHILDREN");
    static constexpr int kMinSide = 100;   // the page area is never smaller than this square
    static constexpr int kSideMargin = 12; // on each side of the page frame
    static constexpr int kBottomMargin = 10;
    static constexpr int kCaptionSize = 10;

    // One page of the frame as its row of `PageVisible` gives it.
    struct Page
    {
        qint64 id = 0;
        QString caption;
        QString className;
    };

    explicit ListEdit(QWidget* parent = nullptr);

    QTabWidget* PageFrame = nullptr;
    okcancel* cmdExit = nullptr;

    // The opening: `List` on the row `id`, the caption, the missing default page rows added, the
    // pages built and the window sized, then the base opening steps. The list window, when given,
    // is told after a save that committed, so that it re-reads its row.
    void Init(qint64 id, oform* listWindow = nullptr);

    // Adds the default page rows whose keys are missing (a row marked deleted still holds its key);
    // false when the table is not open, changes are not allowed or a row could not be stored.
    static bool addDefaultPages();
    // The shown pages of the set, in the order of `Order` (equal orders by key); a default page
    // whose row could not be stored is among them.
    static QVector<Page> pageRows();

    // The content object of page n (0-based), nullptr for a page without one.
    QWidget* content(int n) const;

  private:
    void buildPages();
    void refreshPage(int index);

    QVector<QPointer<QWidget>> contents_;
};

// Registers the default record editor "ListEdit" (window `ofrmListEdit`); opened with the row's
// key and, optionally, the list window that edits it.
void registerRecordForms();

} // namespace ui
