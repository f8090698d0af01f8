// A package whose media pass 4 GiB: the writer takes the ZIP64 form, and another program's reader lists the movie
// at its whole size.
#include "libcore/data/export/export_manager.h"
#include "libcore/info/records.h"
#include "libcore/video/source/info/movie_info.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

using core::data::ExportTask;

// Exports a preset with one sparse movie through the export manager, waits for the task, then runs
// zipinfo on the finished package and compares the size it lists with the movie's own. The
// truncate and zipinfo programs must be on the path.
TEST(LargePackage, AMovieOfMoreThanFourGiBGoesInWhole)
{
    test_support::TempFolder folder;
    // 4294967297 bytes, two past the largest value a 32-bit size field holds. The cast comes
    // before the shift, which would overflow a plain int.
    qint64 const size = (qint64(4) << 30) + 1;
    QString const movie = QString::fromStdString(folder.str() + "/long.mov");
    // Sparse: only the package takes the space.
    ASSERT_EQ(QProcess::execute("truncate", {"-s", QString::number(size), movie}), 0);
    core::info::PresetInfo preset;
    preset.layers.emplace_back().sources.push_back(
        {QSharedPointer<core::video::source::info::MovieInfo>::create(movie), false, {}, {}});
    core::data::ExportOptions options;
    options.includeMovieFiles = true;

    QString const package = QString::fromStdString(folder.str() + "/long.vzbox");
    core::data::ExportManager manager;
    auto const task = manager.exportPreset(preset, package, options);
    task->wait();
    QCoreApplication::processEvents();
    ASSERT_EQ(task->state(), ExportTask::State::Succeeded);

    QProcess zipinfo;
    zipinfo.start("zipinfo", {package});
    ASSERT_TRUE(zipinfo.waitForFinished(20000));
    QStringList sizes;
    for (auto const& line : QString::fromUtf8(zipinfo.readAllStandardOutput()).split('\n')) {
        QStringList const fields = line.split(' ', Qt::SkipEmptyParts);
        // A listed entry has nine fields, the size fourth and the name last; the header and total
        // lines fail the name check.
        if (fields.size() >= 9 && fields.last() == "media/0_long.mov")
            sizes << fields[3];
    }
    EXPECT_EQ(sizes, QStringList{QString::number(size)});
    // Zeros would shrink to almost nothing if compressed, so a package larger than the movie shows
    // its bytes were stored as they are.
    EXPECT_GT(QFileInfo(package).size(), size);
}
