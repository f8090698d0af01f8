#include "libcore/video/presentation/converting_queue.h"
#include "libcore/video/presentation/presentation_control.h"

#include "libcore/media/i_video_sample.h"
#include "tests/libcore/video/presentation/presentation_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::presentation;

namespace {

// Runs the UI thread's events until the condition holds, with a pause of a millisecond between its looks. The
// video threads here look as often; were either to look without a pause, it would take a core of its own.
bool waitPausing(std::function<bool()> const& condition)
{
    return presentation_test::waitFor([&] {
        if (condition())
            return true;
        QThread::msleep(1);
        return false;
    });
}

class PresentationControlThreads : public presentation_test::FakeOfficeTest
{
protected:
    test_support::NeutralCore core;
    ConvertingQueue queue;
};

} // namespace

// The video thread asks for the current slide while the loaders decode and the UI thread pages through the deck.
TEST_F(PresentationControlThreads, VideoThreadTakesSlidesWhileTheyLoadAndThePagesTurn)
{
    constexpr int kSlides = 12;
    useConverter(convertsTo(kSlides));
    PresentationControl control(&core, &queue, presentation(QStringLiteral("deck.odp")));
    control.startUploadPresentation();

    std::atomic<bool> stop{false};
    std::mutex seenMutex;
    std::set<int> seen;
    std::thread video([&] {
        while (!stop.load()) {
            int const number = control.currentSlideNumber();
            if (auto const frame = control.currentSlide()) {
                std::lock_guard<std::mutex> lock(seenMutex);
                if (frame->size() == QSize(1529, 1080))
                    seen.insert(number);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    bool const allSeen = waitPausing([&] {
        control.nextSlide();
        std::lock_guard<std::mutex> lock(seenMutex);
        return int(seen.size()) == kSlides;
    });
    stop = true;
    video.join();
    EXPECT_TRUE(allSeen);
}

// Conversions after the first replace the slides while the video thread keeps taking them and the loaders of the
// earlier set may still be decoding.
TEST_F(PresentationControlThreads, ReconversionsWhileTheVideoThreadTakesSlides)
{
    constexpr int kSlides = 12;
    useConverter(convertsTo(kSlides));
    PresentationControl control(&core, &queue, presentation(QStringLiteral("deck.odp")));
    std::atomic<bool> stop{false};
    std::atomic<bool> lastSet{false};
    std::mutex seenMutex;
    std::set<int> seen;
    std::thread video([&] {
        while (!stop.load()) {
            bool const counting = lastSet.load();
            int const number = control.currentSlideNumber();
            if (control.currentSlide() && counting) {
                std::lock_guard<std::mutex> lock(seenMutex);
                seen.insert(number);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int round = 0; round < 3; ++round) {
        control.startUploadPresentation();
        EXPECT_TRUE(waitPausing([&] { return control.state() == PresentationControl::Converted; }));
        control.setSlide(round * 5);
    }
    lastSet = true;
    bool const allSeen = waitPausing([&] {
        control.nextSlide();
        std::lock_guard<std::mutex> lock(seenMutex);
        return int(seen.size()) == kSlides;
    });
    stop = true;
    video.join();
    EXPECT_TRUE(allSeen);
}

// A control that goes while its loaders still decode waits for them.
TEST_F(PresentationControlThreads, DestroyedWhileLoading)
{
    useConverter(convertsTo(20));
    auto control = std::make_unique<PresentationControl>(&core, &queue, presentation(QStringLiteral("deck.odp")));
    control->startUploadPresentation();
    ASSERT_TRUE(waitPausing([&] { return control->state() == PresentationControl::Converted; }));
    control.reset();
}
