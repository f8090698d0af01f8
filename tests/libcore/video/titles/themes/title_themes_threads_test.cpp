// The title on air keeps being drawn on a video thread of the test while the user-interface thread changes its
// theme and deletes the package it uses (which repairs the title): the model's locks, seen by ThreadSanitizer.

#include "libcore/video/titles/lower_third_model.h"
#include "libcore/video/titles/title_files_manager.h"

#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/support/eventually.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

using core::video::lower_third::LowerThirdModel;
using core::video::lower_third::TitleFilesManager;
using namespace title_package_files;

namespace title_themes_threads_test {

TEST(TitleThemesThreads, TheTitleOnAirIsDrawnWhileItsThemeChangesAndItsPackageIsDeleted)
{
    resetTitleFolders();
    // The title created below starts on this package and must come back to it once its own package
    // is deleted, so the final wait compares with this path.
    QString const basic = writeDesignPackage(builtInFolder() + "/Basic.vzlt2", "classic");
    QString const ribbon = writeDesignPackage(builtInFolder() + "/Ribbon.vzlt2", "ribbon");
    auto const manager = std::make_shared<TitleFilesManager>();
    auto model = std::make_shared<LowerThirdModel>(manager);
    model->init();
    int const id = model->createNewLowerThird().id;
    ASSERT_GE(id, 0);
    model->activateUserLowerThird(id);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return model->getActivatedPainterLowerThirdId() == id; }));

    // Both threads touch these two, so they are atomic: the test sets the flag and reads the
    // count, the video thread does the reverse.
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread video([&] {
        QImage frame(640, 360, QImage::Format_ARGB32_Premultiplied);
        while (!stop.load()) {
            frame.fill(Qt::black);
            model->drawLowerThird(&frame);
            ++frames;
        }
    });

    for (int round = 0; round < 10; ++round) {
        // Even rounds take the ribbon, odd ones the basic package, and rounds 0, 3, 6 and 9 also
        // reset the title. Each package is thus applied both with and without a reset, and round 9
        // ends on basic.
        model->changeUserLowerThirdView(id, round % 2 == 0 ? ribbon : basic, round % 3 == 0);
        QCoreApplication::processEvents();
    }
    QString const mine = model->addNewLowerThirdTheme(test_support::readFile(ribbon), "Mine");
    // The title must leave basic here, or the wait for the repair would be met before anything was
    // repaired.
    model->changeUserLowerThirdView(id, mine, false);
    model->deleteSavedLowerThird(mine);
    // The outcome is kept and checked after the join. A fatal assertion here would return with the
    // thread still joinable, and its destructor would end the program.
    bool const repaired =
        test_support::eventuallyRunningEvents([&] { return model->getUserLowerThird(id).vzlt2Path == basic; });
    bool const drawn = test_support::eventually([&] { return frames.load() > 10; });

    stop = true;
    // The thread uses the model through a reference, so it has to finish before the model is
    // released.
    video.join();
    EXPECT_TRUE(repaired);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(model->getActivatedPainterLowerThirdId(), id);

    model.reset();
    QCoreApplication::processEvents();
    core::misc::removeFileOrDirectory(builtInFolder());
}

} // namespace title_themes_threads_test
