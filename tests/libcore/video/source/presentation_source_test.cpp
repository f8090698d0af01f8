/*
 * Follows a presentation source from its creation through the conversion of its file to the slide
 * or the error it shows, with a scripted converter doing the office program's work. The fixture's
 * engine owns an explorer, from which sources of one path get the same control. Conversion runs in
 * the background, so the tests wait on the state or on what is drawn. A source size still at (-1,
 * -1) after a draw means that no slide was drawn, and the overlay for the user is checked apart
 * from the picture.
 */
#include "libcore/video/source/presentation_source.h"

#include "libcore/video/helpers/painter.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/info/presentation_info.h"
#include "tests/libcore/video/presentation/presentation_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"

#include <QPainter>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

using core::video::presentation::PresentationControl;
using core::video::presentation::PresentationExplorer;
using core::video::source::Presentation;
using core::video::source::Source;
using core::video::source::info::PresentationInfo;

namespace {

// An engine with a presentation explorer of its own, as the video core has.
class ExplorerCore : public test_support::NeutralCore
{
public:
    PresentationExplorer* presentationExplorer() override { return &explorer; }

    // Sources reach the explorer through the engine, so the engine has to outlive them.
    PresentationExplorer explorer{this};
};

struct Drawn
{
    QImage image;
    QSizeF sourceSize;
};

Drawn drawOnce(Source& source)
{
    // The size starts at a value no slide has, so a draw that leaves it alone can be told from one
    // that reports a size.
    Drawn drawn{QImage(QSize(32, 18), QImage::Format_ARGB32_Premultiplied), QSizeF(-1, -1)};
    drawn.image.fill(Qt::black);
    core::video::helpers::Painter painter(&drawn.image);
    QRect painted;
    source.draw(&painter, QRectF(0, 0, 32, 18), &drawn.sourceSize, &painted);
    return drawn;
}

// True when the overlay painted anything.
bool drawsForUser(Source& source)
{
    QImage overlay(QSize(300, 60), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter painter(&overlay);
        source.drawForUser(&painter, QRectF(0, 0, 300, 60));
    }
    // The overlay starts fully transparent, so a single pixel with some alpha proves that
    // something was painted.
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            if (qAlpha(overlay.pixel(x, y)) != 0)
                return true;
    return false;
}

class PresentationSourceTest : public presentation_test::FakeOfficeTest
{
protected:
    // Without an engine the source gets the fixture's one, which has an explorer; passing another
    // lets a test do without.
    std::unique_ptr<Presentation> source(QString const& path, core::video::ICore* engine = nullptr)
    {
        return std::make_unique<Presentation>(engine ? engine : &core, QSharedPointer<PresentationInfo>::create(path),
                                              3);
    }

    // The sources are locals of the test bodies, so they are gone before this member is destroyed.
    ExplorerCore core;
};

} // namespace

// Two layers on one file share one control and one conversion; each source gives its use back when it goes.
TEST_F(PresentationSourceTest, SourcesOfOneFileShareOneConversion)
{
    useConverter(convertsTo(2, "0.5"));
    QString const path = presentation(QStringLiteral("deck.odp"));
    auto first = source(path);
    EXPECT_EQ(first->state(), Source::Loading);
    // Made while the first is still loading, so it has to join the conversion under way.
    auto second = source(path);
    EXPECT_EQ(second->state(), Source::Loading);
    ASSERT_NE(first->control(), nullptr);
    EXPECT_EQ(first->control(), second->control());
    ASSERT_TRUE(presentation_test::waitFor([&] { return second->state() == Source::Ready; }));
    // The whole log is compared: a second conversion would add another start and end.
    EXPECT_EQ(runs(), QStringList({QStringLiteral("start deck.odp"), QStringLiteral("end deck.odp")}));

    first.reset();
    // The second source still uses the control, so the explorer must keep it; only the last
    // release removes it.
    EXPECT_NE(core.explorer.presentation(path), nullptr);
    second.reset();
    EXPECT_EQ(core.explorer.presentation(path), nullptr);
}

TEST_F(PresentationSourceTest, DrawsNoiseUntilTheSlideIsLoadedThenTheSlide)
{
    useConverter(convertsTo(2, "0.3"));
    auto const shown = source(presentation(QStringLiteral("deck.odp")));
    Drawn const early = drawOnce(*shown);
    EXPECT_EQ(early.sourceSize, QSizeF(-1, -1));
    // Draws anew on each pass and so waits for the picture itself; the state is checked only
    // afterwards.
    ASSERT_TRUE(presentation_test::waitFor([&] { return drawOnce(*shown).sourceSize == QSizeF(1529, 1080); }));
    // A white page with the fixture's marks: mostly light at the centre column.
    Drawn const slide = drawOnce(*shown);
    // drawOnce fills the image with black first, so a pixel the slide did not cover would give 0
    // here.
    EXPECT_GT(qGray(slide.image.pixel(20, 12)), 128);
    EXPECT_EQ(shown->state(), Source::Ready);
    EXPECT_FALSE(drawsForUser(*shown));
    EXPECT_TRUE(shown->errorMessage().isEmpty());
}

// A failed conversion fails the source and shows why, in words that name no other office program.
TEST_F(PresentationSourceTest, FailedConversionShowsItsError)
{
    struct Case
    {
        char const* what;
        QString body;
        QString message;
    };
    // In the second script the shell kills itself with a signal, so the converter ends by a crash
    // rather than by an exit code, and the message differs.
    Case const cases[] = {
        {"the office cannot open it", QStringLiteral("exit 1"), QStringLiteral("Unable to open the presentation")},
        {"the office crashes", QStringLiteral("kill -SEGV $$"), QStringLiteral("An unknown error occurred")},
    };
    int round = 0;
    for (Case const& each : cases) {
        SCOPED_TRACE(each.what);
        useConverter(each.body);
        // Each round takes a new name, deck1.odp and then deck2.odp, because the explorer finds
        // presentations by path and lives for the whole test.
        auto const failing = source(presentation(QStringLiteral("deck%1.odp").arg(++round)));
        ASSERT_TRUE(presentation_test::waitFor([&] { return failing->state() == Source::Failed; }));
        EXPECT_EQ(failing->errorMessage(), each.message);
        EXPECT_TRUE(drawsForUser(*failing));
        // The error goes to the overlay only; the picture reports no slide size.
        EXPECT_EQ(drawOnce(*failing).sourceSize, QSizeF(-1, -1));
    }

    // The path names a program that does not exist, so the process cannot even start, a third
    // failure with a message of its own.
    qputenv(platform::presentation::kConverterProgramVariable,
            QFile::encodeName(folder.filePath(QStringLiteral("no-such-office"))));
    auto const missing = source(presentation(QStringLiteral("deck-missing.odp")));
    ASSERT_TRUE(presentation_test::waitFor([&] { return missing->state() == Source::Failed; }));
    EXPECT_EQ(missing->errorMessage(), QStringLiteral("Unable to start LibreOffice"));
}

// An engine without an explorer gets a failed source that draws noise and says nothing.
TEST_F(PresentationSourceTest, WithoutAnExplorerTheSourceFailsQuietly)
{
    test_support::NeutralCore bare;
    auto const alone = source(presentation(QStringLiteral("deck.odp")), &bare);
    EXPECT_EQ(alone->control(), nullptr);
    EXPECT_EQ(alone->state(), Source::Failed);
    // Unlike a failed conversion, this failure has no text for the user.
    EXPECT_FALSE(drawsForUser(*alone));
    EXPECT_EQ(drawOnce(*alone).sourceSize, QSizeF(-1, -1));
}

TEST_F(PresentationSourceTest, FactoryMakesThePresentationKind)
{
    useConverter(convertsTo(1));
    QString const path = presentation(QStringLiteral("deck.odp"));
    QSharedPointer<Source> const made =
        core::video::source::create(&core, QSharedPointer<PresentationInfo>::create(path), 5);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type(), core::video::source::info::Type::Presentation);
    // type() alone could merely repeat the descriptor's kind, so the class of the object is
    // checked too.
    EXPECT_NE(qobject_cast<Presentation*>(made.data()), nullptr);
    // The explorer knows a path only while a source uses it, so this shows that the factory passed
    // the engine on.
    EXPECT_NE(core.explorer.presentation(path), nullptr);
}
