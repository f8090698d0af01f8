#include "libcore/video/effects/vzv1/info.h"
#include "libcore/video/effects/vzv1/reader.h"

#include "libcore/license/data_signature.h"
#include "tests/libcore/video/effects/vzv1/vzv1_fixtures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::effects::vzv1;
using namespace vzv1_test;

namespace {

// The catalogue describes packages on its worker threads while effects open their own readers: nothing is shared
// between calls, so they may run side by side on the same bytes.
TEST(Vzv1Concurrency, DescriptionsOnSeveralThreadsAtOnce)
{
    if (!buildVerifiesTestSignatures())
        GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    PackageMaker maker;
    QByteArray const data = maker.package({{"Effect.xml", standardXml("Hats &amp; Hair")},
                                           {"preview.png", imageBytes(Qt::red, {32, 24}, "PNG")},
                                           {"FaceAccessoriesFiles.xml", "<F/>"}});
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                try {
                    auto const info = generateInfoByEffectData(data, false);
                    Reader const reader(data);
                    if (info.subcategory == QStringLiteral("Hats & Hair") && info.thumbnail.width() == 32 &&
                        reader.readFileData(QStringLiteral("FaceAccessoriesFiles.xml")) == "<F/>" &&
                        core::license::isDataSigned(data))
                        ++good;
                } catch (...) {
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 20);
}

} // namespace
