/*
 * Exercises SourceInfoSaver against the real settings store: loading a descriptor from a record,
 * saving one in full or in part, writing single values when the descriptor changes, and recovering
 * from a save that fails. Most tests walk a table of cases, and each case builds its own record or
 * descriptor, so one case does not lean on the state of another. A saver's record holds the type
 * name and item identifier and links a child object that holds the descriptor's values. Results
 * are read back through the saver, through StoredValues, or from outside with the sqlite3 tool,
 * which shows what has really been committed.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/im/contact.h"
#include "libcore/video/player/source_info_saver.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/custom_area_info.h"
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

#include "tests/libcore/video/player/playlist_test_support.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace info = core::video::source::info;
using core::video::player::SourceInfoSaver;
using playlist_test::InfoPtr;
using playlist_test::linkedChild;
using playlist_test::storedKeys;
using playlist_test::storedValueRows;
using playlist_test::storeQuery;
using test_support::StoredValues;

namespace {

// These two values sit in the saver's own record, and the third name is the link to the child. The
// values of the descriptor itself go into that child, so a test that looks for a name or a path
// has to follow the link first.
QString const kTypeKey = QStringLiteral("source_info_type_name");
QString const kItemKey = QStringLiteral("source_info_item_id");
QString const kSettingsLink = QStringLiteral("source_info_settings");

using Values = std::map<QString, QVariant>;

// A saver record as an earlier run would have left it. Without a type name the key is not written; without child
// values no child is linked.
int seedSaverRecord(std::optional<QString> const& typeName, std::optional<int> itemId,
                    std::optional<Values> const& settings)
{
    StoredValues record;
    record.initIntoSettings();
    if (typeName) {
        // EXPECT rather than ASSERT, because a fatal googletest assertion can only be used in a
        // function that returns void, and this one has to return the identifier.
        EXPECT_TRUE(record.setValue(kTypeKey, *typeName));
    }
    if (itemId) {
        EXPECT_TRUE(record.setValue(kItemKey, *itemId));
    }
    // An empty map still makes and links a child; only nullopt leaves the link out. The load cases
    // use both, Values{} for "Screen without keys" and nullopt for "Blank without link".
    if (settings) {
        StoredValues child;
        child.initIntoSettings();
        for (auto const& [key, value] : *settings)
            EXPECT_TRUE(child.setValue(key, value));
        EXPECT_TRUE(record.setObjectID(kSettingsLink, child.ID(), false));
    }
    // Only the identifier leaves the function. Both StoredValues objects end here, and the tests
    // count on the stored rows outliving them.
    return record.ID();
}

std::unique_ptr<SourceInfoSaver> loadSaver(int objectId)
{
    // The saver starts with no descriptor and the item identifier -1, so a descriptor or another
    // identifier seen after the load can only have come from the record.
    auto saver = std::make_unique<SourceInfoSaver>(nullptr, -1, false);
    saver->load(objectId);
    return saver;
}

template <class T> T* as(InfoPtr const& info)
{
    // Gives null when the object is not a T. The checks dereference the result directly, so T has
    // to be the descriptor's own class or one of its bases, as DurationInfo is for an image.
    return qobject_cast<T*>(info.data());
}

struct LoadCase
{
    // Shown through SCOPED_TRACE, so a failure inside the shared loop tells which row it belongs
    // to.
    char const* label;
    // nullopt leaves the key out, while a null string writes the key with an empty text. The first
    // two rows of the table cover both and expect the same result.
    std::optional<QString> typeName;
    // nullopt leaves the key out; the loaded saver must then report -1.
    std::optional<int> itemId;
    // The child's values by key. The variant types matter, since the duration rows seed both a
    // number and a text to see how each is read.
    std::optional<Values> settings;
    // Is -1 when the record has no item identifier, but also when its type name is missing or
    // empty, even though an identifier is stored.
    int expectedItemId;
    // Nothing when no descriptor may come of the record.
    std::optional<info::Type> expectedType;
    // Looks at the loaded descriptor's values. It may be left empty when the type alone says
    // enough, and it is not called for rows that expect no descriptor.
    std::function<void(InfoPtr const&)> check;
};

// These three keys are shared by several kinds of descriptor and live in the child, next to the
// keys that belong to one kind.
QString const kName = QStringLiteral("source_info_name");
// Whole seconds. The save cases expect a 64-bit integer in the store, and loading also has to
// accept text that reads as a number: "15" gives 15 seconds, "long" gives 0.
QString const kDuration = QStringLiteral("source_info_duration_secs");
// Present only while a crop is in effect. A stored rectangle without a positive size, such as
// width 0 or height -0.5, loads as the default, uncropped one.
QString const kCrop = QStringLiteral("source_info_cropped_rect");

// The rows pin down two kinds of refusal. Without a usable type name nothing is read, so the
// stored identifier 4 still ends as -1. With a type name that gives no descriptor, such as
// "Hologram" or the lower-case "image", the identifier 7 is taken and only the descriptor is
// missing. Image and Movie also refuse a missing path, whereas Screen, NDI and Pdf load with empty
// values. A new kind needs a row for its missing keys, because that is where the kinds differ.
std::vector<LoadCase> loadCases()
{
    using T = info::Type;
    // The numbers are powers of two, which a double holds exactly, so the rectangle can be
    // compared for equality after its trip through the store.
    QRectF const crop(0.25, 0.125, 0.5, 0.5);
    return {
        {"no type name", std::nullopt, 4, Values{{kName, QStringLiteral("x")}}, -1, std::nullopt, {}},
        {"empty type name", QString(), 4, Values{{kName, QStringLiteral("x")}}, -1, std::nullopt, {}},
        {"None", QStringLiteral("None"), 7, Values{}, 7, std::nullopt, {}},
        {"Game", QStringLiteral("Game"), 7, Values{}, 7, std::nullopt, {}},
        {"VideoCall", QStringLiteral("VideoCall"), 7, Values{{kName, QStringLiteral("Ann")}}, 7, std::nullopt, {}},
        {"a word that names no type", QStringLiteral("Hologram"), 7, Values{}, 7, std::nullopt, {}},
        {"a type name in other letter case",
         QStringLiteral("image"),
         7,
         Values{{QStringLiteral("source_info_image_path"), QStringLiteral("/a.png")}},
         7,
         std::nullopt,
         {}},
        {"WebSource with values",
         QStringLiteral("WebSource"),
         2,
         Values{{kName, QStringLiteral("w")}, {kDuration, qlonglong(5)}},
         2,
         std::nullopt,
         {}},
        {"RtmpSource", QStringLiteral("RtmpSource"), 2, Values{{kName, QStringLiteral("r")}}, 2, std::nullopt, {}},
        {"Image without path", QStringLiteral("Image"), 1, Values{{kName, QStringLiteral("i")}}, 1, std::nullopt, {}},
        {"Image with empty path",
         QStringLiteral("Image"),
         1,
         Values{{QStringLiteral("source_info_image_path"), QString()}},
         1,
         std::nullopt,
         {}},
        {"Movie without path", QStringLiteral("Movie"), 1, Values{}, 1, std::nullopt, {}},
        {"no item identifier", QStringLiteral("CursorArea"), std::nullopt, Values{}, -1, T::CursorArea, {}},
        {"Image with every value", QStringLiteral("Image"), 3,
         Values{{QStringLiteral("source_info_image_path"), QStringLiteral("/pics/sea.png")},
                {kName, QStringLiteral("Sea view")},
                {kDuration, qlonglong(12)},
                {kCrop, crop}},
         3, T::Image,
         [crop](InfoPtr const& i) {
             // The crop is captured by value because this function runs after loadCases has
             // returned and its local rectangle is gone.
             EXPECT_EQ(as<info::ImageInfo>(i)->file(), QStringLiteral("/pics/sea.png"));
             EXPECT_EQ(i->name(), QStringLiteral("Sea view"));
             EXPECT_EQ(as<info::DurationInfo>(i)->duration(), std::chrono::seconds(12));
             EXPECT_EQ(i->cropInfo()->croppedRect(), crop);
         }},
        {"Movie with path and crop, no duration", QStringLiteral("Movie"), 3,
         Values{{QStringLiteral("source_info_movie_path"), QStringLiteral("/m/clip.mov")},
                {kName, QStringLiteral("Clip")},
                {kCrop, crop}},
         3, T::Movie,
         [crop](InfoPtr const& i) {
             // No duration is seeded or checked here; the save cases likewise list no duration key
             // for a movie.
             EXPECT_EQ(as<info::MovieInfo>(i)->file(), QStringLiteral("/m/clip.mov"));
             EXPECT_EQ(i->cropInfo()->croppedRect(), crop);
         }},
        {"Screen without keys", QStringLiteral("Screen"), 0, Values{}, 0, T::Screen,
         [](InfoPtr const& i) {
             // In Qt a null string equals an empty one, so these checks accept either as the value
             // of a missing key.
             EXPECT_EQ(as<info::ScreenInfo>(i)->monitor(), QString());
             EXPECT_EQ(i->name(), QString());
         }},
        {"Screen without name", QStringLiteral("Screen"), 0,
         Values{{QStringLiteral("source_info_monitor"), QStringLiteral("HDMI-1")}}, 0, T::Screen,
         [](InfoPtr const& i) {
             EXPECT_EQ(as<info::ScreenInfo>(i)->monitor(), QStringLiteral("HDMI-1"));
             // The missing name replaces the one the constructor took from the monitor.
             EXPECT_EQ(i->name(), QString());
         }},
        {"NDI without keys", QStringLiteral("NDI"), 0, Values{}, 0, T::NDI,
         [](InfoPtr const& i) { EXPECT_EQ(as<info::NDISourceInfo>(i)->ndiSourceName(), QString()); }},
        {"Presentation without name", QStringLiteral("Presentation"), 0,
         Values{{QStringLiteral("source_info_presentation_path"), QStringLiteral("/d/deck.key")}}, 0, T::Presentation,
         [](InfoPtr const& i) {
             // The stored path is kept while the name stays empty: it is not made up from the file
             // name when its key is missing.
             EXPECT_EQ(as<info::PresentationInfo>(i)->path(), QStringLiteral("/d/deck.key"));
             EXPECT_EQ(i->name(), QString());
         }},
        {"Pdf without keys", QStringLiteral("Pdf"), 0, Values{}, 0, T::Pdf,
         [](InfoPtr const& i) { EXPECT_EQ(as<info::PdfInfo>(i)->path(), QString()); }},
        {"Blank without link", QStringLiteral("Blank"), 5, std::nullopt, 5, T::Blank,
         [](InfoPtr const& i) {
             // A record with no child at all still gives a blank descriptor, with an invalid
             // colour and a duration of zero, unlike an image, which needs its path.
             EXPECT_FALSE(as<info::BlankInfo>(i)->color().isValid());
             EXPECT_EQ(as<info::DurationInfo>(i)->duration(), std::chrono::seconds(0));
         }},
        {"Blank with colour", QStringLiteral("Blank"), 5,
         Values{{QStringLiteral("source_info_blank_color"), QColor(10, 20, 30)}, {kName, QStringLiteral("dark")}}, 5,
         T::Blank,
         [](InfoPtr const& i) {
             EXPECT_EQ(as<info::BlankInfo>(i)->color(), QColor(10, 20, 30));
             EXPECT_EQ(i->name(), QStringLiteral("dark"));
         }},
        {"Camera without link", QStringLiteral("Camera"), 5, std::nullopt, 5, T::Camera,
         [](InfoPtr const& i) { EXPECT_EQ(i->name(), QString()); }},
        {"Camera by its name", QStringLiteral("Camera"), 5, Values{{kName, QStringLiteral("FaceTime HD")}}, 5,
         T::Camera, [](InfoPtr const& i) { EXPECT_EQ(i->name(), QStringLiteral("FaceTime HD")); }},
        {"IpCamera without link", QStringLiteral("IpCamera"), 5, std::nullopt, 5, T::IpCamera,
         [](InfoPtr const& i) { EXPECT_EQ(i->name(), QString()); }},
        {"Youtube without link", QStringLiteral("Youtube"), 5, std::nullopt, 5, T::Youtube,
         [](InfoPtr const& i) {
             // The quality falls back to 1, not 0, when its key is missing.
             EXPECT_EQ(as<info::YoutubeInfo>(i)->quality(), info::YoutubeInfo::Quality(1));
             EXPECT_EQ(as<info::YoutubeInfo>(i)->url(), QString());
         }},
        {"Youtube with values", QStringLiteral("Youtube"), 5,
         Values{{QStringLiteral("source_info_youtube_url"), QStringLiteral("https://v.example/w?v=1")},
                {QStringLiteral("source_info_youtube_quality"), 3}},
         5, T::Youtube,
         [](InfoPtr const& i) {
             // 3 differs from the fallback of 1, so this fails if the stored quality is ignored.
             EXPECT_EQ(as<info::YoutubeInfo>(i)->quality(), info::YoutubeInfo::Quality(3));
             EXPECT_EQ(as<info::YoutubeInfo>(i)->url(), QStringLiteral("https://v.example/w?v=1"));
         }},
        {"crop of zero width", QStringLiteral("Camera"), 1, Values{{kCrop, QRectF(0.2, 0.2, 0, 0.5)}}, 1, T::Camera,
         [](InfoPtr const& i) { EXPECT_EQ(i->cropInfo()->croppedRect(), info::CropInfo::defaultCroppedRect); }},
        {"crop of negative height", QStringLiteral("Camera"), 1, Values{{kCrop, QRectF(0.2, 0.2, 0.5, -0.5)}}, 1,
         T::Camera, [](InfoPtr const& i) { EXPECT_FALSE(i->cropInfo()->cropEnabled()); }},
        {"duration missing", QStringLiteral("CursorArea"), 1, Values{}, 1, T::CursorArea,
         [](InfoPtr const& i) { EXPECT_EQ(as<info::DurationInfo>(i)->duration(), std::chrono::seconds(0)); }},
        {"duration as text", QStringLiteral("CursorArea"), 1, Values{{kDuration, QStringLiteral("15")}}, 1,
         T::CursorArea,
         [](InfoPtr const& i) { EXPECT_EQ(as<info::DurationInfo>(i)->duration(), std::chrono::seconds(15)); }},
        {"duration not a number", QStringLiteral("CursorArea"), 1, Values{{kDuration, QStringLiteral("long")}}, 1,
         T::CursorArea,
         [](InfoPtr const& i) { EXPECT_EQ(as<info::DurationInfo>(i)->duration(), std::chrono::seconds(0)); }},
        {"Application without keys", QStringLiteral("Application"), 1, Values{}, 1, T::Application,
         [](InfoPtr const& i) {
             // Window 0 and a cleared flag are what missing keys load as.
             EXPECT_EQ(as<info::ApplicationInfo>(i)->window(), 0u);
             EXPECT_FALSE(as<info::ApplicationInfo>(i)->isCapturedByArea());
         }},
        {"Application with a window beyond 32 bits", QStringLiteral("Application"), 1,
         Values{{QStringLiteral("source_info_win_id"), qulonglong(1) << 40},
                {QStringLiteral("source_info_is_captured_by_area"), true}},
         1, T::Application,
         [](InfoPtr const& i) {
             // 1 << 40 is 1099511627776. Cut down to 32 bits it would become 0, the same as a
             // missing key, so this row shows that the full width survives both the store and the
             // load.
             EXPECT_EQ(as<info::ApplicationInfo>(i)->window(), std::uint64_t(1) << 40);
             EXPECT_TRUE(as<info::ApplicationInfo>(i)->isCapturedByArea());
         }},
        {"PocketStage without api version", QStringLiteral("PocketStage"), 1,
         Values{{QStringLiteral("source_info_guid"), QStringLiteral("g-1")}}, 1, T::PocketStage,
         [](InfoPtr const& i) {
             // The identifier is taken even though the version beside it is missing; the version
             // then reads as 0.
             EXPECT_EQ(as<info::PocketStageInfo>(i)->guid(), QStringLiteral("g-1"));
             EXPECT_EQ(as<info::PocketStageInfo>(i)->apiVersion(), 0);
         }},
        {"CustomArea with its rectangle", QStringLiteral("CustomArea"), 1,
         Values{{QStringLiteral("source_info_custom_area"), QRect(10, 20, 300, 200)}}, 1, T::CustomArea,
         [](InfoPtr const& i) { EXPECT_EQ(as<info::CustomAreaInfo>(i)->area(), QRect(10, 20, 300, 200)); }},
        {"CustomArea without rectangle", QStringLiteral("CustomArea"), 1, Values{}, 1, T::CustomArea,
         [](InfoPtr const& i) { EXPECT_TRUE(as<info::CustomAreaInfo>(i)->area().isNull()); }},
    };
}

// Seeds a record for each row, loads it into an empty saver and compares the outcome. The saver
// must be saveable exactly when it came out with a descriptor.
TEST(SourceInfoSaverLoad, RecordContentsGiveTheDescriptorOrNone)
{
    for (LoadCase const& c : loadCases()) {
        SCOPED_TRACE(c.label);
        auto const saver = loadSaver(seedSaverRecord(c.typeName, c.itemId, c.settings));
        EXPECT_EQ(saver->itemID(), c.expectedItemId);
        // For these rows a null descriptor is the right result, so the loop moves on before
        // anything dereferences it.
        if (!c.expectedType) {
            EXPECT_TRUE(saver->info().isNull());
            EXPECT_FALSE(saver->isSaveAble());
            continue;
        }
        // Fatal, because the lines below dereference the descriptor. A failure here ends the whole
        // test, so later rows are not tried.
        ASSERT_FALSE(saver->info().isNull());
        EXPECT_TRUE(saver->isSaveAble());
        EXPECT_EQ(saver->info()->type(), *c.expectedType);
        if (c.check)
            c.check(saver->info());
    }
}

// A record without a type name must leave the saver as it was, not empty it. The record carries
// the item identifier 3 so that a partial load would show: the saver has to keep 9.
TEST(SourceInfoSaverLoad, RecordWithoutTypeNameKeepsWhatTheSaverHeld)
{
    InfoPtr const held = playlist_test::image(QStringLiteral("/keep.png"));
    SourceInfoSaver saver(held, 9, false);
    saver.load(seedSaverRecord(std::nullopt, 3, Values{}));
    EXPECT_EQ(saver.itemID(), 9);
    // Compares pointers, so it must be the very same descriptor object and not an equal copy.
    EXPECT_EQ(saver.info(), held);
    EXPECT_TRUE(saver.isSaveAble());
}

// A descriptor reports its changes and the saver writes them at once, so filling one during a load
// could echo back into the store. This compares the stored bytes of both objects before and after
// a load.
TEST(SourceInfoSaverLoad, LoadingWritesNothingBack)
{
    // The name is left out on purpose: the load then has to set it, which is the kind of change
    // that would be written if the saver were already listening.
    int const id = seedSaverRecord(QStringLiteral("Image"), 1,
                                   Values{{QStringLiteral("source_info_image_path"), QStringLiteral("/a/b.png")}});
    // Both snapshots have to be taken before the load, as they are the only record of the earlier
    // bytes.
    int const child = linkedChild(id, kSettingsLink);
    QStringList const before = storedValueRows(child);
    QStringList const ownBefore = storedValueRows(id);
    auto const saver = loadSaver(id);
    ASSERT_FALSE(saver->info().isNull());
    // The descriptor's constructor named it after the file and the load set the missing name: neither reached
    // the store.
    EXPECT_EQ(storedValueRows(child), before);
    EXPECT_EQ(storedValueRows(id), ownBefore);
}

// ---- Saving ----------------------------------------------------------------------------------------------------

struct SaveCase
{
    char const* label;
    // Builds a new descriptor on each call, so the partial and the full save of one case do not
    // share an object.
    std::function<InfoPtr()> make;
    // Every key of the child after a full save; the kind's own ones are missing after a save that is not
    // full.
    QStringList fullKeys;
    // The subset of fullKeys that belongs to this kind alone. The expectation for a partial save
    // is fullKeys with these removed.
    QStringList typeKeys;
    // The variant type each key is stored with.
    std::map<QString, int> types;
};

// The type maps need not be complete: a key that is not listed there simply has its type
// unchecked. The key lists must be complete, since they are compared as a whole. That is how the
// Movie row shows that no duration is stored, and the Camera row that an unset crop leaves no key.
std::vector<SaveCase> saveCases()
{
    QString const name = kName;
    QString const duration = kDuration;
    return {
        {"Blank",
         [] { return InfoPtr(new info::BlankInfo(QColor(1, 2, 3))); },
         {QStringLiteral("source_info_blank_color"), duration, name},
         {QStringLiteral("source_info_blank_color")},
         {{QStringLiteral("source_info_blank_color"), QMetaType::QColor},
          {duration, QMetaType::LongLong},
          {name, QMetaType::QString}}},
        {"Image with crop",
         [] {
             auto i = playlist_test::image(QStringLiteral("/p/a.png"), 4);
             // The rectangle has to differ from the default one, otherwise the crop key would not
             // be stored. The key is not among typeKeys, so it is expected after a partial save
             // too.
             i->cropInfo()->setCroppedRect(QRectF(0, 0, 0.5, 0.5));
             return i;
         },
         {kCrop, duration, QStringLiteral("source_info_image_path"), name},
         {QStringLiteral("source_info_image_path")},
         {{kCrop, QMetaType::QRectF}, {QStringLiteral("source_info_image_path"), QMetaType::QString}}},
        {"Movie",
         [] { return InfoPtr(new info::MovieInfo(QStringLiteral("/m/a.mov"))); },
         {QStringLiteral("source_info_movie_path"), name},
         {QStringLiteral("source_info_movie_path")},
         {}},
        {"CustomArea",
         [] {
             // A raw pointer is used only to reach setArea; the InfoPtr returned below takes
             // ownership.
             auto* a = new info::CustomAreaInfo();
             a->setArea(QRect(1, 2, 3, 4));
             return InfoPtr(a);
         },
         {QStringLiteral("source_info_custom_area"), duration, name},
         {QStringLiteral("source_info_custom_area")},
         {{QStringLiteral("source_info_custom_area"), QMetaType::QRect}}},
        {"Application",
         [] { return InfoPtr(new info::ApplicationInfo(77, true, QStringLiteral("Editor"))); },
         {duration, QStringLiteral("source_info_is_captured_by_area"), name, QStringLiteral("source_info_win_id")},
         {QStringLiteral("source_info_is_captured_by_area"), QStringLiteral("source_info_win_id")},
         {{QStringLiteral("source_info_win_id"), QMetaType::ULongLong},
          {QStringLiteral("source_info_is_captured_by_area"), QMetaType::Bool}}},
        {"Youtube",
         [] {
             return InfoPtr(new info::YoutubeInfo(QStringLiteral("https://v/1"), QStringLiteral("V"),
                                                  info::YoutubeInfo::Quality(2)));
         },
         {name, QStringLiteral("source_info_youtube_quality"), QStringLiteral("source_info_youtube_url")},
         {QStringLiteral("source_info_youtube_quality"), QStringLiteral("source_info_youtube_url")},
         {{QStringLiteral("source_info_youtube_quality"), QMetaType::Int}}},
        {"PocketStage",
         [] { return InfoPtr(new info::PocketStageInfo(QStringLiteral("Phone"), QStringLiteral("g"), 3)); },
         {QStringLiteral("source_info_api_version"), duration, QStringLiteral("source_info_guid"), name},
         {QStringLiteral("source_info_api_version"), QStringLiteral("source_info_guid")},
         {{QStringLiteral("source_info_api_version"), QMetaType::Int}}},
        {"Screen",
         [] { return InfoPtr(new info::ScreenInfo(QStringLiteral("DP-2"))); },
         {duration, QStringLiteral("source_info_monitor"), name},
         {QStringLiteral("source_info_monitor")},
         {}},
        {"NDI",
         [] { return InfoPtr(new info::NDISourceInfo(QStringLiteral("HOST (cam)"))); },
         {duration, QStringLiteral("source_info_ndi_source_name"), name},
         {QStringLiteral("source_info_ndi_source_name")},
         {}},
        {"Pdf",
         [] { return InfoPtr(new info::PdfInfo(QStringLiteral("/d/a.pdf"))); },
         {duration, QStringLiteral("source_info_pdf_path"), name},
         {QStringLiteral("source_info_pdf_path")},
         {}},
        {"Camera without crop",
         [] { return InfoPtr(new info::CameraInfo(QStringLiteral("Cam"))); },
         {duration, name},
         {},
         {}},
    };
}

// Works on its own copy of the keys, so the case's list stays as it is for the next round. The
// order of the remaining keys does not change.
QStringList withoutKeys(QStringList keys, QStringList const& dropped)
{
    for (QString const& key : dropped)
        keys.removeAll(key);
    return keys;
}

// Saves every case in both ways and checks the record, the link and the child's exact set of keys.
// A save that is not full writes the shared keys, such as name, duration and crop, and leaves out
// those of the kind. For Screen that means duration and name without the monitor.
TEST(SourceInfoSaverSave, FullAndStructureSavesWriteTheirKeys)
{
    for (SaveCase const& c : saveCases()) {
        // Each round has its own descriptor and saver, and so its own stored objects; keys from
        // one round cannot hide a key missing in the other.
        for (bool const full : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (full ? " full" : " not full"));
            InfoPtr const descriptor = c.make();
            SourceInfoSaver saver(descriptor, 6, false);
            ASSERT_TRUE(saver.isSaveAble());
            ASSERT_TRUE(saver.save(full));
            // In sorted order, as storedKeys returns them: "item_id" comes before "type_name".
            // Comparing the whole list also shows that no descriptor value strayed into the
            // saver's own record.
            EXPECT_EQ(storedKeys(saver.ID()), (QStringList{kItemKey, kTypeKey}));
            EXPECT_EQ(saver.getValue(kTypeKey), QVariant(descriptor->typeName()));
            EXPECT_EQ(saver.getValue(kItemKey), QVariant(6));
            int const child = linkedChild(saver.ID(), kSettingsLink);
            // linkedChild gives -1 when nothing is linked, and the queries below would be
            // pointless with that.
            ASSERT_GT(child, 0);
            EXPECT_EQ(saver.getObjectID(kSettingsLink), child);
            QStringList const keys = storedKeys(child);
            QStringList expected = full ? c.fullKeys : withoutKeys(c.fullKeys, c.typeKeys);
            // The lists in the table are not all in order: NDI and Pdf put the name last, although
            // it sorts before their own key. The stored keys come back sorted by name, so the
            // expected ones must be sorted too.
            expected.sort();
            EXPECT_EQ(keys, expected);
            // Opens the child by its identifier to get real variants; the rows printed by the
            // sqlite3 tool would not tell their types.
            StoredValues const stored(child);
            for (auto const& [key, type] : c.types) {
                // After a partial save the kind's own keys are rightly absent, so there is no type
                // to check. Their absence was already covered by the comparison of the lists.
                if (keys.contains(key)) {
                    EXPECT_EQ(stored.getValue(key).userType(), type) << key.toStdString();
                }
            }
        }
    }
}

// Takes each case through a full save and a load by a second saver. The two savers share only the
// identifier, so whatever the loaded descriptor holds must have come through the store.
TEST(SourceInfoSaverSave, SavedDescriptorLoadsBackEqual)
{
    for (SaveCase const& c : saveCases()) {
        SCOPED_TRACE(c.label);
        InfoPtr const descriptor = c.make();
        SourceInfoSaver saver(descriptor, 2, false);
        ASSERT_TRUE(saver.save(true));
        auto const loaded = loadSaver(saver.ID());
        ASSERT_FALSE(loaded->info().isNull());
        EXPECT_EQ(loaded->itemID(), 2);
        EXPECT_TRUE(loaded->info()->compare(descriptor.data()));
    }
}

// Video calls and the empty kind can be held by a saver but are not stored. Saving them has to
// succeed without leaving a value or a link behind.
TEST(SourceInfoSaverSave, KindsThatAreNeverStoredWriteNothing)
{
    auto const contact = std::make_shared<core::im::Contact>(5, QStringLiteral("Ann"));
    std::vector<InfoPtr> const never{InfoPtr(new info::VideoCallInfo(contact)), InfoPtr(new info::NoneInfo())};
    for (InfoPtr const& descriptor : never) {
        SCOPED_TRACE(descriptor->typeName().toStdString());
        SourceInfoSaver saver(descriptor, 1, false);
        EXPECT_FALSE(saver.isSaveAble());
        EXPECT_EQ(saver.info(), descriptor);
        // Counts the values of the whole store, which may hold rows from elsewhere, so the test
        // compares two counts and does not expect zero.
        QString const values = storeQuery(QStringLiteral("SELECT count(*) FROM value;"));
        // True here means that nothing went wrong, not that something was stored. Callers that
        // need to know the difference have isSaveAble.
        EXPECT_TRUE(saver.save(true));
        EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value;")), values);
        EXPECT_EQ(saver.getObjectID(kSettingsLink), -1);
    }
}

// A second save must update the objects of the first. If it made new ones, each save would leave a
// stale child behind.
TEST(SourceInfoSaverSave, SavingTwiceReusesBothObjects)
{
    InfoPtr const descriptor = playlist_test::image(QStringLiteral("/p/twice.png"), 3);
    SourceInfoSaver saver(descriptor, 0, false);
    ASSERT_TRUE(saver.save(true));
    int const own = saver.ID();
    int const child = linkedChild(own, kSettingsLink);
    // Taken after the first save, when both objects exist, so any growth comes from the second
    // one.
    QString const objects = storeQuery(QStringLiteral("SELECT count(*) FROM object;"));

    // Changes the path between the saves, so that the second one has different contents to store.
    qobject_cast<info::ImageInfo*>(descriptor.data())->setFile(QStringLiteral("/p/second.png"));
    ASSERT_TRUE(saver.save(true));
    EXPECT_EQ(saver.ID(), own);
    EXPECT_EQ(linkedChild(own, kSettingsLink), child);
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM object;")), objects);
    // Checks the link from the child's side as well: linkedChild returns only the first match, so
    // a second child under the same field would go unnoticed there.
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1;").arg(own)),
              QStringLiteral("1"));
}

// An absent key is how "not cropped" is stored, so switching the crop off has to delete the key
// and not merely stop updating it. A rectangle left behind would crop the source again on the next
// load.
TEST(SourceInfoSaverSave, DisabledCropDeletesTheKeyAndLoadsTheDefault)
{
    InfoPtr const descriptor = playlist_test::image(QStringLiteral("/p/crop.png"));
    descriptor->cropInfo()->setCroppedRect(QRectF(0.1, 0.1, 0.5, 0.5));
    SourceInfoSaver saver(descriptor, 0, false);
    ASSERT_TRUE(saver.save(true));
    int const child = linkedChild(saver.ID(), kSettingsLink);
    // The key must be there first, or its absence further down would prove nothing.
    ASSERT_TRUE(storedKeys(child).contains(kCrop));

    // At once, from the crop record's signal, and again on the next full save.
    descriptor->cropInfo()->setCroppedRect(info::CropInfo::defaultCroppedRect);
    EXPECT_FALSE(storedKeys(child).contains(kCrop));
    ASSERT_TRUE(saver.save(true));
    EXPECT_FALSE(storedKeys(child).contains(kCrop));
    EXPECT_FALSE(loadSaver(saver.ID())->info()->cropInfo()->cropEnabled());
}

// While another transaction holds the store, the save has to report failure and leave nothing,
// neither in the store nor in what the saver itself reads back.
TEST(SourceInfoSaverSave, TransactionThatCannotBeOpenedWritesNothing)
{
    SourceInfoSaver saver(playlist_test::image(QStringLiteral("/p/outer.png")), 0, false);
    QString const values = storeQuery(QStringLiteral("SELECT count(*) FROM value;"));
    {
        test_support::TransactionElsewhere elsewhere;
        // Without this check the test could go on with no competing transaction, and the expected
        // failure below would have no cause.
        ASSERT_TRUE(elsewhere.isOpen());
        EXPECT_FALSE(saver.save(true));
        EXPECT_EQ(saver.getValue(kTypeKey), QVariant());
    }
    // Counted once the other transaction has ended with its block, so the comparison is made on a
    // store that is free again.
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value;")), values);
}

// A saver that opens its own transaction works inside one of its thread's (an import saving a scene's playlists
// at once): its transaction is a level in the outer one, which decides whether the descriptor is kept.
TEST(SourceInfoSaverSave, InsideAnOuterTransactionItSavesAndTheOuterDecides)
{
    // Runs the same save under both outcomes of the outer transaction. Only the end differs, so
    // the save must behave alike in the two rounds.
    for (bool const commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        QString const values = storeQuery(QStringLiteral("SELECT count(*) FROM value;"));
        SourceInfoSaver saver(playlist_test::image(QStringLiteral("/p/outer.png")), 7, false);
        {
            // The guard's scope is the transaction: the round that does not call commit relies on
            // the closing brace to roll everything back.
            core::AppSettingsObject::TransactionGuard outer;
            ASSERT_TRUE(outer.isOpen());
            // True in both rounds, because the inner level succeeds. A caller inside an outer
            // transaction cannot take it as proof that the data is kept.
            EXPECT_TRUE(saver.save(true));
            // The sqlite3 tool reads the file from outside this process, so it sees committed data
            // only. The saver's own view would already include the new values.
            EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value;")), values)
                << "nothing is committed before the outer transaction is";
            if (commit)
                EXPECT_TRUE(outer.commit());
        }
        if (!commit) {
            EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value;")), values);
            continue;
        }
        // Reached only after a commit; the identifier of the saver must now lead to a complete
        // record.
        auto const loaded = loadSaver(saver.ID());
        EXPECT_EQ(loaded->itemID(), 7);
        ASSERT_TRUE(loaded->info());
        EXPECT_EQ(loaded->info()->name(), saver.info()->name());
    }
}

// ---- Writing on change -----------------------------------------------------------------------------------------

struct ChangeCase
{
    char const* label;
    // Builds the descriptor that is saved once in full before the change is made.
    std::function<InfoPtr()> make;
    // Gets the base class and casts it statically to the kind that the case needs, so make and
    // change in one row have to agree on the kind.
    std::function<void(info::Info&)> change;
    // The keys of the child whose stored bytes change at once, in sorted order.
    QStringList changed;
};

// The expected lists show three rules. Setting a value to what it already is writes nothing. A
// setter that also renames the descriptor writes two keys, as the colour of a blank does. Some
// values are not written until the next full save: the captured-by-area flag gives an empty list,
// and a new NDI name writes only the general name, not the kind's own key.
std::vector<ChangeCase> changeCases()
{
    // Shared by the two application rows, which start from the same window, 10, and a cleared
    // flag.
    auto app = [] { return InfoPtr(new info::ApplicationInfo(10, false, QStringLiteral("Term"))); };
    return {
        {"rename",
         [] { return playlist_test::image(QStringLiteral("/a.png")); },
         [](info::Info& i) { i.setName(QStringLiteral("Renamed")); },
         {kName}},
        {"same name again",
         [] { return playlist_test::image(QStringLiteral("/a.png")); },
         [](info::Info& i) { i.setName(i.name()); },
         {}},
        {"duration",
         [] { return playlist_test::image(QStringLiteral("/a.png")); },
         [](info::Info& i) { static_cast<info::DurationInfo&>(i).setDuration(std::chrono::seconds(9)); },
         {kDuration}},
        {"crop",
         [] { return playlist_test::image(QStringLiteral("/a.png")); },
         [](info::Info& i) { i.cropInfo()->setCroppedRect(QRectF(0, 0, 0.5, 1)); },
         {kCrop}},
        {"window of an application",
         app,
         [](info::Info& i) { static_cast<info::ApplicationInfo&>(i).setWindow(11); },
         {QStringLiteral("source_info_win_id")}},
        {"captured-by-area flag waits for the full save",
         app,
         [](info::Info& i) { static_cast<info::ApplicationInfo&>(i).setCapturedByArea(true); },
         {}},
        {"colour of a blank renames it",
         [] { return InfoPtr(new info::BlankInfo(QColor(1, 2, 3))); },
         [](info::Info& i) { static_cast<info::BlankInfo&>(i).setColor(QColor(4, 5, 6)); },
         {QStringLiteral("source_info_blank_color"), kName}},
        {"file of an image",
         [] { return playlist_test::image(QStringLiteral("/a.png")); },
         [](info::Info& i) { static_cast<info::ImageInfo&>(i).setFile(QStringLiteral("/b.png")); },
         {QStringLiteral("source_info_image_path"), kName}},
        {"file of a movie",
         [] { return InfoPtr(new info::MovieInfo(QStringLiteral("/a.mov"))); },
         [](info::Info& i) { static_cast<info::MovieInfo&>(i).setFile(QStringLiteral("/b.mov")); },
         {QStringLiteral("source_info_movie_path"), kName}},
        {"area",
         [] {
             auto* a = new info::CustomAreaInfo();
             a->setArea(QRect(0, 0, 10, 10));
             return InfoPtr(a);
         },
         [](info::Info& i) { static_cast<info::CustomAreaInfo&>(i).setArea(QRect(5, 5, 10, 10)); },
         {QStringLiteral("source_info_custom_area")}},
        {"url and quality",
         [] { return InfoPtr(new info::YoutubeInfo(QStringLiteral("u1"), QStringLiteral("Y"), {})); },
         [](info::Info& i) {
             // Two setters in one case, so two separate writes add up to the two expected keys.
             static_cast<info::YoutubeInfo&>(i).setUrl(QStringLiteral("u2"));
             static_cast<info::YoutubeInfo&>(i).setQuality(info::YoutubeInfo::Quality(4));
         },
         {QStringLiteral("source_info_youtube_quality"), QStringLiteral("source_info_youtube_url")}},
        // The monitor follows at once, so that the stored name and monitor never disagree.
        {"monitor of a screen",
         [] { return InfoPtr(new info::ScreenInfo(QStringLiteral("DP-1"))); },
         [](info::Info& i) { static_cast<info::ScreenInfo&>(i).setMonitor(QStringLiteral("DP-2")); },
         {QStringLiteral("source_info_monitor"), kName}},
        {"NDI name waits for the full save",
         [] { return InfoPtr(new info::NDISourceInfo(QStringLiteral("A"))); },
         [](info::Info& i) { static_cast<info::NDISourceInfo&>(i).setNdiSourceName(QStringLiteral("B")); },
         {kName}},
    };
}

// The changed keys, taken from two snapshots of "name=bytes" rows.
QStringList changedKeys(QStringList const& before, QStringList const& after)
{
    // A changed value shows up as two different rows. With before {a=01, b=02} and after {a=01,
    // b=03}, a=01 is in both and is skipped, while b=02 and b=03 are each in one only, which gives
    // the key b.
    QStringList keys;
    for (QString const& row : after + before) {
        // True for a row found in just one snapshot, so added and deleted keys count as changed as
        // well.
        if (before.contains(row) != after.contains(row)) {
            // Cuts at the first equals sign. The bytes are printed as hexadecimal digits and bring
            // no further ones, so the part before it is the key.
            QString const key = row.section(QLatin1Char('='), 0, 0);
            // A changed value is met twice, once from each snapshot, but its key must be listed
            // once.
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    // Matches the sorted order that the table promises for its expected keys.
    keys.sort();
    return keys;
}

// Saves once, makes one change and compares the stored bytes with no further save in between, so
// every difference comes from the saver reacting to the descriptor. Comparing bytes instead of
// keys also catches values that were written with new contents.
TEST(SourceInfoSaverChange, EachSignalWritesOnlyItsValue)
{
    for (ChangeCase const& c : changeCases()) {
        SCOPED_TRACE(c.label);
        InfoPtr const descriptor = c.make();
        SourceInfoSaver saver(descriptor, 0, false);
        ASSERT_TRUE(saver.save(true));
        int const child = linkedChild(saver.ID(), kSettingsLink);
        // The saver's own record holds only the type and the item identifier, which a change of
        // the descriptor must not touch.
        QStringList const ownBefore = storedValueRows(saver.ID());
        QStringList const before = storedValueRows(child);
        c.change(*descriptor);
        EXPECT_EQ(changedKeys(before, storedValueRows(child)), c.changed);
        EXPECT_EQ(storedValueRows(saver.ID()), ownBefore);
    }
}

// A saver listens from its construction on, so a change may arrive before anything was saved. The
// new name must be in the record that the first full save leaves.
TEST(SourceInfoSaverChange, ChangesBeforeTheFirstSaveAreKeptByIt)
{
    InfoPtr const descriptor = playlist_test::image(QStringLiteral("/a.png"));
    SourceInfoSaver saver(descriptor, 0, false);
    // Not saved yet: the write makes the settings object's store object, and the full save links that one.
    descriptor->setName(QStringLiteral("Early"));
    ASSERT_TRUE(saver.save(true));
    auto const loaded = loadSaver(saver.ID());
    ASSERT_FALSE(loaded->info().isNull());
    EXPECT_EQ(loaded->info()->name(), QStringLiteral("Early"));
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM object WHERE id NOT IN (SELECT parent_id FROM object) "
                                        "AND field_name IS NULL AND id IN (SELECT object_id FROM value WHERE name = "
                                        "'source_info_name');")),
              QStringLiteral("0"));
}

// The descriptor is shared and can outlive its saver. Once the saver is gone, a change must no
// longer reach the store.
TEST(SourceInfoSaverChange, DestroyedSaverWritesNoMore)
{
    InfoPtr const descriptor = playlist_test::image(QStringLiteral("/a.png"));
    // Declared outside the block because the saver, the only way to the child, no longer exists
    // when the rows are compared.
    int child = -1;
    {
        SourceInfoSaver saver(descriptor, 0, false);
        ASSERT_TRUE(saver.save(true));
        child = linkedChild(saver.ID(), kSettingsLink);
    }
    QStringList const before = storedValueRows(child);
    descriptor->setName(QStringLiteral("After"));
    EXPECT_EQ(storedValueRows(child), before);
}

// ---- A full save that fails ------------------------------------------------------------------------------------

// Makes the store refuse every write of the key, as a full disk or a damaged file would refuse a write halfway
// through a save.
void refuseWritesOf(QString const& key)
{
    // The trigger is stored in the database file, so it also applies to this process's own
    // connection. ABORT makes the single insert fail, which the saver sees as a failed write. It
    // fires on inserts only, which the later-save test depends on when the key already exists. The
    // key is pasted into the SQL text and must not contain a quote.
    test_support::sqlite3Cli(playlist_test::settingsFile().toStdString(),
                             QStringLiteral("CREATE TRIGGER refuse_key BEFORE INSERT ON value WHEN NEW.name = '%1' "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                 .arg(key)
                                 .toStdString());
}

void acceptWritesAgain()
{
    // Has to follow each refuseWritesOf: the trigger stays in the store until it is dropped, and a
    // second one could not be made under the same name.
    test_support::sqlite3Cli(playlist_test::settingsFile().toStdString(), "DROP TRIGGER refuse_key;");
}

// Follows a saver through a failed first save, a change made while nothing is stored for it, and a
// second save that works. The descriptor in memory is what carries the change across.
TEST(SourceInfoSaverFailure, FailedFirstSaveKeepsLaterChangesForTheNextSave)
{
    // The trigger can only be made on a table that exists, so the store is opened here before the
    // sqlite3 tool works on it.
    core::settingsStore();
    InfoPtr const descriptor = playlist_test::image(QStringLiteral("/p/fail.png"), 2);
    SourceInfoSaver saver(descriptor, 4, false);
    // The settings object's store object is made inside the transaction, and the write of the path, after the
    // name and the duration, fails.
    refuseWritesOf(QStringLiteral("source_info_image_path"));
    // The save fails partway, with some values already written inside the transaction, which makes
    // the rollback worth checking.
    EXPECT_FALSE(saver.save(true));
    acceptWritesAgain();
    // The name had been written before the failing path, so zero shows that the rollback took it
    // away. The count spans the whole store, so the test needs a store that holds no other named
    // descriptor.
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value WHERE name = 'source_info_name';")),
              QStringLiteral("0"));
    // The saver must not go on believing in what was rolled back: both the type name and the link
    // have to read as missing from its own side.
    EXPECT_EQ(saver.getValue(kTypeKey), QVariant());
    EXPECT_EQ(saver.getObjectID(kSettingsLink), -1);

    // The store hands out the identifier of the rolled-back object again. A change now has no store object to
    // go to: it neither lands in that unrelated object nor makes one of its own that nothing links to.
    StoredValues bystander;
    // Made right after the failure, so that it is the object that receives the freed identifier. A
    // saver still holding the old number would write into this one.
    bystander.initIntoSettings();
    // Counted after the bystander was made, so that only an object created by the rename would
    // raise it.
    QString const objects = storeQuery(QStringLiteral("SELECT count(*) FROM object;"));
    descriptor->setName(QStringLiteral("Renamed"));
    EXPECT_FALSE(bystander.stored(kName).has_value()) << "the write went into an unrelated object";
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM value WHERE name = 'source_info_name';")),
              QStringLiteral("0"));
    EXPECT_EQ(storeQuery(QStringLiteral("SELECT count(*) FROM object;")), objects);

    // With writes accepted again, the saver has to build a new child, as the earlier one went with
    // the rollback.
    ASSERT_TRUE(saver.save(true));
    int const child = linkedChild(saver.ID(), kSettingsLink);
    EXPECT_NE(child, bystander.ID());
    auto const loaded = loadSaver(saver.ID());
    ASSERT_FALSE(loaded->info().isNull());
    // The rename was not stored when it happened; it arrives now because a full save writes the
    // descriptor's current values.
    EXPECT_EQ(loaded->info()->name(), QStringLiteral("Renamed"));
    EXPECT_EQ(loaded->itemID(), 4);
    EXPECT_EQ(qobject_cast<info::ImageInfo*>(loaded->info().data())->file(), QStringLiteral("/p/fail.png"));
}

// The counterpart to the failed first save. Here the child was committed earlier, so the failure
// must not make the saver forget it.
TEST(SourceInfoSaverFailure, FailedLaterSaveKeepsTheSavedObjects)
{
    core::settingsStore();
    InfoPtr const descriptor = playlist_test::image(QStringLiteral("/p/kept.png"), 2);
    SourceInfoSaver saver(descriptor, 4, false);
    // This success is the point of the test: it commits the child that has to survive the failure
    // below.
    ASSERT_TRUE(saver.save(true));
    int const child = linkedChild(saver.ID(), kSettingsLink);

    refuseWritesOf(QStringLiteral("source_info_image_path"));
    // The path already has a stored value this time, and writing it again must still fail for the
    // test to mean anything.
    EXPECT_FALSE(saver.save(true));
    acceptWritesAgain();
    EXPECT_EQ(linkedChild(saver.ID(), kSettingsLink), child);

    // Unlike after a failed first save, the child still exists, so the rename has to be written to
    // it at once.
    descriptor->setName(QStringLiteral("Still written"));
    // Reads through a new object opened on the child's identifier, not through the saver, so it
    // shows what the store holds.
    EXPECT_EQ(StoredValues(child).stored(kName), QVariant(QStringLiteral("Still written")));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
