// The title model drawn on a video thread of its own, frame after frame, while the user-interface thread brings
// titles on air and off, edits them, moves them, steps the hotkey and removes them: the painter handed over
// between the threads and the rectangle the mouse reads must stay whole.

#include "libcore/video/mouse/handler.h"

#include "tests/libcore/video/titles/model/model_fixtures.h"
#include "tests/support/test_main.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace lower_third_model_concurrency_test {

using namespace core::video::lower_third;
using model_fixtures::TitleModelFixture;

using TitleModelVideoThread = TitleModelFixture;

TEST_F(TitleModelVideoThread, drawsWhileTheUserInterfaceChangesEverything)
{
    for (int i = 0; i < 3; ++i)
        model->createNewLowerThird();

    std::atomic<bool> running{true};
    std::atomic<int> drawn{0};
    std::thread video([&] {
        QImage image(640, 360, QImage::Format_ARGB32_Premultiplied);
        while (running.load()) {
            model->drawLowerThird(&image);
            drawn.fetch_add(1);
        }
    });

    QImage preview(320, 180, QImage::Format_ARGB32);
    auto const step = [&](qint64 ms) {
        time->advance(ms);
        QCoreApplication::sendPostedEvents();
        std::this_thread::yield();
    };
    for (int round = 0; round < 12; ++round) {
        model->showHideNextLowerThird();
        for (int i = 0; i < 10; ++i)
            step(100);
        int const id = model->getActivatedPainterLowerThirdId();
        if (id != -1) {
            Title title = model->getUserLowerThird(id).title;
            title.text = QStringLiteral("round %1").arg(round);
            model->changeTitleUserLowerThird(id, title);
            model->changeUserLowerThirdAnimationType(id, AnimationType(round % animationTypeCount));
            RectPosition rect = model->getLowerThirdPosition();
            rect.width = 0.3 + 0.01 * round;
            model->setLowerThirdPosition(rect);
            model->getMouseHandler()->mouseMoveEvent(QPointF(rect.x + 0.05, rect.y - 0.01), Qt::NoModifier);
            model->setSelect(true);
            QPainter painter(&preview);
            model->drawForUser(&painter, QRectF(0, 0, 320, 180));
        }
        if (round % 4 == 3) {
            if (id != -1)
                model->removeLowerThird(id);
            model->createNewLowerThird();
        }
        step(50);
    }
    model->removeAllUserCreatedLowerThirds();
    step(100);

    running.store(false);
    video.join();
    EXPECT_GT(drawn.load(), 0);
    EXPECT_EQ(model->getActivatedPainterLowerThirdId(), -1);
    EXPECT_EQ(model->getNumberOfUserCreatedLowerThirds(), 0);
}

} // namespace lower_third_model_concurrency_test
