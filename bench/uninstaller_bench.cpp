// The uninstaller's removal of a data folder of 20,000 files beside `rm -r` of a copy of it, in one run: both trees
// are made alike (five of the data folder's items, 40 folders of 100 one-byte files each), then the uninstaller's
// removal (effects ticked, nothing else) and `rm -r` each take one, in turns, and the best of the rounds is kept.
// Everything happens in a temporary home of the program's own. It prints both times and their ratio, and ends
// with 1 when the uninstaller takes more than 1.5 times as long.
//
//     vz_uninstaller_bench [rounds, default 5]

#include "uninstaller/locations.h"
#include "uninstaller/remover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int const kFolders = 40;
int const kFilesPerFolder = 100;
char const* const kItems[] = {"effects", "state_storage", "stamps", "lowers", "cache"};

[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "vz_uninstaller_bench: %s\n", what);
    std::exit(2);
}

// The data items under root: 5 x 40 x 100 = 20,000 files.
void makeTree(QString const& root)
{
    for (char const* item : kItems) {
        for (int folder = 0; folder < kFolders; ++folder) {
            std::string const path =
                QFile::encodeName(root).toStdString() + "/" + item + "/part-" + std::to_string(folder);
            if (!QDir().mkpath(QString::fromStdString(path)))
                fail("cannot make the tree");
            for (int file = 0; file < kFilesPerFolder; ++file) {
                std::string const name = path + "/file-" + std::to_string(file) + ".dat";
                int const fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 || ::write(fd, "x", 1) != 1)
                    fail("cannot write a file");
                ::close(fd);
            }
        }
    }
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    int const rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir home;
    if (!home.isValid())
        fail("no temporary folder");
    // A home of the program's own: the user's files are never the ones removed.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    QString const runtime = home.path() + "/runtime";
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qunsetenv("VEZMORA_DATA_HOME");
    QCoreApplication application(argc, argv);

    uninstaller::Locations const where = uninstaller::locate(home.path() + "/install");
    QString const copy = home.path() + "/copy";
    uninstaller::Choice choice;
    choice.application = false;
    choice.components = false;
    choice.effects = true;

    double bestUninstaller = 1e300;
    double bestRm = 1e300;
    for (int round = 0; round < rounds; ++round) {
        makeTree(where.dataFolder);
        makeTree(copy);

        auto const rmStart = Clock::now();
        if (QProcess::execute("rm", {"-r", "--", copy}) != 0)
            fail("rm -r failed");
        bestRm = std::min(bestRm, seconds(rmStart));

        auto const start = Clock::now();
        uninstaller::Report const report = uninstaller::removeVezmora(where, choice);
        bestUninstaller = std::min(bestUninstaller, seconds(start));
        if (report.outcome != uninstaller::Report::Outcome::Finished || !report.stayed.isEmpty() ||
            QFileInfo::exists(where.dataFolder))
            fail("the uninstaller left the data folder behind");
    }
    double const ratio = bestUninstaller / bestRm;
    std::printf("removing a data folder of %d files, best of %d rounds:\n", 5 * kFolders * kFilesPerFolder, rounds);
    std::printf("  uninstaller  %8.1f ms\n  rm -r        %8.1f ms\n  ratio        %8.2f (at most 1.50)\n",
                bestUninstaller * 1000, bestRm * 1000, ratio);
    return ratio <= 1.5 ? 0 : 1;
}
