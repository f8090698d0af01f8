#include "tests/support/test_main.h"
#include "tests/ui/im/call_peer/call_peer_fixture.h"

#include <QElapsedTimer>
#include <QJsonDocument>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class ProgramToPeer : public CallPeerFixture
{
protected:
    // A colour layer over the program that shows at once: the playlist's crossfade, one second by default, would
    // hide the call's share of the time in the layer's own.
    static core::facade::SourceChoice colourChoice(QColor const& color)
    {
        core::facade::SourceChoice choice;
        choice.kind = core::video::source::info::Type::Blank;
        choice.color = color;
        return choice;
    }

    // Its ID, or 0 with a failure added.
    int showProgramColorAtOnce(QColor const& color)
    {
        core::facade::Layers& layers = facades().layers();
        int const layer = layers.addLayer(facades().scenes().liveID());
        bool const made = layer > 0 && layers.setTransitionDuration(layer, std::chrono::milliseconds(0)) &&
                          layers.placeSources(layer, {colourChoice(color)}) &&
                          layers.setGeometry(layer, QRectF(0, 0, 1, 1));
        EXPECT_TRUE(made) << "no colour layer";
        return made ? layer : 0;
    }
};

// B's frames are the program: a full-frame colour layer turned from red to blue while the call runs reaches B
// within a second.
TEST_F(ProgramToPeer, AColourChangeReachesBWithinASecond)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    int const layer = showProgramColorAtOnce(QColor(255, 0, 0));
    ASSERT_GT(layer, 0);
    ASSERT_NO_FATAL_FAILURE(connectBsCall());
    ASSERT_TRUE(spinOnLines([](QJsonObject const& line) { return receivedColour(line, QColor(255, 0, 0)); }))
        << "B never received the red program";

    drain();
    QElapsedTimer sinceChange;
    sinceChange.start();
    ASSERT_TRUE(facades().layers().placeSources(layer, {colourChoice(QColor(0, 0, 255))}));
    QJsonArray last;
    ASSERT_TRUE(spinOnLines(
        [&](QJsonObject const& line) {
            if (line.contains(QStringLiteral("video")))
                last = line.value(QStringLiteral("video")).toObject().value(QStringLiteral("colour")).toArray();
            return receivedColour(line, QColor(0, 0, 255));
        },
        10000))
        << "B never received the blue program; the last picture's mean: "
        << QJsonDocument(last).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_LT(sinceChange.elapsed(), 1000) << "blue reached B " << sinceChange.elapsed() << " ms after the change";
}

} // namespace
} // namespace im_test
