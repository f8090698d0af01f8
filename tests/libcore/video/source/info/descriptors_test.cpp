/*
 * Pins down the behaviour of the source descriptors: the value-to-name mapping of kinds, what a
 * new descriptor reports, when setters signal, and which differences compare() notices. Broad
 * checks are table-driven: a row holds a factory lambda and the expected answers, and a loop
 * builds the descriptor, hands it to an info_ptr and queries it through the base Info interface.
 * Signal checks attach a QSignalSpy or a lambda before calling a setter, then read running counts,
 * so the order of statements within a block matters. The tests share no objects; only the
 * contact() helper is used by several of them.
 */
#include "libcore/im/contact.h"
#include "libcore/misc/colors.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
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

#include <QMetaType>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using namespace core::video::source::info;
using namespace std::chrono_literals;

using Quality = YoutubeInfo::Quality;

// The integer values are spelled out here, so renumbering or reordering the kinds fails this test
// even if the names stay intact.
TEST(SourceTypeTest, NamesCropAnswersAndTheListOfKinds)
{
    struct Case
    {
        // Kept as int and cast to Type in the loop, which lets the table also probe values that
        // have no name: 12 inside the range, 21 just above it and -1 below it. Those three yield
        // an empty name yet still count as croppable, so the crop answer is true unless a kind is
        // excluded.
        int value;
        char const* name;
        bool croppable;
    } const cases[] = {
        {0, "None", false},
        {1, "Blank", false},
        {2, "Camera", true},
        {3, "Image", true},
        {4, "Movie", true},
        {5, "FullScreen", true},
        {6, "Screen", true},
        {7, "CustomArea", true},
        {8, "CursorArea", false},
        {9, "Application", true},
        {10, "Game", true},
        {11, "IpCamera", true},
        {12, "", true},
        {13, "Youtube", true},
        {14, "PocketStage", true},
        {15, "WebSource", true},
        {16, "RtmpSource", true},
        {17, "VideoCall", true},
        {18, "NDI", true},
        {19, "Presentation", false},
        {20, "Pdf", false},
        {21, "", true},
        {-1, "", true},
    };
    // Streaming the value into each expectation identifies the failing row, since the unnamed rows
    // could not be told apart by name.
    for (auto const& c : cases) {
        EXPECT_EQ(typeName(Type(c.value)), QString::fromLatin1(c.name)) << c.value;
        EXPECT_EQ(canSourceBeCropped(Type(c.value)), c.croppable) << c.value;
    }

    std::vector<Type> const all = allTypes();
    // Values 0 to 20 without 12 make 20 entries.
    ASSERT_EQ(all.size(), 20u);
    int expected = 0;
    for (Type const type : all) {
        // Steps over the gap in the numbering: after 11 the counter stands at 12 and is moved to
        // 13 before the comparison. The list must therefore be in ascending order, leave out 12
        // and end at 20.
        if (expected == 12)
            ++expected;
        EXPECT_EQ(int(type), expected++);
        EXPECT_FALSE(typeName(type).isEmpty());
    }
}

TEST(SourceTypeTest, TravelsInQueuedSignalsOnceADescriptorExists)
{
    // Not used again, but it has to be constructed before the lookups because the test is about
    // registration being in place once a descriptor exists. Queued connections find their argument
    // types by name at run time, so the fully qualified spelling in the next check matters.
    NoneInfo none;
    EXPECT_EQ(QMetaType::type("core::video::source::info::Type"), qMetaTypeId<Type>());
    EXPECT_TRUE(QMetaType::isRegistered(qMetaTypeId<Type>()));
}

// Returns a new contact on each call, so two calls with the same id give distinct objects that can
// only match by their content.
std::shared_ptr<core::im::Contact> contact(int id, char const* name)
{
    return std::make_shared<core::im::Contact>(id, QString::fromUtf8(name));
}

// What every descriptor is at construction: kind, name, whether it is timed and whether it keeps a crop.
TEST(SourceDescriptorTest, KindNameDurationAndCropAtConstruction)
{
    struct Case
    {
        // Returns an owning raw pointer; the loop passes it straight to an info_ptr, which deletes
        // it at the end of the iteration.
        std::function<Info*()> make;
        Type type;
        QString name;
        // Doubles as a statement about the class: rows marked true are cast to DurationInfo below,
        // so a kind that does not derive from it must not be marked.
        bool timed;
        // Whether the descriptor carries a CropInfo, which is a separate question from
        // canSourceBeCropped(). IpCamera, PocketStage and VideoCall are croppable as kinds, but
        // their descriptors hold no crop.
        bool crop;
    };
    // Image and movie names are the file name up to its first dot, so "/photos/holiday.2019.jpeg"
    // gives "holiday" and not "holiday.2019". Presentation and pdf keep the whole path as their
    // name. A default image or an application without a title has an empty name.
    Case const cases[] = {
        {[] { return new NoneInfo; }, Type::None, "", true, false},
        {[] { return new BlankInfo; }, Type::Blank, core::misc::colorName(Qt::black), true, false},
        {[] { return new CameraInfo("FaceTime HD"); }, Type::Camera, "FaceTime HD", true, true},
        {[] { return new ImageInfo("/photos/holiday.2019.jpeg"); }, Type::Image, "holiday", true, true},
        {[] { return new ImageInfo; }, Type::Image, "", true, true},
        {[] { return new MovieInfo("/clips/intro.mov"); }, Type::Movie, "intro", false, true},
        {[] { return new ScreenInfo("DELL U2720Q (2)"); }, Type::Screen, "DELL U2720Q (2)", true, true},
        {[] { return new CustomAreaInfo; }, Type::CustomArea, "Fixed screen area", true, true},
        {[] { return new CursorAreaInfo; }, Type::CursorArea, "Area around cursor", true, false},
        {[] { return new ApplicationInfo(77, true, "Terminal"); }, Type::Application, "Terminal", true, true},
        {[] { return new ApplicationInfo(77, false); }, Type::Application, "", true, true},
        {[] { return new IPCameraInfo("Door"); }, Type::IpCamera, "Door", true, false},
        {[] { return new YoutubeInfo("https://v/1", "Talk", Quality(2)); }, Type::Youtube, "Talk", false, true},
        {[] { return new PocketStageInfo("Phone", "guid-1", 3); }, Type::PocketStage, "Phone", true, false},
        {[] { return new VideoCallInfo(contact(5, "Anna")); }, Type::VideoCall, "Anna", false, false},
        {[] { return new NDISourceInfo("HOST (Cam 1)"); }, Type::NDI, "HOST (Cam 1)", true, true},
        {[] { return new PresentationInfo("/decks/a.key"); }, Type::Presentation, "/decks/a.key", true, false},
        {[] { return new PdfInfo("/docs/a.pdf"); }, Type::Pdf, "/docs/a.pdf", true, false},
    };
    for (auto const& c : cases) {
        info_ptr const info(c.make());
        // Adds the kind's name to failures inside this iteration, as the expectations themselves
        // don't say which row they belong to.
        SCOPED_TRACE(info->typeName().toStdString());
        EXPECT_EQ(info->type(), c.type);
        EXPECT_EQ(info->typeName(), typeName(c.type));
        EXPECT_EQ(info->name(), c.name);
        EXPECT_EQ(info->canChangeDuration(), c.timed);
        EXPECT_EQ(info->hasCropInfo(), c.crop);
        EXPECT_EQ(info->cropInfo() != nullptr, c.crop);
        // staticCast does no run-time check, so the cast is made only for rows known to be
        // DurationInfo.
        if (c.timed) {
            EXPECT_EQ(info.staticCast<DurationInfo>()->duration(), 0s);
        }
        // cropInfo() is null for the other rows and must not be dereferenced there. A new crop is
        // the unit rectangle, meaning the whole picture, and counts as not enabled.
        if (c.crop) {
            EXPECT_EQ(info->cropInfo()->croppedRect(), QRectF(0, 0, 1, 1));
            EXPECT_FALSE(info->cropInfo()->cropEnabled());
        }
        // A descriptor equals itself, and comparing with null answers false instead of failing.
        EXPECT_TRUE(info->compare(info.data()));
        EXPECT_FALSE(info->compare(nullptr));
    }
}

TEST(SourceDescriptorTest, ConstructorDefaults)
{
    EXPECT_EQ(BlankInfo().color(), QColor(Qt::black));
    EXPECT_TRUE(CustomAreaInfo().area().isNull());
    EXPECT_FALSE(CameraInfo("A").hasError());
    PocketStageInfo const phone("Phone", "guid", 4);
    EXPECT_EQ(phone.guid(), "guid");
    EXPECT_EQ(phone.apiVersion(), 4);
    EXPECT_FALSE(phone.hasError());
    // A call descriptor cannot be built without a contact: the constructor throws.
    EXPECT_THROW(VideoCallInfo(nullptr), std::invalid_argument);
}

// The two tiny offsets bracket the tolerance: a width of 1 + 1e-14 still equals the default, while
// 1 + 1e-9 is a different rectangle. Signalling and cropEnabled() agree on both, so a rounding
// error neither emits a change nor switches cropping on.
TEST(CropInfoTest, EnabledAndChangesUnderFuzzyComparison)
{
    CropInfo crop;
    // The spy is never cleared, so the counts below are totals since this point.
    QSignalSpy changed(&crop, &CropInfo::croppedRectChanged);
    crop.setCroppedRect(QRectF(0, 0, 1 + 1e-14, 1));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(crop.cropEnabled());

    crop.setCroppedRect(QRectF(0, 0, 1 + 1e-9, 1));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(crop.cropEnabled());

    crop.setCroppedRect(QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(crop.cropEnabled());
    // Going back to the default is a change like any other and signals, and it is also what turns
    // cropping off; no separate switch is used here.
    crop.setCroppedRect(CropInfo::defaultCroppedRect);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(crop.cropEnabled());
}

// Each setter signals a real change once, with the name changes it brings, and nothing for the same value.
TEST(SourceDescriptorTest, SettersSignalOnlyRealChanges)
{
    {
        // Names are compared with case, so "Cam" to "CAM" counts as a change.
        CameraInfo camera("Cam");
        QSignalSpy name(&camera, &Info::nameChanged);
        camera.setName("Cam");
        EXPECT_EQ(name.count(), 0);
        camera.setName("CAM");
        EXPECT_EQ(name.count(), 1);
        EXPECT_EQ(camera.name(), "CAM");

        QSignalSpy error(&camera, &CameraInfo::hasErrorChanged);
        // The flag starts out false, so this call is silent; of the next two only the first
        // changes anything.
        camera.setError(false);
        camera.setError(true);
        camera.setError(true);
        // ASSERT rather than EXPECT, because the next line indexes the first recorded emission and
        // must not run if there is none. The signal carries the new flag as its first argument.
        ASSERT_EQ(error.count(), 1);
        EXPECT_EQ(error.at(0).at(0).toBool(), true);

        QSignalSpy duration(&camera, &DurationInfo::durationChanged);
        // Zero is the initial duration, so only the first 12s call signals.
        camera.setDuration(0s);
        camera.setDuration(12s);
        camera.setDuration(12s);
        EXPECT_EQ(duration.count(), 1);
        EXPECT_EQ(camera.duration(), 12s);
    }
    {
        // The name follows the colour before colorChanged() is seen.
        BlankInfo blank;
        // Each handler records the name as it stands when its signal arrives. A spy would show how
        // often a signal fired, but not the order between two signals or the state seen by a
        // listener.
        QStringList order;
        QObject::connect(&blank, &Info::nameChanged, [&] { order << "name:" + blank.name(); });
        QObject::connect(&blank, &BlankInfo::colorChanged, [&] { order << "color:" + blank.name(); });
        // Black is the default colour, so neither signal may fire.
        blank.setColor(Qt::black);
        EXPECT_TRUE(order.isEmpty());
        QColor const odd(0x12, 0x34, 0x56);
        blank.setColor(odd);
        QString const oddName = core::misc::colorName(odd);
        // Both entries carry the new name, so code reacting to colorChanged() can already rely on
        // name().
        EXPECT_EQ(order, (QStringList{"name:" + oddName, "color:" + oddName}));
        EXPECT_EQ(blank.color(), odd);
    }
    {
        ImageInfo image("/a/first.png");
        QSignalSpy name(&image, &Info::nameChanged);
        QSignalSpy file(&image, &ImageInfo::filePathChanged);
        image.setFile("/a/first.png");
        // The name again stops at the first dot, "second" rather than "second.tar". Over both
        // calls each signal fires once, since the first call repeats the constructor's path.
        image.setFile("/b/second.tar.gz");
        EXPECT_EQ(image.name(), "second");
        EXPECT_EQ(image.file(), "/b/second.tar.gz");
        EXPECT_EQ(name.count(), 1);
        EXPECT_EQ(file.count(), 1);
        // Another folder, the same base name: the file changes, the name does not.
        image.setFile("/c/second.png");
        EXPECT_EQ(name.count(), 1);
        EXPECT_EQ(file.count(), 2);
    }
    {
        MovieInfo movie;
        QSignalSpy file(&movie, &MovieInfo::filePathChanged);
        movie.setFile("/m/clip.mov");
        EXPECT_EQ(movie.name(), "clip");
        EXPECT_EQ(file.count(), 1);
    }
    {
        // The monitor and the name move together: setMonitor() updates both.
        ScreenInfo screen("Left");
        QSignalSpy monitor(&screen, &ScreenInfo::monitorChanged);
        screen.setMonitor("Left");
        screen.setMonitor("Right");
        EXPECT_EQ(monitor.count(), 1);
        EXPECT_EQ(screen.name(), "Right");
        EXPECT_EQ(screen.monitor(), "Right");
    }
    {
        CustomAreaInfo area;
        QSignalSpy changed(&area, &CustomAreaInfo::areaChanged);
        QSignalSpy name(&area, &Info::nameChanged);
        // Unlike the screen's monitor, the area has no influence on the name, which stays the same
        // fixed text.
        area.setArea(QRect(1, 2, 3, 4));
        area.setArea(QRect(1, 2, 3, 4));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(name.count(), 0);
        EXPECT_EQ(area.name(), "Fixed screen area");
    }
    {
        ApplicationInfo application(1, false);
        QSignalSpy window(&application, &ApplicationInfo::windowChanged);
        application.setWindow(1);
        // The low 32 bits of this id are 1, the same as the current window. An id cut to 32 bits
        // anywhere on the way would look unchanged, so the signal and the value read back show
        // that the full width is kept.
        application.setWindow(0x1'0000'0001);
        EXPECT_EQ(window.count(), 1);
        EXPECT_EQ(application.window(), 0x1'0000'0001u);
        application.setCapturedByArea(true);
        EXPECT_TRUE(application.isCapturedByArea());
    }
    {
        YoutubeInfo youtube("u", "n", Quality(1));
        QSignalSpy url(&youtube, &YoutubeInfo::urlChanged);
        QSignalSpy quality(&youtube, &YoutubeInfo::qualityChanged);
        youtube.setUrl("u");
        // Differs from the current URL only in case and still counts as a change. The name given
        // at construction is independent of the URL and stays "n".
        youtube.setUrl("U");
        youtube.setQuality(Quality(1));
        youtube.setQuality(Quality(3));
        EXPECT_EQ(url.count(), 1);
        EXPECT_EQ(quality.count(), 1);
        EXPECT_EQ(youtube.quality(), Quality(3));
        EXPECT_EQ(youtube.name(), "n");
    }
    {
        NDISourceInfo ndi("A");
        QSignalSpy name(&ndi, &Info::nameChanged);
        // The source name doubles as the descriptor's name, so setting it shows up through
        // nameChanged().
        ndi.setNdiSourceName("B");
        EXPECT_EQ(name.count(), 1);
        EXPECT_EQ(ndi.name(), "B");
        EXPECT_EQ(ndi.ndiSourceName(), "B");
    }
    {
        PdfInfo pdf("/a.pdf");
        PresentationInfo presentation("/a.key");
        QSignalSpy pdfName(&pdf, &Info::nameChanged);
        QSignalSpy presentationName(&presentation, &Info::nameChanged);
        // For both document kinds the path is the name, so setPath() is observed through
        // nameChanged().
        pdf.setPath("/b.pdf");
        presentation.setPath("/b.key");
        EXPECT_EQ(pdfName.count(), 1);
        EXPECT_EQ(presentationName.count(), 1);
        EXPECT_EQ(pdf.name(), "/b.pdf");
        EXPECT_EQ(presentation.path(), "/b.key");
    }
    {
        PocketStageInfo phone("P", "g", 1);
        QSignalSpy error(&phone, &PocketStageInfo::hasErrorChanged);
        phone.setApiVersion(5);
        phone.setError(true);
        EXPECT_EQ(phone.apiVersion(), 5);
        EXPECT_EQ(error.count(), 1);
    }
}

TEST(SourceDescriptorTest, VideoCallFollowsItsContactsNameWhileItLives)
{
    auto const anna = contact(7, "Anna");
    // Held by unique_ptr so that the descriptor can be destroyed halfway through while the contact
    // lives on.
    auto info = std::make_unique<VideoCallInfo>(anna);
    QSignalSpy name(info.get(), &Info::nameChanged);
    // The change is made on the contact, not the descriptor, which picks up the new name and emits
    // its own nameChanged().
    anna->setName("Anna B.");
    EXPECT_EQ(info->name(), "Anna B.");
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(info->contact(), anna);
    info->setError(true);
    EXPECT_TRUE(info->hasError());

    info.reset();
    anna->setName("Anna C."); // no descriptor left to follow it
    // The local pointer is the only owner left, so the destroyed descriptor and its connection to
    // the contact keep no reference behind.
    EXPECT_EQ(anna.use_count(), 1);
}

// Pairs of descriptors that differ in one thing, with whether compare() still calls them equal. Each pair is
// compared both ways.
TEST(SourceDescriptorTest, EqualityCountsIdentityNotState)
{
    // The second contact is a separate object with the same id, the third has the same name but
    // another id. Together they show that call descriptors match by contact id, not by pointer or
    // by name.
    auto const anna = contact(1, "Anna");
    auto const annaAgain = contact(1, "Anna");
    auto const other = contact(2, "Anna");
    // Usable only on descriptors that have a crop, as cropInfo() is dereferenced unchecked. Like
    // the two helpers after it, it returns its argument so that a factory can build and modify in
    // one expression; ownership stays with the caller.
    auto cropped = [](Info* info, QRectF const& rect) {
        info->cropInfo()->setCroppedRect(rect);
        return info;
    };
    auto timed = [](DurationInfo* info, std::chrono::seconds duration) {
        info->setDuration(duration);
        return info;
    };
    auto erred = [](CameraInfo* info) {
        info->setError(true);
        return info;
    };
    QRectF const half(0, 0, 0.5, 1);
    // Crop, duration, paths, ids and web quality make descriptors unequal, whereas the camera's
    // error flag and the phone's API version do not. Some factories capture the contacts and
    // helpers above by reference, so the rows must not outlive this function body.
    struct Case
    {
        char const* what;
        std::function<Info*()> first;
        std::function<Info*()> second;
        bool equal;
    } const cases[] = {
        {"camera error flag", [] { return new CameraInfo("A"); }, [&] { return erred(new CameraInfo("A")); }, true},
        {"camera name case", [] { return new CameraInfo("A"); }, [] { return new CameraInfo("a"); }, false},
        {"camera crop", [] { return new CameraInfo("A"); }, [&] { return cropped(new CameraInfo("A"), half); }, false},
        {"camera crop within fuzz", [&] { return cropped(new CameraInfo("A"), half); },
         [&] { return cropped(new CameraInfo("A"), QRectF(0, 0, 0.5 + 1e-15, 1)); }, true},
        {"camera duration", [] { return new CameraInfo("A"); }, [&] { return timed(new CameraInfo("A"), 1s); }, false},
        {"kinds differ, same name", [] { return new CameraInfo("A"); }, [] { return new IPCameraInfo("A"); }, false},
        {"none duration", [] { return new NoneInfo; }, [&] { return timed(new NoneInfo, 3s); }, false},
        {"ip camera same", [] { return new IPCameraInfo("A"); }, [] { return new IPCameraInfo("A"); }, true},
        {"blank colour", [] { return new BlankInfo(QColor(1, 2, 3)); },
         [] {
             auto* blank = new BlankInfo(QColor(1, 2, 4));
             // The name follows the colour, so the two descriptors would differ in name as well.
             // Giving this one the other's name leaves the colour as the sole difference, and the
             // row then fails if compare() looks at the name alone.
             blank->setName(core::misc::colorName(QColor(1, 2, 3)));
             return blank;
         },
         false},
        {"image file case", [] { return new ImageInfo("/a/X.png"); },
         [] {
             auto* image = new ImageInfo("/a/x.png");
             // Undoes the side effect of the path on the name, "x" against "X", so that only the
             // case of the path differs. The movie row needs no such step, because "/a/m.mov" and
             // "/b/m.mov" both give "m".
             image->setName("X");
             return image;
         },
         false},
        {"image crop", [] { return new ImageInfo("/a/x.png"); },
         [&] { return cropped(new ImageInfo("/a/x.png"), half); }, false},
        {"movie crop", [] { return new MovieInfo("/m.mov"); }, [&] { return cropped(new MovieInfo("/m.mov"), half); },
         false},
        {"movie file", [] { return new MovieInfo("/a/m.mov"); }, [] { return new MovieInfo("/b/m.mov"); }, false},
        {"screen monitor", [] { return new ScreenInfo("A"); },
         [] {
             auto* screen = new ScreenInfo("B");
             // Levels the names, which would otherwise follow the monitors, so only monitor() can
             // tell the two apart.
             screen->setName("A");
             return screen;
         },
         false},
        {"area", [] { return new CustomAreaInfo; },
         [] {
             auto* area = new CustomAreaInfo;
             area->setArea(QRect(0, 0, 10, 10));
             return area;
         },
         false},
        {"area crop", [] { return new CustomAreaInfo; }, [&] { return cropped(new CustomAreaInfo, half); }, false},
        {"full screen crop", [] { return new FullScreenInfo; }, [&] { return cropped(new FullScreenInfo, half); },
         false},
        {"window", [] { return new ApplicationInfo(1, false); }, [] { return new ApplicationInfo(2, false); }, false},
        {"captured by area", [] { return new ApplicationInfo(1, false); }, [] { return new ApplicationInfo(1, true); },
         false},
        {"web url case", [] { return new YoutubeInfo("https://v/a", "n", Quality(1)); },
         [] { return new YoutubeInfo("https://v/A", "n", Quality(1)); }, false},
        {"web quality", [] { return new YoutubeInfo("u", "n", Quality(1)); },
         [] { return new YoutubeInfo("u", "n", Quality(2)); }, false},
        {"web crop", [] { return new YoutubeInfo("u", "n", Quality(1)); },
         [&] { return cropped(new YoutubeInfo("u", "n", Quality(1)), half); }, false},
        {"phone guid", [] { return new PocketStageInfo("P", "g1", 1); },
         [] { return new PocketStageInfo("P", "g2", 1); }, false},
        {"phone api version", [] { return new PocketStageInfo("P", "g", 1); },
         [] { return new PocketStageInfo("P", "g", 2); }, true},
        {"call: same contact id", [&] { return new VideoCallInfo(anna); }, [&] { return new VideoCallInfo(annaAgain); },
         true},
        {"call: other contact id", [&] { return new VideoCallInfo(anna); }, [&] { return new VideoCallInfo(other); },
         false},
        {"ndi name", [] { return new NDISourceInfo("A"); },
         [] {
             auto* ndi = new NDISourceInfo("B");
             // Same levelling: the names match and only ndiSourceName() differs.
             ndi->setName("A");
             return ndi;
         },
         false},
        {"ndi crop", [] { return new NDISourceInfo("A"); }, [&] { return cropped(new NDISourceInfo("A"), half); },
         false},
        {"pdf path", [] { return new PdfInfo("/a.pdf"); },
         [] {
             auto* pdf = new PdfInfo("/b.pdf");
             // The name now equals the first descriptor's path, which leaves path() as the only
             // difference.
             pdf->setName("/a.pdf");
             return pdf;
         },
         false},
        {"pdf and presentation of one path", [] { return new PdfInfo("/a"); },
         [] { return new PresentationInfo("/a"); }, false},
        {"presentation duration", [] { return new PresentationInfo("/a"); },
         [&] { return timed(new PresentationInfo("/a"), 5s); }, false},
    };
    // Both objects are built afresh for each row and owned by info_ptr. The reversed call matters
    // most when the kinds differ, as the check then starts from the other class; a comparison that
    // tests the kind on one side only would pass in one direction and fail in the other.
    for (auto const& c : cases) {
        info_ptr const first(c.first());
        info_ptr const second(c.second());
        EXPECT_EQ(first->compare(second.data()), c.equal) << c.what;
        EXPECT_EQ(second->compare(first.data()), c.equal) << c.what << " (reversed)";
    }
}

} // namespace
