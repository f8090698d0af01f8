// The installed-font check made by several threads at once: title packages are read on worker threads, and the
// first of them to read a font family makes the check.

#include "libcore/video/titles/font_family_checker.h"
#include "libcore/video/titles/loader.h"

#include "tests/libcore/video/titles/package/title_package_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace font_family_checker_concurrency_test {

using namespace core::video::lower_third;
using namespace title_package_fixtures;

TEST(TitleFontFamilyCheckerConcurrency, ThreadsThatAskFirstShareOneCheck)
{
    // Nothing in this process has asked yet: each test entry runs in a process of its own.
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/fonts.vzlt2");
    QJsonObject meta = validMeta();
    QJsonObject subtitle = meta["subtitle"].toObject();
    subtitle["font-family"] = "No Such Family Anywhere";
    meta["subtitle"] = subtitle;
    ASSERT_TRUE(writePackage(path, json(meta), {{"general.svg", placeholderSvg()}}));

    constexpr int threadCount = 6;
    std::promise<void> start;
    std::shared_future<void> const started = start.get_future().share();
    std::vector<FontFamilyChecker const*> checkers(threadCount, nullptr);
    std::vector<MetaInfo> read(threadCount);
    // One byte each: the bits of a vector<bool> would share words between threads.
    std::vector<char> loaded(threadCount, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            started.wait();
            if (i % 2 == 0) {
                checkers[i] = &FontFamilyChecker::instance();
                loaded[i] = checkers[i]->exists(QStringLiteral("Roboto"));
            } else {
                // Through the reader, which asks for each block's family. Without thumbnails: their text shaping
                // runs in HarfBuzz, whose own lazy set-up ThreadSanitizer cannot see into.
                Loader loader(nullptr, false);
                loaded[i] = loader.load(path);
                read[i] = loader.getMetaInfo();
                checkers[i] = &FontFamilyChecker::instance();
            }
        });
    }
    start.set_value();
    for (std::thread& thread : threads)
        thread.join();

    for (int i = 0; i < threadCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(loaded[i]);
        EXPECT_EQ(checkers[i], checkers[0]);
        if (i % 2 == 1) {
            EXPECT_EQ(read[i].title.font.family(), "Roboto");
            EXPECT_EQ(read[i].subtitle.font.family(), "Roboto");
        }
    }
    EXPECT_FALSE(FontFamilyChecker::instance().exists(QStringLiteral("No Such Family Anywhere")));
}

} // namespace font_family_checker_concurrency_test
