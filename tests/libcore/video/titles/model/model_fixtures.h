#pragma once

// A title model as a box holds it, over real parts: the program's files manager on packages the program's package
// script writes into the test's data folder, the real painters and activation manager, all on one clock of the
// test that moves only when the test says so. "Frames" are drawn into a 1920x1080 picture as the video thread
// draws them.

#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/titles/lower_third_model.h"
#include "libcore/video/titles/painter_factory.h"
#include "libcore/video/titles/title_files_manager.h"

#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/libcore/video/titles/stepped_time.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace model_fixtures {

using namespace core::video::lower_third;

// The clock of the painters and the timers of the activation manager.
using TestTime = titles_test::SteppedTime;

// Writes the program's three designs as built-in packages; the files manager reads them when it is made.
inline void writeBuiltInPackages()
{
    title_package_files::resetTitleFolders();
    for (char const* design : {"classic", "ribbon", "slide"})
        title_package_files::writeDesignPackage(title_package_files::builtInFolder() + QLatin1Char('/') +
                                                    QLatin1String(design) + ".vzlt2",
                                                QLatin1String(design));
}

inline void setAutoTurnOnTitle(bool allowed)
{
    core::settings::globalSettings()->video()->setAutoTurnOnTitle(allowed);
}

class TitleModelFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        setAutoTurnOnTitle(false);
        writeBuiltInPackages();
        files = std::make_shared<TitleFilesManager>();
        ASSERT_TRUE(files->getInfoForNewTitle().isValid()) << "the packages of the test did not load";
        model = makeModel();
    }

    void TearDown() override
    {
        model.reset();
        // The helpers go by deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::shared_ptr<LowerThirdModel> makeModel()
    {
        auto made = std::make_shared<LowerThirdModel>(files, nullptr, std::make_shared<PainterFactory>(time),
                                                      time->timerFactory());
        made->init();
        return made;
    }

    // Draws frames for `ms` of the test's time, delivering what the painters report in between.
    void play(qint64 ms, qint64 stepMs = 40)
    {
        for (qint64 done = 0; done < ms; done += stepMs) {
            time->advance(stepMs);
            model->drawLowerThird(&frame);
            QCoreApplication::sendPostedEvents();
        }
    }

    // Long enough for any entrance or exit to run out.
    void playOut() { play(6000); }

    int onAir() const { return model->getActivatedPainterLowerThirdId(); }

    std::shared_ptr<TestTime> time = std::make_shared<TestTime>();
    std::shared_ptr<TitleFilesManager> files;
    std::shared_ptr<LowerThirdModel> model;
    QImage frame{1920, 1080, QImage::Format_ARGB32_Premultiplied};
};

} // namespace model_fixtures
