/*
 * Runs the scanner against the fake camera and checks when its Probes go out, which answers lead
 * to a SOAP conversation, and what a second scan does to an earlier one. Every test calls
 * runInPrivateNetwork before it makes a camera and leaves when that returns true. The camera is
 * started before the scan, then the event loop is turned until the camera's log or the deviceFound
 * signal shows the awaited state. Where a test counts events exactly, it mostly keeps the loop
 * turning a little longer, so that a surplus one would be seen.
 */
#include "libcore/media/ip_camera/onvif_scanner.h"

#include "tests/libcore/media/ip_camera/onvif/onvif_camera_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>

VZ_USE_TEST_MAIN(core_application);

using core::media::ip_camera::DeviceDescription;
using core::media::ip_camera::IONVIFScanner;
using onvif_camera_peer::OnvifCameraPeer;

namespace onvif_scanner_test {

// Tests subtract this from the times in the camera's log, so the script has to stamp its events
// from the same clock.
double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void runEventsFor(int ms)
{
    // The condition is never true, so the loop turns for the whole time; sleeping instead would
    // hold up the scanner's own timers and sockets.
    test_support::eventuallyRunningEvents([] { return false; }, ms);
}

// Five transmissions of one Probe take at most 499 + 498 + 3 * 500 ms.
constexpr int allProbesMs = 3500;

TEST(ONVIFScanner, CameraAnsweringEveryProbeIsAskedOnceAndReportedOnce)
{
    if (test_support::runInPrivateNetwork())
        return;
    OnvifCameraPeer camera;
    IONVIFScanner scanner;
    QSignalSpy found(&scanner, &IONVIFScanner::deviceFound);
    scanner.startScan();

    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return camera.events("probe-answered").size() == 5 && found.count() > 0; }, 10000))
        << camera.log();
    // Longer than the largest gap of 500 ms, so a sixth Probe or a second report would arrive
    // before the counts are checked.
    runEventsFor(700);
    EXPECT_EQ(camera.events("probe").size(), 5);
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toUrl(), QUrl(camera.deviceServiceUrl()));
    QMap<QString, QStringList> const expected{{"profile_1", {"rtsp://127.0.0.1:554/stream/profile_1?ask=1"}},
                                              {"profile_2", {"rtsp://127.0.0.1:554/stream/profile_2?ask=2"}},
                                              {"profile_3", {"rtsp://127.0.0.1:554/stream/profile_3?ask=3"}}};
    EXPECT_EQ(found.at(0).at(1).value<DeviceDescription>().profiles, expected);
    // Five answers came in, yet the operations of one conversation are all that was asked.
    EXPECT_EQ(camera.operations(),
              QStringList({"GetCapabilities", "GetProfiles", "GetStreamUri", "GetStreamUri", "GetStreamUri"}));

    // What went over the wire is well-formed XML, Probes and SOAP requests alike.
    QStringList files;
    for (auto const& event : camera.events())
        if (event.contains("file"))
            files.append(event.value("file").toString());
    // Five Probes and five SOAP requests, each captured in a file of its own.
    EXPECT_EQ(files.size(), 10);
    for (QString const& file : files)
        EXPECT_EQ(onvif_camera_peer::xmllintProblems(file), QString()) << file.toStdString();
}

// The parameter says whether the private network has a second address.
class ONVIFScannerProbes : public ::testing::TestWithParam<bool>
{
};

TEST_P(ONVIFScannerProbes, GoOutFiveTimesFromEveryAddressWithDoublingGaps)
{
    bool const twoAddresses = GetParam();
    test_support::PrivateNetworkOptions options;
    options.secondAddress = twoAddresses;
    if (test_support::runInPrivateNetwork(options))
        return;

    // Without answers no conversation starts, which leaves the Probes alone to be timed.
    OnvifCameraPeer camera({"--probe-reply", "none"});
    // Taken before the scanner is made, so the bound on the first Probe covers its construction
    // too.
    double const constructed = monotonicSeconds();
    IONVIFScanner scanner;
    QStringList addresses;
    for (auto const& address : scanner.probeAddresses())
        addresses.append(address.toString());
    EXPECT_EQ(addresses, twoAddresses ? QStringList({"127.0.0.1", "127.0.0.2"}) : QStringList({"127.0.0.1"}));
    scanner.startScan();

    int const expected = twoAddresses ? 10 : 5;
    // Waiting for at least the expected number lets a surplus Probe through to the exact check
    // below, which reports it, instead of running into the timeout.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return camera.events("probe").size() >= expected; },
                                                      allProbesMs + 3000));
    runEventsFor(800);
    auto const probes = camera.events("probe");
    ASSERT_EQ(probes.size(), expected);

    QMap<QString, QList<double>> bySource;
    QMap<QString, int> ports;
    for (auto const& probe : probes) {
        bySource[probe.value("source").toString()].append(probe.value("time").toDouble());
        // Keyed by address and port: five Probes from one socket make one entry, while a new
        // socket for a transmission would normally add another.
        ports[probe.value("source").toString() + ":" + QString::number(probe.value("port").toInt())]++;
    }
    EXPECT_EQ(bySource.keys(), addresses);
    EXPECT_EQ(ports.size(), addresses.size()) << "each address sends from one socket";

    for (auto const& source : bySource.keys()) {
        SCOPED_TRACE(source.toStdString());
        QList<double> const times = bySource.value(source);
        ASSERT_EQ(times.size(), 5);
        // Queued right after the transport was made: 1 to 499 ms after it.
        EXPECT_LT((times.at(0) - constructed) * 1000, 499 + 60);
        // The first gap is twice the base delay, so its range of 100 to 498 ms stands for a delay
        // of 50 to 249 ms. The rest of each bound is room for timers and load.
        double const first = (times.at(1) - times.at(0)) * 1000;
        EXPECT_GE(first, 100 - 15);
        EXPECT_LE(first, 498 + 40);
        // Gaps are due times apart, so a late send shortens the next gap by as much: compare running sums. The
        // room is for a loaded machine; gaps that did not double would miss by hundreds of milliseconds.
        double const delay = first / 2;
        double expectedSum = 0;
        for (int i = 1; i < 5; ++i) {
            // With a first gap of 200 ms the delay is 100, the gaps are 200, 400, 500 and 500, and
            // the sums 200, 600, 1100 and 1600. The sum for i = 1 matches by construction, since
            // the delay was taken from that gap.
            expectedSum += std::min(delay * (1 << i), 500.0);
            double const sum = (times.at(i) - times.at(0)) * 1000;
            EXPECT_NEAR(sum, expectedSum, 50.0 * i + 100) << "transmission " << i + 1;
            // Capped at half a second: a gap that kept doubling would be 1 s or more by now. A send late by as
            // much as the sums allow lengthens its own gap too.
            EXPECT_LE((times.at(i) - times.at(i - 1)) * 1000, 500 + 150) << "gap " << i;
        }
    }
    if (twoAddresses) {
        // Both addresses send each transmission together.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(bySource.first().at(i), bySource.last().at(i), 0.02) << "transmission " << i + 1;
    }
}

TEST(ONVIFScanner, ProbeQueuedLongAfterTheLastTransmissionGoesOutAtOnceAndKeepsItsGaps)
{
    if (test_support::runInPrivateNetwork())
        return;
    OnvifCameraPeer camera({"--probe-reply", "none"});
    IONVIFScanner scanner;
    scanner.startScan();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return camera.events("probe").size() == 5; }, allProbesMs + 3000));
    // Past the longest first delay of 499 ms after the last transmission.
    runEventsFor(700);
    // Taken just before the second scan is queued, so the difference below is the wait the scanner
    // itself added.
    double const queued = monotonicSeconds();
    scanner.startScan();
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return camera.events("probe").size() == 10; }, allProbesMs + 3000));
    auto const probes = camera.events("probe");
    // Index 5 is the first transmission of the second Probe. A fresh random delay of up to 499 ms
    // would usually miss this bound.
    EXPECT_LT((probes.at(5).value("time").toDouble() - queued) * 1000, 60);
    // Starts at 6 because the gap before index 5 lies between the two scans. The shortest regular
    // gap is 100 ms, and 85 leaves 15 for jitter.
    for (int i = 6; i < 10; ++i)
        EXPECT_GE((probes.at(i).value("time").toDouble() - probes.at(i - 1).value("time").toDouble()) * 1000, 85)
            << "gap before transmission " << i - 4 << " of the second Probe";
}

INSTANTIATE_TEST_SUITE_P(Addresses, ONVIFScannerProbes, ::testing::Values(false, true),
                         [](auto const& info) { return info.param ? "two" : "one"; });

struct SteeringCase
{
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    char const* name;
    // Handed to the script as they are: {host} and {port} are not filled in on this side.
    QStringList options;
};

class ONVIFScannerSteering : public ::testing::TestWithParam<SteeringCase>
{
};

// The answering camera is 127.0.0.1; its SOAP server listens on every address, so a request that followed the
// answer anywhere on the machine would be seen.
TEST_P(ONVIFScannerSteering, AnswersNamingAnotherPlaceAreNotFollowed)
{
    test_support::PrivateNetworkOptions options;
    options.secondAddress = true;
    if (test_support::runInPrivateNetwork(options))
        return;
    OnvifCameraPeer camera(QStringList(GetParam().options) << "--soap-bind"
                                                           << "0.0.0.0");
    IONVIFScanner scanner;
    QSignalSpy found(&scanner, &IONVIFScanner::deviceFound);
    scanner.startScan();
    // Five Probes from each of the two addresses, each answered.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return camera.events("probe-answered").size() == 10; },
                                                      allProbesMs + 3000))
        << camera.log();
    // The last answer has only just been sent; this gives a request that followed it time to reach
    // the log.
    runEventsFor(1000);
    EXPECT_EQ(camera.operations(), QStringList());
    EXPECT_EQ(found.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ONVIFScannerSteering,
    ::testing::Values(SteeringCase{"another_host", {"--xaddrs", "http://127.0.0.2:{port}/onvif/device_service"}},
                      SteeringCase{"https", {"--xaddrs", "https://{host}:{port}/onvif/device_service"}},
                      SteeringCase{"ftp", {"--xaddrs", "ftp://{host}:{port}/onvif/device_service"}},
                      SteeringCase{"doctype_entity", {"--probe-reply", "doctype"}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ONVIFScanner, NewScanDropsTheRunningConversationAndAsksAgain)
{
    if (test_support::runInPrivateNetwork())
        return;
    // Only the first SOAP answer is endless, so the second scan's conversation can run to its end.
    OnvifCameraPeer camera({"--soap-mode", "endless", "--hostile-count", "1"});
    IONVIFScanner scanner;
    QSignalSpy found(&scanner, &IONVIFScanner::deviceFound);
    scanner.startScan();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return camera.operations().size() == 1; }, 5000))
        << camera.log();
    // Lets the endless answer get under way, so the new scan interrupts a reply that is being
    // received.
    runEventsFor(200);

    scanner.startScan();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !camera.events("stream-cut").isEmpty(); }, 2000))
        << "the first conversation's answer is still open: " << camera.log();
    // Well below the 4.5 s or more after which a request gives up an endless answer by itself, so
    // the close is the new scan's doing.
    EXPECT_LT(camera.events("stream-cut").front().value("seconds").toDouble(), 2.0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return found.count() > 0; }, 8000)) << camera.log();
    EXPECT_EQ(camera.operations(), QStringList({"GetCapabilities", "GetCapabilities", "GetProfiles", "GetStreamUri",
                                                "GetStreamUri", "GetStreamUri"}));
    // Outlasts the transmissions of the second scan, so an answer to a late Probe that led to
    // another report would be counted.
    runEventsFor(allProbesMs);
    EXPECT_EQ(found.count(), 1);
}

TEST(ONVIFScanner, SearchRestartedFromTheDeviceFoundHandlerFindsTheDeviceAgain)
{
    if (test_support::runInPrivateNetwork())
        return;
    OnvifCameraPeer camera;
    IONVIFScanner scanner;
    int reports = 0;
    // The report comes from inside the conversation that the new search drops.
    QObject::connect(&scanner, &IONVIFScanner::deviceFound, &scanner, [&] {
        // Only the first report starts a new search; restarting on each one would keep the scanner
        // going without end.
        if (++reports == 1)
            scanner.startScan();
    });
    scanner.startScan();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reports == 2; }, allProbesMs * 2 + 3000))
        << camera.log();
    // One for each search: the second report comes from a new conversation, not from the first one
    // reported again.
    EXPECT_EQ(camera.operations().count("GetCapabilities"), 2);
}

} // namespace onvif_scanner_test
