// The painter a factory makes for each animation type, and how its painters are released.

#include "libcore/video/titles/painter_factory.h"

#include "libcore/video/titles/animation_custom_painter.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/i_painter.h"
#include "libcore/video/titles/key_frame_painters.h"
#include "libcore/video/titles/null_painter.h"

#include "tests/libcore/video/titles/painters/painters_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <typeindex>
#include <typeinfo>

// Checks a painter factory from request to release. Each test builds a title with the shared
// fixture, asks the factory for a painter and then looks at its concrete class, its reported type
// and id, or the pixels it draws. Dropping the last shared pointer only schedules a painter's
// deletion, so the tests end by sending the pending deferred deletes themselves, as no event loop
// runs here to do it.
VZ_USE_TEST_MAIN(gui_application);

namespace painter_factory_test {

using namespace core::video::lower_third;

TEST(PainterFactory, EveryAnimationTypeGetsItsOwnPainterThatReportsTheType)
{
    painters_fixture::registerFonts();
    // Holds a type_index because a type_info can't be copied into a row, while a type_index can be
    // copied and compared.
    struct Row
    {
        AnimationType type;
        std::type_index painterClass;
    };
    Row const rows[] = {
        {AnimationType::None, typeid(AnimationNonePainter)},
        {AnimationType::Crossfade, typeid(AnimationCrossfadePainter)},
        {AnimationType::Custom, typeid(AnimationCustomPainter)},
        {AnimationType::FadeInLeft, typeid(AnimationFadeInLeftPainter)},
        {AnimationType::FadeInRight, typeid(AnimationFadeInRightPainter)},
        {AnimationType::FadeInDown, typeid(AnimationFadeInDownPainter)},
        {AnimationType::FadeInUp, typeid(AnimationFadeInUpPainter)},
        {AnimationType::BackInDown, typeid(AnimationBackInDownPainter)},
        {AnimationType::FadeInTopLeft, typeid(AnimationFadeInTopLeftPainter)},
        {AnimationType::BounceIn, typeid(AnimationBounceInPainter)},
        {AnimationType::BounceDown, typeid(AnimationBounceDownPainter)},
        {AnimationType::BounceLeft, typeid(AnimationBounceLeftPainter)},
        {AnimationType::BounceRight, typeid(AnimationBounceRightPainter)},
        {AnimationType::BounceUp, typeid(AnimationBounceUpPainter)},
        {AnimationType::FlipInX, typeid(AnimationFlipInXPainter)},
        {AnimationType::FlipInY, typeid(AnimationFlipInYPainter)},
    };
    // Ties the table to the enum: there are 16 rows, so a type that raises the count to 17 fails
    // here until it gets a row.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(animationTypeCount));
    auto const factory = std::make_shared<PainterFactory>();
    for (Row const& row : rows) {
        int const type = static_cast<int>(row.type);
        SCOPED_TRACE(type);
        MetaInfo const info = painters_fixture::title(3, row.type);
        std::shared_ptr<IPainter> const painter = factory->createPainter(info, {}, false);
        ASSERT_TRUE(painter);
        // typeid needs the object, not the pointer: on a reference to a polymorphic class it
        // yields the class that was really made, where typeid(painter) would only name the
        // shared_ptr.
        IPainter& object = *painter;
        EXPECT_EQ(std::type_index(typeid(object)), row.painterClass);
        EXPECT_EQ(painter->getType(), type);
        EXPECT_EQ(painter->getLowerThirdId(), 3);
    }
    // Each painter was released at the end of its pass, which left a deferred delete in the queue;
    // the null receiver means the deletes of all objects are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PainterFactory, AnUnknownStoredTypeGetsThePlainPainterAndALogLine)
{
    auto const factory = std::make_shared<PainterFactory>();
    // One value far above the range, one equal to the count of types, and one below zero. 16 is
    // also what the null painter reports as its type, yet as a stored type it must still give the
    // plain painter.
    for (int type : {99, 16, -1}) {
        SCOPED_TRACE(type);
        MetaInfo const info = painters_fixture::title(6, static_cast<AnimationType>(type));
        std::shared_ptr<IPainter> painter;
        // The painter is declared outside the lambda so that it outlives the capture, which covers
        // its creation alone and not the drawing below.
        auto const records = test_support::recordsLoggedBy([&] { painter = factory->createPainter(info, {}, false); });
        ASSERT_TRUE(painter);
        IPainter& object = *painter;
        EXPECT_EQ(std::type_index(typeid(object)), std::type_index(typeid(AnimationNonePainter)));
        EXPECT_EQ(painter->getType(), 0);
        EXPECT_EQ(painter->getLowerThirdId(), 6);
        // Stops the test unless there is exactly one record, since the checks below index the
        // first one.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].module, "titles");
        EXPECT_NE(records[0].text.find("Unknown animation type " + std::to_string(type)), std::string::npos)
            << records[0].text;
        // It draws, and its exit ends, so the title can leave the air again.
        QImage frame = painters_fixture::emptyFrame();
        painter->drawLowerThird(&frame);
        EXPECT_TRUE(painters_fixture::looksLike(frame, painters_fixture::backgroundPoint, Qt::red));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PainterFactory, PaintersAreMadeInTheAskedDirection)
{
    // An SVG red on its left half and blue on its right: right-to-left mirrors it (the texts move to the left,
    // so the point looked at is above them).
    MetaInfo info = painters_fixture::title(2, AnimationType::Custom);
    info.generalSvgFile.data = QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\" viewBox=\"0 0 400 100\">"
        "<rect width=\"200\" height=\"100\" fill=\"#ff0000\"/><rect x=\"200\" width=\"200\" height=\"100\" "
        "fill=\"#0000ff\"/></svg>");
    auto const factory = std::make_shared<PainterFactory>();
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        auto const painter = factory->createPainter(info, {}, rtl);
        QImage frame = painters_fixture::emptyFrame();
        painter->drawLowerThird(&frame);
        // The background spans x 40 to 240, so x 60 is 20 of 200 across, or 40 of 400 in the SVG:
        // red. Mirrored, it shows the SVG at 360: blue. y 132 is just below the background's top
        // edge at 130.
        EXPECT_TRUE(painters_fixture::looksLike(frame, QPoint(60, 132), rtl ? Qt::blue : Qt::red))
            << frame.pixelColor(QPoint(60, 132)).name(QColor::HexArgb).toStdString();
        test_support::keepPicture(frame, rtl ? QStringLiteral("factory-right-to-left")
                                             : QStringLiteral("factory-left-to-right"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PainterFactory, ReleasedPaintersGoThroughTheirEventLoop)
{
    auto const factory = std::make_shared<PainterFactory>();
    for (bool null : {false, true}) {
        SCOPED_TRACE(null);
        std::shared_ptr<IPainter> painter =
            null ? factory->createNullPainter()
                 : factory->createPainter(painters_fixture::title(1, AnimationType::FadeInLeft), {}, false);
        bool destroyed = false;
        // The lambda writes to a local of this pass, so the painter has to be destroyed before the
        // pass ends; the deferred deletes sent below see to that.
        QObject::connect(painter.get(), &QObject::destroyed, [&] { destroyed = true; });
        if (null) {
            // The null painter stands apart from real ones by a type equal to the count of
            // animation types and an id of -1.
            EXPECT_EQ(painter->getType(), 16);
            EXPECT_EQ(painter->getLowerThirdId(), -1);
        }
        // This was the only reference, so the pointer's deleter runs now; the flag must stay false
        // until the event is sent.
        painter.reset();
        EXPECT_FALSE(destroyed) << "deleted at once instead of through deletePainter()";
        // Naming the event type makes Qt carry out the deferred delete here, though no event loop
        // is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(destroyed);
    }
}

} // namespace painter_factory_test
