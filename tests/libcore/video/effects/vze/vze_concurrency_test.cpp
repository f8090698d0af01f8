#include "libcore/video/effects/vze/build_values.h"
#include "libcore/video/effects/vze/info.h"
#include "libcore/video/effects/vze/reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vze = core::video::effects::vze;

// The catalogue describes effect files on the threads of its pool: readers and descriptions of the same file at the
// same time share nothing but the file. (The creation date once came out empty now and then, when Qt's formatting
// met the system locale for the first time on several threads.)
TEST(VzeConcurrency, ReadersAndDescriptionsOnSeveralThreads)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + "/effect.vze";
    QString const spec = QStringLiteral(R"([{"path": "%1", "key": "%2", "version": 150, "type": 4, "name": "Eyes",
        "created": 1615723200, "tree": [{"name": "a", "data": "YWJj"}, {"name": "d", "children": [
        {"name": "b", "data": "ZGVm"}]}]}])")
                             .arg(path, QStringLiteral(VZ_VZE_KEY));
    QProcess python;
    python.start("/usr/bin/python3",
                 {QString::fromLocal8Bit(qgetenv("VZ_SOURCE_DIR")) + "/tests/libcore/video/effects/vze/make_vze.py"});
    python.write(spec.toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QByteArray const bytes = test_support::readFile(path);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                try {
                    vze::Reader const reader(path);
                    auto const info = vze::generateInfoByEffectData(bytes, false);
                    if (reader.fileCount() != 2 || reader.readFileData(QStringLiteral("d/b")) != "def" ||
                        info.name != QStringLiteral("Eyes") || info.date != QStringLiteral("14.03.2021")) {
                        ++failures;
                    }
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}
