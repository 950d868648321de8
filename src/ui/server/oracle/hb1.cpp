#include "ui/server/oracle/hb1.h"

#include "ui/shell/MainToolbar.h"

namespace ui::oracle {

hb1::hb1(QWidget* parent) : hb(parent) { setWindowIcon(programPicture(QStringLiteral("book.ico"))); }

bool hb1::Init(const FormArgs& args)
{
    // Only the first nine arguments: no receiving control, no return column.
    return hb::Init(args.mid(0, kHbRef));
}

} // namespace ui::oracle
