// The layer commands on a real engine root: each is run by calling execute and catching its one result, and what
// it changed is read back from the box, the layer and the live frame the engine composes.

#include "libcore/api/commands/layer_commands.h"
#include "libcore/api/results/general_result.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/api/command_test_support.h"
#include "tests/support/engine_root.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Exercises the layer commands from end to end: a test prepares the shared live box, builds a
// command with make, runs it through run and compares the error text, then the layers, transforms
// or rendered pixels. The tests share one engine root and its box collection, so freshLiveBox has
// to come first in a test to undo what an earlier one left. Colours reach the screen through each
// layer's player and playlist. Pixel checks go in two steps: frameShowing waits until the probes
// match or time runs out, then expectShows reports each probe that is still wrong.
VZ_USE_TEST_MAIN(gui_application);

namespace layer_commands_test {

using namespace core::api::commands;
using core::video::box::IBox;
using LayerPtr = IBox::LayerPtr;
namespace pip = core::video::pip;

using api_command_test::make;
using api_command_test::widen;

// Gives a reference to the shared root, not a fresh engine, so layouts, locks and transforms set
// in one test are still there in the next.
test_support::Root& root()
{
    return api_command_test::sharedRoot();
}

core::video::box::ICollection* collection()
{
    return api_command_test::sharedCollection();
}

// Runs the command on the engine and gives the error of its one result ("" for success).
QString run(QSharedPointer<BaseCommand> const& command, core::Core* core)
{
    return api_command_test::errorOf(command, core);
}

// The usual form, on the shared engine. The two-argument form exists so that a test can pass a
// null engine instead.
QString run(QSharedPointer<BaseCommand> const& command)
{
    return run(command, root().root.get());
}

// Read from the engine's current resolution, so the tests can work out pixel rectangles as shares
// of the frame instead of fixing numbers for one output size.
QSize outputSize()
{
    return core::video::resolution::size(root().video()->resolutionType());
}

// Clearing the playlist first leaves the new colour as its only item, so play has nothing older to
// show.
void showColor(LayerPtr const& layer, QColor const& color)
{
    auto* const player = layer->player();
    player->playlist()->clear();
    player->playlist()->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(color));
    player->play();
}

// The live box, put back to one free layer that fills the frame and shows `color`. Its slot index is kept in
// `index`.
IBox* freshLiveBox(int& index, QColor const& color = Qt::black)
{
    // The commands address a box by its slot index while the collection names the live one by ID.
    // The index is therefore looked up here and handed back for use as a command's first argument.
    auto* const c = collection();
    IBox* const box = c->boxByID(c->liveBoxID());
    EXPECT_NE(box, nullptr);
    index = int(c->indexById(c->liveBoxID()));
    // Free layout comes first, because a test that stopped early may have left the box split, and
    // EditLayer and DeleteLayer answer "bad box type" there.
    box->setPipMode(pip::FreePip);
    // The loop walks this copy of the list, so removing layers from the box does not shift the
    // positions it reads. Starting at 1 spares the first layer.
    auto layers = box->layers();
    for (int i = 1; i < layers.size(); ++i)
        box->removeLayer(layers.at(i));
    if (box->layerCount() == 0)
        box->createLayer();
    LayerPtr const layer = box->layers().front();
    // Unlocked before the geometry is set, since a locked layer would keep the place an earlier
    // test gave it.
    layer->setLock(false);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    // A default transform clears any flip, turn, scale or position left on the layer that is
    // reused.
    layer->setLayerTransform(core::video::LayerTransform());
    showColor(layer, color);
    EXPECT_EQ(box->layerCount(), 1);
    return box;
}

// Live frames until one passes the check (or 8 s pass); the last one either way.
QImage frameWhere(std::function<bool(QImage const&)> const& check)
{
    QImage frame;
    QTest::qWaitFor(
        [&] {
            frame = root().video()->takeSnapshot();
            return !frame.isNull() && check(frame);
        },
        8000);
    return frame;
}

// Leaves room for small colour shifts in rendering, under 40 per channel. Against a red of 255, a
// pixel with 216 passes (off by 39) and one with 215 fails. The test colours differ by 255 in at
// least one channel, so they cannot be confused.
bool near(QRgb pixel, QColor const& color)
{
    return std::abs(qRed(pixel) - color.red()) < 40 && std::abs(qGreen(pixel) - color.green()) < 40 &&
           std::abs(qBlue(pixel) - color.blue()) < 40;
}

// Pixel positions as fractions of the frame.
QRgb at(QImage const& frame, double x, double y)
{
    return frame.pixel(std::min(int(x * frame.width()), frame.width() - 1),
                       std::min(int(y * frame.height()), frame.height() - 1));
}

struct Probe
{
    double x;
    double y;
    QColor color;
};

QImage frameShowing(std::vector<Probe> const& probes)
{
    // Every probe has to match in the same frame, so a picture caught halfway through a change is
    // not accepted.
    return frameWhere([&](QImage const& frame) {
        for (auto const& p : probes)
            if (!near(at(frame, p.x, p.y), p.color))
                return false;
        return true;
    });
}

// Returns void because ASSERT_FALSE needs that. A null frame ends only this helper, not the test
// that called it. Wrong probes are reported one by one with the colour found and the colour
// wanted.
void expectShows(QImage const& frame, std::vector<Probe> const& probes, char const* what)
{
    ASSERT_FALSE(frame.isNull()) << what;
    for (auto const& p : probes)
        EXPECT_TRUE(near(at(frame, p.x, p.y), p.color))
            << what << ": at " << p.x << "," << p.y << " " << QColor(at(frame, p.x, p.y)).name().toStdString()
            << " instead of " << p.color.name().toStdString();
}

// Rounds away the float noise of geometry stored and read back.
bool sameGeometry(QRectF const& a, QRectF const& b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 && std::abs(a.width() - b.width()) < 1e-9 &&
           std::abs(a.height() - b.height()) < 1e-9;
}

// A square picture whose four quarters differ, so that every mirror and quarter turn shows: red top left, green
// top right, blue bottom left, yellow bottom right.
QString quartersPicture(test_support::TempFolder const& folder)
{
    // Each quarter is 32 by 32 pixels. No two quarters share a colour, so each flip or quarter
    // turn gives an arrangement of its own.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            QColor c = y < 32 ? (x < 32 ? QColor(Qt::red) : QColor(Qt::green))
                              : (x < 32 ? QColor(Qt::blue) : QColor(Qt::yellow));
            image.setPixelColor(x, y, c);
        }
    }
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/quarters.png");
    // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal form.
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace layer_commands_test

using namespace layer_commands_test;

TEST(LayerCommandsLookups, MissingEngineBoxesAndLayerNumbersAreRefused)
{
    // Two layers make 0 and 1 the valid numbers, so 2 is the first number past the end in the
    // checks further down.
    int index = 0;
    IBox* const box = freshLiveBox(index);
    box->createLayer();
    ASSERT_EQ(box->layerCount(), 2);
    QString const internal = QStringLiteral("internal error");
    QString const badBox = QStringLiteral("bad box index");
    QString const badLayer = QStringLiteral("bad layer number");

    // Without an engine the four that report the lookup's text answer "internal error"; the playlist command
    // answers "bad box index" whatever the lookup said.
    EXPECT_EQ(run(make<DeleteLayer>(0u, 0u), nullptr), internal);
    EXPECT_EQ(run(make<EditLayer>(0u, 0u, QRect(0, 0, 10, 10), EditLayer::Keep), nullptr), internal);
    EXPECT_EQ(run(make<SetFlip>(0u, 0u, SetFlip::Vertically), nullptr), internal);
    EXPECT_EQ(run(make<SetRotate>(0u, 0u, SetRotate::Left), nullptr), internal);
    EXPECT_EQ(run(make<ActivatePlaylistItem>(0u, 0u, 0u), nullptr), badBox);

    // Counted before the bad indices are tried, to show that a command aimed at an empty slot does
    // not fill it.
    std::size_t const boxesBefore = collection()->count();
    // -1 is left out because it names the global box, which does exist; -2 is the nearest negative
    // index that names nothing.
    for (std::int32_t const missing : {-2, 150, 200, 1000}) {
        std::uint64_t const i = widen(missing);
        EXPECT_EQ(run(make<DeleteLayer>(i, 0u)), badBox) << missing;
        EXPECT_EQ(run(make<EditLayer>(i, 0u, QRect(0, 0, 10, 10), EditLayer::Keep)), badBox) << missing;
        EXPECT_EQ(run(make<SetFlip>(i, 0u, SetFlip::Vertically)), badBox) << missing;
        EXPECT_EQ(run(make<SetRotate>(i, 0u, SetRotate::Right)), badBox) << missing;
        EXPECT_EQ(run(make<ActivatePlaylistItem>(i, 0u, 0u)), badBox) << missing;
    }
    EXPECT_EQ(collection()->count(), boxesBefore) << "no box is made";

    auto const transform = box->layers().front()->layerTransform();
    // EditLayer is missing from this loop because it does not refuse such numbers: in a free
    // layout it makes a new layer for them.
    for (std::int32_t const number : {-1, 2, 7}) {
        std::uint64_t const n = widen(number);
        std::uint64_t const i = widen(index);
        EXPECT_EQ(run(make<DeleteLayer>(i, n)), badLayer) << number;
        EXPECT_EQ(run(make<SetFlip>(i, n, SetFlip::Horizontally)), badLayer) << number;
        EXPECT_EQ(run(make<SetRotate>(i, n, SetRotate::Right)), badLayer) << number;
        EXPECT_EQ(run(make<ActivatePlaylistItem>(i, n, 0u)), badLayer) << number;
    }
    EXPECT_EQ(box->layerCount(), 2);
    // Rotation and horizontal flip are the fields that the refused SetRotate and SetFlip calls
    // would have changed had they fallen back to the first layer.
    EXPECT_EQ(box->layers().front()->layerTransform().rotation, transform.rotation);
    EXPECT_EQ(box->layers().front()->layerTransform().flipHorizontal, transform.flipHorizontal);
}

TEST(LayerCommandsEdit, PixelsBecomeFractionsOfTheOutputAndTheLayerMovesInTheFrame)
{
    int index = 0;
    IBox* const box = freshLiveBox(index, Qt::red);
    // The new layer goes to the end of the list, so it has number 1 and is drawn over the red one,
    // which stays visible wherever blue does not cover it.
    LayerPtr const top = box->createLayer();
    ASSERT_TRUE(top);
    showColor(top, Qt::blue);
    QSize const size = outputSize();
    int const w = size.width();
    int const h = size.height();

    // The top right quarter, in pixels of the output frame.
    ASSERT_EQ(run(make<EditLayer>(widen(index), 1u, QRect(w / 2, 0, w / 2, h / 2), EditLayer::Keep)), QString());
    // At 1920 by 1080 the rectangle is 960, 0, 960, 540; divided by the frame size that gives 0.5,
    // 0, 0.5, 0.5.
    EXPECT_TRUE(sameGeometry(top->geometry(), QRectF(0.5, 0, 0.5, 0.5)))
        << top->geometry().x() << " " << top->geometry().y() << " " << top->geometry().width();
    // One probe in the middle of each quarter, so a layer that is too large or in the wrong corner
    // fails as surely as a missing one.
    std::vector<Probe> const moved{
        {0.75, 0.25, Qt::blue}, {0.25, 0.75, Qt::red}, {0.25, 0.25, Qt::red}, {0.75, 0.75, Qt::red}};
    QImage const frame = frameShowing(moved);
    test_support::keepPicture(frame, QStringLiteral("edit_layer_top_right_quarter"));
    expectShows(frame, moved, "the blue layer in the top right quarter");

    // A rectangle of width 0 passes; the left and top edges are the frame's pixels divided by its size.
    ASSERT_EQ(run(make<EditLayer>(widen(index), 1u, QRect(QPoint(w / 4, h / 3), QSize(0, h / 3)), EditLayer::Keep)),
              QString());
    // The expected values repeat the whole-number division before dividing by the size. With a
    // width of 1366, w / 4 is 341 and the edge is 341 / 1366, about 0.2496, not exactly 0.25.
    EXPECT_TRUE(sameGeometry(top->geometry(), QRectF(double(w / 4) / w, double(h / 3) / h, 0, double(h / 3) / h)));
}

TEST(LayerCommandsEdit, BadRectanglesAndSplitLayoutsChangeNothing)
{
    int index = 0;
    IBox* const box = freshLiveBox(index);
    box->createLayer();
    LayerPtr const layer = box->layers().front();
    QRectF const before = layer->geometry();
    QString const badValue = QStringLiteral("bad value");
    struct Case
    {
        QRect rect;
        char const* what;
    };
    // Each case has one value just below zero and the rest valid, so a refusal can only come from
    // that value. The negative sizes use the point and size constructor, which takes width and
    // height directly.
    for (auto const& c : {Case{QRect(-1, 0, 10, 10), "left -1"}, Case{QRect(0, -1, 10, 10), "top -1"},
                          Case{QRect(QPoint(10, 10), QSize(-1, 10)), "width -1"},
                          Case{QRect(QPoint(10, 10), QSize(10, -1)), "height -1"}}) {
        // Front is asked for on layer 0 so that a half-applied command would show: the layer would
        // move to the end of the list and fail the order check below.
        EXPECT_EQ(run(make<EditLayer>(widen(index), 0u, c.rect, EditLayer::Front)), badValue) << c.what;
        // Also for a number that would otherwise make a layer.
        EXPECT_EQ(run(make<EditLayer>(widen(index), widen(-1), c.rect, EditLayer::Keep)), badValue) << c.what;
    }
    EXPECT_EQ(box->layerCount(), 2);
    EXPECT_EQ(box->layers().front(), layer) << "the order is kept";
    EXPECT_EQ(layer->geometry(), before);

    // Split layouts and the global box have no free layers to place or delete.
    QString const badType = QStringLiteral("bad box type");
    for (pip::Type const mode : {pip::VerticallySplitted, pip::HorizontallySplitted, pip::CrossSplitted}) {
        ASSERT_TRUE(box->setPipMode(mode)) << mode;
        // Read after the mode is set, because a change of layout may itself change the layers;
        // only what the refused commands do is to be measured.
        int const count = box->layerCount();
        auto const order = box->layers();
        EXPECT_EQ(run(make<EditLayer>(widen(index), 0u, QRect(0, 0, 10, 10), EditLayer::Back)), badType) << mode;
        // In a free layout the count as a number would add a layer. Here the box type has to stop
        // it, and the unchanged count proves that it did.
        EXPECT_EQ(run(make<EditLayer>(widen(index), widen(count), QRect(0, 0, 10, 10), EditLayer::Keep)), badType)
            << mode;
        EXPECT_EQ(run(make<DeleteLayer>(widen(index), 0u)), badType) << mode;
        EXPECT_EQ(box->layerCount(), count) << mode;
        EXPECT_EQ(box->layers(), order) << mode;
    }
    // Back to free layout, so that the refusals below can come only from the global box and not
    // from a split live box.
    box->setPipMode(pip::FreePip);
    IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    int const globalLayers = global->layerCount();
    EXPECT_EQ(run(make<EditLayer>(widen(-1), 0u, QRect(0, 0, 10, 10), EditLayer::Keep)), badType);
    EXPECT_EQ(run(make<DeleteLayer>(widen(-1), 0u)), badType);
    EXPECT_EQ(global->layerCount(), globalLayers);
}

TEST(LayerCommandsEdit, FrontAndBackRestackTheLayersAndShowInTheOverlap)
{
    int index = 0;
    IBox* const box = freshLiveBox(index, Qt::black);
    LayerPtr const bottom = box->layers().front();
    LayerPtr const red = box->createLayer();
    LayerPtr const green = box->createLayer();
    showColor(red, Qt::red);
    showColor(green, Qt::green);
    QSize const size = outputSize();
    int const w = size.width();
    int const h = size.height();
    // Red on the left two thirds, green on the right two thirds: they overlap in the middle third.
    ASSERT_EQ(run(make<EditLayer>(widen(index), 1u, QRect(0, 0, 2 * w / 3, h), EditLayer::Keep)), QString());
    ASSERT_EQ(run(make<EditLayer>(widen(index), 2u, QRect(w / 3, 0, w - w / 3, h), EditLayer::Keep)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{bottom, red, green}));
    // The probe at 0.5 lies in the overlap and tells which layer is on top; those at 0.1 and 0.9
    // lie where only one of the two reaches and show that both are still drawn.
    std::vector<Probe> greenOnTop{{0.5, 0.5, Qt::green}, {0.1, 0.5, Qt::red}, {0.9, 0.5, Qt::green}};
    QImage frame = frameShowing(greenOnTop);
    test_support::keepPicture(frame, QStringLiteral("edit_layer_green_on_top"));
    expectShows(frame, greenOnTop, "green, the last layer, drawn over red");

    // Front on the red layer (number 1) makes it the last.
    ASSERT_EQ(run(make<EditLayer>(widen(index), 1u, QRect(0, 0, 2 * w / 3, h), EditLayer::Front)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{bottom, green, red}));
    std::vector<Probe> redOnTop{{0.5, 0.5, Qt::red}, {0.1, 0.5, Qt::red}, {0.9, 0.5, Qt::green}};
    frame = frameShowing(redOnTop);
    test_support::keepPicture(frame, QStringLiteral("edit_layer_red_in_front"));
    expectShows(frame, redOnTop, "red brought to the front");

    // Back on red (now number 2) puts it beneath everything, under the black bottom layer that fills the frame.
    ASSERT_EQ(run(make<EditLayer>(widen(index), 2u, QRect(0, 0, 2 * w / 3, h), EditLayer::Back)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{red, bottom, green}));
    std::vector<Probe> redBehind{{0.1, 0.5, Qt::black}, {0.5, 0.5, Qt::green}};
    frame = frameShowing(redBehind);
    test_support::keepPicture(frame, QStringLiteral("edit_layer_red_sent_back"));
    expectShows(frame, redBehind, "red sent behind the black layer");

    // Keep leaves the order and still has the box announce its layers.
    QSignalSpy changed(box, &IBox::layersChanged);
    ASSERT_EQ(run(make<EditLayer>(widen(index), 1u, QRect(0, 0, w, h), EditLayer::Keep)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{red, bottom, green}));
    EXPECT_GE(changed.count(), 1);
}

TEST(LayerCommandsEdit, NumbersPastTheLayersMakeANewLayerOnTopAndALockedLayerStays)
{
    int index = 0;
    IBox* const box = freshLiveBox(index);
    QSize const size = outputSize();
    int const w = size.width();
    int const h = size.height();
    struct Case
    {
        std::int32_t number;
        EditLayer::LayerOrder order;
    };
    // The count itself and -1 both make a layer; Keep leaves it on top, where the box put it.
    for (auto const& c : {Case{1, EditLayer::Keep}, Case{-1, EditLayer::Keep}, Case{7, EditLayer::Back}}) {
        int const count = box->layerCount();
        auto const before = box->layers();
        ASSERT_EQ(run(make<EditLayer>(widen(index), widen(c.number), QRect(0, 0, w / 2, h / 2), c.order)), QString())
            << c.number;
        ASSERT_EQ(box->layerCount(), count + 1) << c.number;
        auto const after = box->layers();
        // Keep leaves the new layer last in the list and Back moves it to the start, so it is
        // looked for at the matching end.
        LayerPtr const made = c.order == EditLayer::Back ? after.front() : after.back();
        EXPECT_FALSE(before.contains(made)) << c.number;
        EXPECT_TRUE(sameGeometry(made->geometry(), QRectF(0, 0, 0.5, 0.5))) << c.number;
    }

    // A locked layer keeps its geometry while the order is still applied.
    LayerPtr const locked = box->layers().front();
    QRectF const geometry = locked->geometry();
    locked->setLock(true);
    ASSERT_EQ(run(make<EditLayer>(widen(index), 0u, QRect(10, 10, 20, 20), EditLayer::Front)), QString());
    EXPECT_EQ(locked->geometry(), geometry);
    EXPECT_EQ(box->layers().back(), locked);
    locked->setLock(false);
}

TEST(LayerCommandsTransform, FlipAndRotateMirrorAndTurnThePicture)
{
    test_support::TempFolder folder;
    int index = 0;
    IBox* const box = freshLiveBox(index);
    LayerPtr const layer = box->layers().front();
    layer->player()->playlist()->clear();
    layer->player()->playlist()->pushSource(
        QSharedPointer<core::video::source::info::ImageInfo>::create(quartersPicture(folder)));
    layer->player()->play();

    // The square picture is fitted into the wide frame, centred: its quarters are sampled at a quarter of the
    // frame's height from the centre.
    QSize const size = outputSize();
    // The picture is as wide as the frame is high, so the centre of a quarter lies a quarter of
    // the height from the middle. At 1920 by 1080 that is 270 / 1920, about 0.141, and the probes
    // sit at x 0.359 and 0.641.
    double const dx = 0.25 * size.height() / size.width();
    auto quarters = [&](QColor tl, QColor tr, QColor bl, QColor br) {
        return std::vector<Probe>{
            {0.5 - dx, 0.25, tl}, {0.5 + dx, 0.25, tr}, {0.5 - dx, 0.75, bl}, {0.5 + dx, 0.75, br}};
    };
    QColor const r = Qt::red, g = Qt::green, b = Qt::blue, y = Qt::yellow;
    auto expectPicture = [&](std::vector<Probe> const& probes, QString const& name) {
        QImage const frame = frameShowing(probes);
        test_support::keepPicture(frame, name);
        // The Latin-1 temporary lives until the end of this statement, so the pointer stays valid
        // for the whole call.
        expectShows(frame, probes, name.toLatin1().constData());
    };
    expectPicture(quarters(r, g, b, y), QStringLiteral("transform_upright"));

    std::uint64_t const i = widen(index);
    struct Step
    {
        QSharedPointer<BaseCommand> command;
        std::vector<Probe> shows;
        char const* name;
    };
    // The steps build on one another: each starts from the transform the previous one left. The
    // pairs that cancel out bring the picture back upright, so the next step can be worked out
    // from red, green, blue, yellow again.
    Step const steps[] = {
        {make<SetFlip>(i, 0u, SetFlip::Horizontally), quarters(g, r, y, b), "flip_horizontally"},
        {make<SetFlip>(i, 0u, SetFlip::Horizontally), quarters(r, g, b, y), "flip_horizontally_twice"},
        {make<SetFlip>(i, 0u, SetFlip::Vertically), quarters(b, y, r, g), "flip_vertically"},
        {make<SetFlip>(i, 0u, SetFlip::Vertically), quarters(r, g, b, y), "flip_vertically_twice"},
        // A clockwise quarter turn brings the left column to the top.
        {make<SetRotate>(i, 0u, SetRotate::Right), quarters(b, r, y, g), "rotate_right"},
        {make<SetRotate>(i, 0u, SetRotate::Left), quarters(r, g, b, y), "rotate_right_then_left"},
        {make<SetRotate>(i, 0u, SetRotate::Left), quarters(g, y, r, b), "rotate_left"},
    };
    for (auto const& step : steps) {
        // A command that fails ends the test here, because the pictures expected of all later
        // steps depend on it.
        ASSERT_EQ(run(step.command), QString()) << step.name;
        expectPicture(step.shows, QString::fromLatin1(step.name));
    }
}

TEST(LayerCommandsTransform, QuarterTurnsWrapAndOtherFieldsAreKept)
{
    int index = 0;
    IBox* const box = freshLiveBox(index);
    LayerPtr const layer = box->layers().front();
    // None of these values is a neutral one, so a command that rebuilt the transform instead of
    // changing one field would lose them visibly. They are exact in binary, which lets the checks
    // below compare with plain equality.
    core::video::LayerTransform start;
    start.scale = 2.5f;
    start.position = QPointF(0.25, 0.75);
    start.scaleBehavior = core::video::ScaleBehavior::Fill;
    layer->setLayerTransform(start);
    std::uint64_t const i = widen(index);

    // A left turn from no rotation wraps to 270 degrees. The four right turns then pass 0, 90 and
    // 180 and end at 270 again, crossing the wrap in the other direction.
    ASSERT_EQ(run(make<SetRotate>(i, 0u, SetRotate::Left)), QString());
    EXPECT_EQ(layer->layerTransform().rotation, core::video::Rotation::Rotate270);
    for (int turn = 0; turn < 4; ++turn)
        ASSERT_EQ(run(make<SetRotate>(i, 0u, SetRotate::Right)), QString());
    EXPECT_EQ(layer->layerTransform().rotation, core::video::Rotation::Rotate270) << "four right turns restore it";
    ASSERT_EQ(run(make<SetFlip>(i, 0u, SetFlip::Vertically)), QString());
    auto const t = layer->layerTransform();
    EXPECT_TRUE(t.flipVertical);
    EXPECT_FALSE(t.flipHorizontal);
    EXPECT_EQ(t.scale, 2.5f);
    EXPECT_EQ(t.position, QPointF(0.25, 0.75));
    EXPECT_EQ(t.scaleBehavior, core::video::ScaleBehavior::Fill);

    // The global box's layers are reached with index -1.
    IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    if (global->layerCount() == 0)
        ASSERT_TRUE(global->createLayer());
    LayerPtr const globalLayer = global->layers().front();
    // freshLiveBox does not reset the global box, so its flip may start either way. The test
    // compares with the value found here, and the second flip at the end puts it back.
    bool const flipped = globalLayer->layerTransform().flipHorizontal;
    ASSERT_EQ(run(make<SetFlip>(widen(-1), 0u, SetFlip::Horizontally)), QString());
    EXPECT_NE(globalLayer->layerTransform().flipHorizontal, flipped);
    ASSERT_EQ(run(make<SetFlip>(widen(-1), 0u, SetFlip::Horizontally)), QString());
}

TEST(LayerCommandsDelete, ALayerGoesButTheLastOneTheBoxNeedsStays)
{
    int index = 0;
    IBox* const box = freshLiveBox(index);
    LayerPtr const first = box->layers().front();
    LayerPtr const second = box->createLayer();
    LayerPtr const third = box->createLayer();
    ASSERT_EQ(run(make<DeleteLayer>(widen(index), 1u)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{first, third}));
    // Number 1 again, because the third layer moved up into the place of the deleted second one.
    ASSERT_EQ(run(make<DeleteLayer>(widen(index), 1u)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{first}));
    // The box keeps the one layer its layout needs; the client is told success all the same.
    ASSERT_EQ(run(make<DeleteLayer>(widen(index), 0u)), QString());
    EXPECT_EQ(box->layers(), (QList<LayerPtr>{first}));
}

TEST(LayerCommandsPlaylist, ItemsAreActivatedByTheirIdentifierNotTheirPosition)
{
    int index = 0;
    IBox* const box = freshLiveBox(index);
    LayerPtr const layer = box->layers().front();
    auto* const player = layer->player();
    auto const playlist = player->playlist();
    playlist->clear();
    for (QColor const color : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        ASSERT_TRUE(playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(color)));
    // Identifiers are handed back in playlist order, so front is red and back is blue at this
    // point.
    std::vector<int> ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 3u);
    // The first item goes: the other two keep their identifiers.
    playlist->deleteItem(ids.front());
    // Read again because the list above is a copy and still holds the deleted item's identifier.
    ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 2u);
    std::uint64_t const i = widen(index);

    ASSERT_EQ(run(make<ActivatePlaylistItem>(i, 0u, widen(ids.back()))), QString());
    QImage frame = frameShowing({{0.5, 0.5, Qt::blue}});
    test_support::keepPicture(frame, QStringLiteral("activate_playlist_item_blue"));
    expectShows(frame, {{0.5, 0.5, Qt::blue}}, "the last item, blue, plays");
    EXPECT_EQ(player->activatedItem(), ids.back());

    // Identifier 0 named the deleted first item: nothing changes and the answer is success.
    ASSERT_EQ(run(make<ActivatePlaylistItem>(i, 0u, 0u)), QString());
    ASSERT_EQ(run(make<ActivatePlaylistItem>(i, 0u, widen(12345))), QString());
    // As a position, 0 would have meant green, now the first item. Blue staying active shows that
    // the number is matched against identifiers and that unknown ones are ignored.
    EXPECT_EQ(player->activatedItem(), ids.back());

    ASSERT_EQ(run(make<ActivatePlaylistItem>(i, 0u, widen(ids.front()))), QString());
    frame = frameShowing({{0.5, 0.5, Qt::green}});
    test_support::keepPicture(frame, QStringLiteral("activate_playlist_item_green"));
    expectShows(frame, {{0.5, 0.5, Qt::green}}, "the first remaining item, green, plays");
    EXPECT_EQ(player->activatedItem(), ids.front());
}
