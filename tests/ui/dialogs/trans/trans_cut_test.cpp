#include "libcore/media/image_sample.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/scene_colour.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/trans/trans_fixture.h"
#include "tests/ui/facaded_root.h"
#include "ui/dialogs/trans/dialog.h"
#include "ui/dialogs/trans/duration.h"
#include "ui/dialogs/trans/type_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace trans_cut_test {

using core::video::transition::Type;
using std::chrono::milliseconds;
using namespace trans_test;

// The dialog over a real engine root whose first two scenes show red and blue.
class TransCut : public TransTest
{
protected:
    void SetUp() override
    {
        TransTest::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        if (collection->count() < 3) {
            ASSERT_GT(collection->createBoxAtIndex(1), 0);
        }
        paint(0, Qt::red);
        paint(1, Qt::blue);
        collection->cutTo(collection->idAtIndex(0));
        ASSERT_TRUE(waitFor([&] { return centre() == QColor(Qt::red).rgb(); })) << "the first scene goes on air";
    }

    void TearDown() override
    {
        collection = nullptr;
        root.reset();
        TransTest::TearDown();
    }

    void paint(std::size_t index, QColor const& color)
    {
        core::video::box::IBox* const box = collection->boxAtIndex(index);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(test_support::showColourOn(*box, color));
    }

    // The middle of the engine's last composed frame.
    QRgb centre() const
    {
        auto const frame = root->video()->currentLiveFrame();
        if (!frame || frame->image().isNull())
            return 0;
        QImage const& image = frame->image();
        return image.pixel(image.width() / 2, image.height() / 2) | 0xff000000u;
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    core::video::box::ICollection* collection = nullptr;
};

// The live view's way: the dialog filled from the collection's transition, and on Save the picks written back; the
// next transition to live then mixes the two scenes for about the chosen second, and the choice outlives the engine.
TEST_F(TransCut, ASavedTransitionAndSpeedServeTheNextCutAndOutliveTheEngine)
{
    core::video::transition::Transition* const transition = collection->transition();
    transition->setType(Type::Cut);
    transition->setDuration(milliseconds(500));

    {
        ui::dialogs::trans::Dialog dialog;
        dialog.setHeader(QCoreApplication::translate("TransTab", "Select transition type"));
        dialog.setTransitionType(transition->type());
        dialog.setDuration(transition->duration());
        int const result = runModal<ui::dialogs::trans::Dialog>(dialog, [&](ui::dialogs::trans::Dialog& shown) {
            chooseRow(combo(shown.findChild<ui::dialogs::trans::TypeList*>()), 2);
            chooseRow(combo(shown.findChild<ui::dialogs::trans::Duration*>()), 1);
            click(buttonWithText(shown, QStringLiteral("Save")));
        });
        ASSERT_EQ(result, 1);
        transition->setType(dialog.transitionType());
        transition->setDuration(dialog.duration());
    }
    EXPECT_EQ(transition->type(), Type::Crossfade);
    EXPECT_EQ(transition->duration(), milliseconds(1000));

    collection->transTo(collection->idAtIndex(1));
    QElapsedTimer clock;
    clock.start();
    qint64 firstMixed = -1;
    qint64 lastMixed = -1;
    int mixedFrames = 0;
    auto lastFrame = root->video()->currentLiveFrame();
    while (clock.elapsed() < 1800) {
        QTest::qWait(5);
        auto const frame = root->video()->currentLiveFrame();
        if (frame == lastFrame)
            continue;
        lastFrame = frame;
        QColor const colour(centre());
        if (colour.red() > 30 && colour.blue() > 30) {
            ++mixedFrames;
            if (firstMixed < 0)
                firstMixed = clock.elapsed();
            lastMixed = clock.elapsed();
        }
    }
    EXPECT_GE(mixedFrames, 10) << "a crossfade of a second at the engine's rate";
    // Both colours pass the threshold for about three quarters of the mix; frames come at the engine's rate and
    // a loaded machine drops some at the ends, while the half second it started with would mix for under 400 ms.
    EXPECT_GE(lastMixed - firstMixed, 600);
    EXPECT_LE(lastMixed - firstMixed, 1300);
    EXPECT_EQ(centre(), QColor(Qt::blue).rgb()) << "the second scene is live at the end";

    // A new engine on the same store reads the choice back.
    collection = nullptr;
    root.reset();
    root = std::make_unique<test_support::FacadedRoot>();
    core::video::transition::Transition* const reread = root->video()->boxCollection()->transition();
    EXPECT_EQ(reread->type(), Type::Crossfade);
    EXPECT_EQ(reread->duration(), milliseconds(1000));
}

} // namespace trans_cut_test
