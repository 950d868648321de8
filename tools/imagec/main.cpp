// imagec <sources> <output> [--mariadb-ddl <file>]: writes every table image source of
// <sources>/<database>/ as a DBF image under <output>/<database>/, and with --mariadb-ddl also the
// server schema for MariaDB into <file>. Problems are printed as "<file>:<line>: <reason>" and
// end the build with exit code 1 before anything is written.
#include "imagec/ImageBuild.h"
#include "imagec/ServerDdl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const bool ddl = args.size() == 5 && args.at(3) == QLatin1String("--mariadb-ddl");
    if (args.size() != 3 && !ddl) {
        err << "usage: imagec <sources> <output> [--mariadb-ddl <file>]\n";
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
    if (ddl) {
        QVector<imagec::ImageSource> sources;
        diagnostics.clear();
        if (!imagec::loadSources(args.at(1), &sources, &diagnostics)) return 1;
        QDir().mkpath(QFileInfo(args.at(4)).absolutePath());
        QSaveFile out(args.at(4));
        if (!out.open(QIODevice::WriteOnly) || out.write(imagec::mariadbScript(sources).toUtf8()) < 0 ||
            !out.commit()) {
            err << "imagec: cannot write " << args.at(4) << '\n';
            return 1;
        }
    }
    return 0;
}
