#include "tests/support/hostile_archives.h"

#include "tests/support/shared_fixture.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace test_support {

void makeHostileArchives(QString const& folder)
{
    // The archives are made once per build tree and copied: the script takes seconds, and each entry that reads
    // them is a program of its own.
    std::filesystem::path const script = std::filesystem::path(qEnvironmentVariable("VZ_SOURCE_DIR").toStdString()) /
                                         "tests/libcore/misc/hostile_zips.py";
    std::filesystem::path made;
    try {
        made = sharedFixture(
            {"hostile-zips", "python3 hostile_zips.py <folder>", {script}}, [&](std::filesystem::path const& into) {
                QProcess python;
                python.setProcessChannelMode(QProcess::MergedChannels);
                python.start(QStringLiteral("python3"),
                             {QString::fromStdString(script.string()), QString::fromStdString(into.string())});
                bool const ended = python.waitForFinished(100000);
                QByteArray const output = python.readAll();
                if (!ended || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
                    throw std::runtime_error("hostile_zips.py failed: " + output.toStdString());
            });
    } catch (std::exception const& e) {
        FAIL() << e.what();
    }
    std::filesystem::path const target = folder.toStdString();
    std::filesystem::create_directories(target);
    for (auto const& entry : std::filesystem::directory_iterator(made))
        std::filesystem::copy(entry.path(), target / entry.path().filename(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
}

} // namespace test_support
