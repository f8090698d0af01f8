#include "libcore/im/contact.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/ip_camera/connector.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/camera_source.h"
#include "libcore/video/source/desktop_sources.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/image_source.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/ip_camera_source.h"
#include "libcore/video/source/movie_source.h"
#include "libcore/video/source/ndi_source.h"
#include "libcore/video/source/none_source.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "libcore/video/source/presentation_source.h"
#include "libcore/video/source/source.h"
#include "libcore/video/source/video_call_source.h"
#include "libcore/video/source/youtube_source.h"

#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

// An image source decodes on the global thread pool; the application waits for that work when it ends.
VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::source::Source;
namespace info = core::video::source::info;
using info::Type;

// A descriptor of any type, for the types no descriptor class exists for and for values outside the enumeration.
class AnyTypeInfo : public info::Info
{
public:
    explicit AnyTypeInfo(Type type) : info::Info(type, QStringLiteral("other")) {}
    bool canChangeDuration() const override { return false; }
};

enum class Made
{
    Blank,
    // Loading in the background from the start, so not ready yet.
    Image,
    // A client of the camera's hub; with cameras switched off the hub reads as connected.
    Camera,
    // Failed at once without an engine, which would have the presentation explorer.
    Presentation,
    // The None kind that the table names for the type: nothing is logged.
    None,
    // A descriptor of another class than its kind's: None, with one line in the log.
    NoneForNow,
    // The video-call kind; without the call factory there is no call, which it shows as failed.
    Call,
    // Without an engine there is no PDF factory: the PDF kind, failed, with one line in the log.
    Pdf,
    // A desktop kind; without an engine it has no capture client.
    Desktop,
    // The media kinds open their file or resolve their address in the background: loading, or already failed
    // for the missing file and the resolver that is not there.
    Movie,
    Youtube,
    // A camera without a settings entry has no address: its hub fails at once.
    IpCamera,
    // Without the NDI explorer there is no receiver: failed.
    Ndi,
    // Without the phone link's factory there is no client: failed, saying so over the layer.
    Phone,
};

TEST(SourceFactoryTest, EveryTypeGetsASourceOfItsKindCarryingTheId)
{
    struct Case
    {
        int type;
        std::function<info::Info*()> make;
        Made made;
    };
    auto const contact = std::make_shared<core::im::Contact>(4, QStringLiteral("Anna"));
    Case const cases[] = {
        {0, [] { return new info::NoneInfo; }, Made::None},
        {1, [] { return new info::BlankInfo(Qt::red); }, Made::Blank},
        {2, [] { return new info::CameraInfo("FaceTime HD"); }, Made::Camera},
        {3, [] { return new info::ImageInfo("/photos/a.png"); }, Made::Image},
        {4, [] { return new info::MovieInfo("/clips/a.mov"); }, Made::Movie},
        // The full-screen descriptor counts the attached displays, which needs a display server.
        // A descriptor of another class than its kind's is refused with a line naming the kind.
        {5, [] { return new AnyTypeInfo(Type::FullScreen); }, Made::NoneForNow},
        {6, [] { return new info::ScreenInfo("DELL (2)"); }, Made::Desktop},
        {7, [] { return new info::CustomAreaInfo; }, Made::Desktop},
        {8, [] { return new info::CursorAreaInfo; }, Made::Desktop},
        {9, [] { return new info::ApplicationInfo(77, false, "Terminal"); }, Made::Desktop},
        {10, [] { return new AnyTypeInfo(Type::Game); }, Made::None},
        {11, [] { return new info::IPCameraInfo("Door"); }, Made::IpCamera},
        {12, [] { return new AnyTypeInfo(Type(12)); }, Made::None},
        {13, [] { return new info::YoutubeInfo("https://v/1", "Talk", info::YoutubeInfo::Quality(2)); }, Made::Youtube},
        {14, [] { return new info::PocketStageInfo("Phone", "guid-1", 3); }, Made::Phone},
        {15, [] { return new AnyTypeInfo(Type::WebSource); }, Made::None},
        {16, [] { return new AnyTypeInfo(Type::RtmpSource); }, Made::None},
        {17, [&] { return new info::VideoCallInfo(contact); }, Made::Call},
        {18, [] { return new info::NDISourceInfo("HOST (Cam 1)"); }, Made::Ndi},
        {19, [] { return new info::PresentationInfo("/decks/a.odp"); }, Made::Presentation},
        {20, [] { return new info::PdfInfo("/docs/a.pdf"); }, Made::Pdf},
        {21, [] { return new AnyTypeInfo(Type(21)); }, Made::None},
        {-1, [] { return new AnyTypeInfo(Type(-1)); }, Made::None},
    };

    // The web-video kind asks the resolver at once: a loopback port nobody listens on, not the built-in address.
    setenv("VEZMORA_WEBVIDEO_RESOLVER", "http://127.0.0.1:9/geturl.php", 1);

    // The camera kind takes a use of its hub from the explorer; no session is opened while cameras are off.
    core::media::camera::Explorer::initialize();
    core::media::camera::Explorer::instance()->disableAllCameras();
    core::media::ip_camera::initializeConnector();
    std::set<int> typesSeen;
    std::vector<std::string> expectedInLog;
    auto const records = test_support::recordsLoggedBy([&] {
        int id = 100;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.type);
            typesSeen.insert(c.type);
            QSharedPointer<info::Info> const descriptor(c.make());
            ASSERT_EQ(int(descriptor->type()), c.type);
            QSharedPointer<Source> const source = core::video::source::create(nullptr, descriptor, ++id);
            ASSERT_TRUE(source);
            EXPECT_EQ(source->id(), id);
            // An application window without a capture client has failed, and so have the document kinds without
            // an engine; every other kind is ready at once, or loading in the background.
            int const state = c.made == Made::Image ? Source::Loading
                              : c.type == int(Type::Application) || c.made == Made::Pdf ||
                                      c.made == Made::Presentation || c.made == Made::IpCamera || c.made == Made::Ndi ||
                                      c.made == Made::Phone || c.made == Made::Call
                                  ? Source::Failed
                                  : Source::Ready;
            if (c.made == Made::Movie || c.made == Made::Youtube) {
                EXPECT_NE(source->state(), Source::Ready);
            } else {
                EXPECT_EQ(source->state(), state);
            }
            switch (c.made) {
            case Made::Movie:
                EXPECT_TRUE(qobject_cast<core::video::source::Movie*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::Youtube:
                EXPECT_TRUE(qobject_cast<core::video::source::Youtube*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::Desktop:
                EXPECT_TRUE(qobject_cast<core::video::source::Screen*>(source.data()) ||
                            qobject_cast<core::video::source::CustomArea*>(source.data()) ||
                            qobject_cast<core::video::source::CursorArea*>(source.data()) ||
                            qobject_cast<core::video::source::Application*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                EXPECT_EQ(source->type(), descriptor->type());
                break;
            case Made::Blank:
                EXPECT_TRUE(qobject_cast<core::video::source::Blank*>(source.data()));
                // The kind shares the descriptor; it is never copied.
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::Image:
                EXPECT_TRUE(qobject_cast<core::video::source::Image*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::IpCamera:
                EXPECT_TRUE(qobject_cast<core::video::source::IPCamera*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::Ndi:
                EXPECT_TRUE(qobject_cast<core::video::source::NDISource*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::Phone:
                EXPECT_TRUE(qobject_cast<core::video::source::PocketStage*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                EXPECT_EQ(qobject_cast<core::video::source::PocketStage*>(source.data())->userMessage(),
                          "Connection failed. System error.");
                break;
            case Made::Call:
                ASSERT_TRUE(qobject_cast<core::video::source::VideoCall*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                EXPECT_EQ(qobject_cast<core::video::source::VideoCall*>(source.data())->userMessage(),
                          "Please start a new call.");
                break;
            case Made::Camera:
                EXPECT_TRUE(qobject_cast<core::video::source::Camera*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::Pdf:
                EXPECT_TRUE(qobject_cast<core::video::source::Pdf*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                expectedInLog.push_back("\"/docs/a.pdf\"");
                break;
            case Made::Presentation:
                EXPECT_TRUE(qobject_cast<core::video::source::Presentation*>(source.data()));
                EXPECT_EQ(source->info(), descriptor);
                break;
            case Made::NoneForNow:
                expectedInLog.push_back("\"" + descriptor->typeName().toStdString() + "\"");
                [[fallthrough]];
            case Made::None:
                EXPECT_TRUE(qobject_cast<core::video::source::None*>(source.data()));
                // None makes its own descriptor, and is not counted in the usage metrics.
                EXPECT_EQ(source->type(), Type::None);
                EXPECT_NE(source->info(), descriptor);
                EXPECT_FALSE(source->metricsAction());
                break;
            }
        }
    });
    core::media::camera::Explorer::deinitialize();
    core::media::ip_camera::deinitializeConnector();
    // Every kind of the enumeration is in the table.
    for (Type type : info::kAllTypes)
        EXPECT_TRUE(typesSeen.count(int(type))) << int(type);

    // One line of the playlist for each kind that cannot be made yet, naming it, and none for the others; the
    // debug lines of the sources made are not this test's.
    std::vector<test_support::LogRecord> playlist;
    for (auto const& record : records) {
        if (record.module == "playlist" && record.level != "DEBUG")
            playlist.push_back(record);
    }
    ASSERT_EQ(playlist.size(), expectedInLog.size());
    for (std::size_t i = 0; i < playlist.size(); ++i)
        EXPECT_NE(playlist[i].text.find(expectedInLog[i]), std::string::npos) << playlist[i].text;
}

TEST(SourceFactoryTest, AMissingDescriptorGivesNone)
{
    QSharedPointer<Source> const source = core::video::source::create(nullptr, {}, 3);
    ASSERT_TRUE(qobject_cast<core::video::source::None*>(source.data()));
    EXPECT_EQ(source->id(), 3);
    EXPECT_EQ(source->type(), Type::None);
}

// A descriptor whose type says Blank but whose class is not BlankInfo must not be read as one.
TEST(SourceFactoryTest, ADescriptorOfTheWrongClassForItsTypeGivesNone)
{
    QSharedPointer<info::Info> const descriptor(new AnyTypeInfo(Type::Blank));
    QSharedPointer<Source> source;
    auto const records =
        test_support::recordsLoggedBy([&] { source = core::video::source::create(nullptr, descriptor, 5); });
    EXPECT_TRUE(qobject_cast<core::video::source::None*>(source.data()));
    EXPECT_EQ(source->id(), 5);
    EXPECT_EQ(records.size(), 1u);
}

} // namespace
