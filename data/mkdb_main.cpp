// tallyvane-mkdb PATH: makes a new, empty Tallyvane database at PATH.

#include "data/Database.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {
// Help output goes to stdout and a usage error goes to stderr, with the same text in both cases.
void printUsage(std::FILE *to)
{
    std::fputs("usage: tallyvane-mkdb PATH\n"
               "       tallyvane-mkdb -h | --help\n"
               "Makes a new, empty Tallyvane database at PATH; an existing file is never overwritten.\n"
               "A PATH that starts with \"-\" is given as \"./-name\".\n",
               to);
}
} // namespace

int main(int argc, char **argv)
{
    // The application object lets arguments() give argv as QStrings, so non-ASCII paths come
    // through intact.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && (args[1] == u"-h" || args[1] == u"--help")) {
        printUsage(stdout);
        return 0;
    }
    // An option this tool does not know is refused, never taken for a file name.
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        // Exit code 2 marks a usage error, and exit code 1 marks a failure to create the database.
        printUsage(stderr);
        return 2;
    }
    const QString path = args[1];
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "tallyvane-mkdb: %s already exists; it is left as it is\n", qPrintable(path));
        return 1;
    }
    // Missing parent folders are created first, so a path into a new folder can still be created.
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        tv::CreateEmptyDatabase(path, tv::ConnectString());
    } catch (const tv::DbError &e) {
        // A partly written file is removed, because otherwise the exists check above would refuse
        // every retry at this path.
        QFile::remove(path);
        std::fprintf(stderr, "tallyvane-mkdb: %s\n", e.what());
        return 1;
    }
    std::printf("created %s\n", qPrintable(QFileInfo(path).absoluteFilePath()));
    return 0;
}
