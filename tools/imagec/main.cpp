// imagec <sources> <output>: writes every table image source of <sources>/<database>/ as a DBF
// image under <output>/<database>/. Problems are printed as "<file>:<line>: <reason>" and end
// the build with exit code 1 before anything is written.
#include "imagec/ImageBuild.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: imagec <sources> <output>\n";
        return 2;
    }
    QVector<imagec::Diagnostic> diagnostics;
    const bool ok = imagec::buildImages(args.at(1), args.at(2), &diagnostics);
    for (const imagec::Diagnostic& d : diagnostics)
        err << d.toString() << '\n';
    if (!ok) {
        err << "imagec: the table images were not written\n";
        return 1;
    }
    return 0;
}
