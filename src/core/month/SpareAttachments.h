#pragma once
// The session's connection holds at most ten attached files, and the older opener keeps nine
// open. A copy that attaches containers of its own first closes the free tables that nothing
// reads while it runs (`OldSizeForm`, `Monitor`, `Path`), as many as it needs, and opens them
// again, on the same rows, when it ends.
#include <QString>
#include <QVector>

namespace core::month {

class SpareAttachments
{
  public:
    explicit SpareAttachments(int needed);
    ~SpareAttachments();
    SpareAttachments(const SpareAttachments&) = delete;
    SpareAttachments& operator=(const SpareAttachments&) = delete;

  private:
    struct Closed
    {
        QString alias, path;
        qint64 recNo = 0;
    };
    QVector<Closed> closed_;
};

} // namespace core::month
