// The introspector on a real engine root: the project's presets by slot with the global box first, a box that is
// not there, layers with their playlists, object positions across kinds and past empty entries, the audio player,
// and a title exported as a real title package through a private temporary folder.

#include "libcore/audio/i_core.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/info/introspector.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/text/text.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/titles/records.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/support/engine_root.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace introspector_test {

using core::info::Introspector;
using core::video::IObjectItem;
using core::video::box::IBox;
namespace source = core::video::source::info;

// A box that lists a real box's layers and objects with empty entries among them, as the box interface allows;
// everything else is the plainest answer, since the introspector asks only for the two lists here.
class GappedBox : public IBox
{
public:
    // Gaps are inserted one after another, so each position counts the gaps before it. With
    // objects A, B, C and gaps {0, 3} the list becomes empty, A, B, empty, C.
    GappedBox(IBox* real, std::vector<int> layerGaps, std::vector<int> objectGaps)
        : m_real(real), m_layerGaps(std::move(layerGaps)), m_objectGaps(std::move(objectGaps))
    {}

    // Works on its own copy of the list, so the real box never gets the empty entries. A gap may
    // be at most the length the list has at that moment.
    QList<LayerPtr> layers() const override
    {
        QList<LayerPtr> list = m_real->layers();
        for (int const gap : m_layerGaps)
            list.insert(gap, LayerPtr());
        return list;
    }
    // Builds the list anew on each call, by the same rule as layers().
    std::vector<QSharedPointer<IObjectItem>> objects() override
    {
        std::vector<QSharedPointer<IObjectItem>> list = m_real->objects();
        for (int const gap : m_objectGaps)
            list.insert(list.begin() + gap, QSharedPointer<IObjectItem>());
        return list;
    }

    bool isPreviewBox() const override { return false; }
    bool isLiveBox() const override { return false; }
    bool isGlobalBox() const override { return false; }
    bool setPipMode(core::video::pip::Type) override { return false; }
    core::video::pip::Type pipMode() const override { return core::video::pip::FreePip; }
    // Counts the empty entries too, so that it agrees with layers(): two real layers and one gap
    // give 3.
    int layerCount() const override { return layers().size(); }
    LayerPtr createLayer() override { return {}; }
    LayerPtr createPlaylist() override { return {}; }
    LayerPtr importLayer(QByteArray const&) override { return {}; }
    QByteArray exportLayer(LayerPtr const&) const override { return {}; }
    void removeLayer(LayerPtr const&) override {}
    bool canRemoveLayers() const override { return false; }
    bool swapLayers(LayerPtr const&, IBox*, LayerPtr const&) override { return false; }
    bool spliceLayer(IBox*, LayerPtr const&, QRectF const&) override { return false; }
    void enableEditMode(bool) override {}
    void enableLiveMode(bool) override {}
    LayerPtr activeLayer() const override { return {}; }
    void setActiveLayer(LayerPtr const&) override {}
    void setLayersOrder(QList<LayerPtr> const&) override {}
    void setDefaultLayersGeometry() override {}
    std::shared_ptr<core::video::ObjectList> objectList() override { return {}; }
    bool canPassLayer() const override { return false; }
    std::shared_ptr<core::video::box::IMotionDetector> motionDetector() override { return {}; }
    QSharedPointer<core::video::blur::IBlur> blurInterface() override { return {}; }
    QSharedPointer<core::video::mouse::IMouse> mouseInterface() override { return {}; }
    LayerPtr layerAtPoint(QPointF const&) const override { return {}; }
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> lowerThirdModel() override { return {}; }
    void drawPreview(QPainter*, QRectF const&) const override {}
    QSize previewSize() const override { return {}; }
    QSize outputSize() const override { return {}; }
    void drawForUser(QPainter*, QRectF const&) const override {}
    void clear() override {}
    void mute() override {}
    void unmute() override {}
    bool isMuted() const override { return false; }
    void setName(QString const&) override {}
    QString name() const override { return {}; }
    void setClearColor(QColor const&) override {}
    int id() const override { return -5; }
    bool isHidden() const override { return false; }
    void setHidden(bool) override {}
    IObjectItem* createObjectItem(IObjectItem::Type, bool) override { return nullptr; }
    void resetTextCreation() override {}

private:
    // Not owned. The real box must outlive this wrapper, since both lists are read from it on each
    // call.
    IBox* m_real;
    // Positions in the finished list when given in ascending order, because a later insertion then
    // never moves an earlier gap.
    std::vector<int> m_layerGaps;
    std::vector<int> m_objectGaps;
};

// Gives each test a fresh engine root and an introspector on it, so boxes, layers and playlists
// changed by one test do not reach the next.
class IntrospectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT inside the helper leaves only the helper. This wrapper makes SetUp()
        // stop as well, before an engine is built without its title packages.
        ASSERT_NO_FATAL_FAILURE(test_support::installTitlePackages());
        m_root = std::make_unique<test_support::Root>();
        // The introspector gets a plain pointer and does not keep the root alive.
        m_introspector = std::make_unique<Introspector>(m_root->root.get());
    }
    void TearDown() override
    {
        // Goes first, because it was given a pointer to the root that the next line destroys.
        m_introspector.reset();
        m_root.reset();
    }

    // Asks the root anew each time, so it can be used only between SetUp() and TearDown(). The
    // pointer belongs to the engine, not to the caller.
    core::video::box::ICollection* collection() const { return m_root->video()->boxCollection(); }
    IBox* firstBox() const { return collection()->boxAtIndex(0); }

    std::unique_ptr<test_support::Root> m_root;
    std::unique_ptr<Introspector> m_introspector;
};

TEST_F(IntrospectorTest, ProjectKeysPresetsBySlotWithTheGlobalBoxFirst)
{
    // Slot 0 already has a box when the engine starts, so only slots 1 to 3 are made here. A
    // result above 0 means that the box was created.
    for (std::size_t index = 1; index <= 3; ++index)
        ASSERT_GT(collection()->createBoxAtIndex(index), 0);
    // Slots count from 0, so the fourth box is at index 3.
    collection()->boxAtIndex(3)->setName(QStringLiteral("Fourth"));

    core::info::ProjectInfo const project = m_introspector->projectInfo();
    std::vector<int> keys;
    for (auto const& [key, preset] : project.presets) {
        keys.push_back(key);
        // The same number is kept twice, as the map's key and in the record, and the two must
        // agree.
        EXPECT_EQ(preset.index, key);
    }
    // The global box has key -1, which sorts ahead of slot 0 and so puts it first.
    EXPECT_EQ(keys, (std::vector<int>{-1, 0, 1, 2, 3}));
    EXPECT_EQ(project.presets.at(3).name, "Fourth");
    EXPECT_EQ(project.presets.at(-1).name, collection()->globalBox()->name());
    EXPECT_FALSE(project.presets.at(0).layers.empty());
    // This test neither opens nor saves a project, so there is no path to report.
    EXPECT_TRUE(project.filePath.isEmpty());
    EXPECT_TRUE(project.hasMicrophones);
    EXPECT_TRUE(project.hasAudioPlaylist);
    // A project package keeps no previews, so its records draw none.
    for (auto const& [key, preset] : project.presets)
        EXPECT_TRUE(preset.preview.isNull()) << key;

    // The live box's preview is the box's own picture size, and it says it is live.
    core::info::PresetInfo const live = m_introspector->presetInfo(collection()->liveBoxID());
    // Asked for one box by its id, the introspector does draw a preview, unlike the project
    // records above.
    EXPECT_TRUE(live.live);
    EXPECT_EQ(live.preview.size(), collection()->boxByID(collection()->liveBoxID())->previewSize());
}

TEST_F(IntrospectorTest, ABoxThatIsNotThereAndNoRootGiveDefaults)
{
    // An id that none of the boxes has. The answer is a default record and not an error.
    core::info::PresetInfo const missing = m_introspector->presetInfo(987654);
    // -2 means that no box was found. It has to differ from -1, which is the index of the global
    // box.
    EXPECT_EQ(missing.index, -2);
    EXPECT_TRUE(missing.name.isEmpty());
    EXPECT_TRUE(missing.preview.isNull());
    EXPECT_TRUE(missing.layers.empty());
    EXPECT_EQ(missing.objects.objectsCount(), 0u);

    // The fixture's engine is still running, so the id in the next check is a real one. The
    // default record comes back only because this introspector has no root.
    Introspector const without(nullptr);
    EXPECT_EQ(without.presetInfo(collection()->liveBoxID()).index, -2);
    core::info::ProjectInfo const project = without.projectInfo();
    EXPECT_TRUE(project.presets.empty());
    EXPECT_TRUE(project.microphones.empty());
    EXPECT_TRUE(without.microphonesInfo().empty());
    // Without a root the record keeps its initial values, index 0 and a playlist present. That
    // differs from an engine whose playlist was deleted, which gives -1 and false in the audio
    // test below.
    EXPECT_EQ(without.audioPlaylistInfo().activatedItemIndex, 0);
    EXPECT_TRUE(without.audioPlaylistInfo().havePlaylist);
}

TEST_F(IntrospectorTest, LayersKeepTheirPlaylistOrderAndEmptyEntriesTakeAPosition)
{
    IBox* const box = firstBox();
    // Tops the box up to two layers, however many it starts with. The ASSERT also ends the loop if
    // a layer cannot be made, which would otherwise repeat forever.
    while (box->layerCount() < 2)
        ASSERT_TRUE(box->createLayer());
    // Taken after the loop, so that it holds the new layers too.
    QList<IBox::LayerPtr> const layers = box->layers();
    // Only the second layer is changed here, so its record can be told from the first one's.
    layers[1]->setLock(true);
    // Three different kinds, so the list of kinds is enough to prove the order.
    layers[1]->player()->playlist()->pushSources({QSharedPointer<source::ImageInfo>::create("/media/a.png"),
                                                  QSharedPointer<source::CameraInfo>::create("Camera"),
                                                  QSharedPointer<source::PdfInfo>::create("/media/d.pdf")});

    std::vector<core::info::LayerInfo> const infos = m_introspector->getLayerInfos(box);
    ASSERT_EQ(infos.size(), std::size_t(layers.size()));
    EXPECT_EQ(infos[1].index, 1);
    EXPECT_TRUE(infos[1].locked);
    EXPECT_EQ(infos[1].geometry, layers[1]->geometry());
    std::vector<source::Type> kinds;
    for (core::info::SourceInfo const& item : infos[1].sources) {
        kinds.push_back(item.info->type());
        EXPECT_FALSE(item.archived);
    }
    EXPECT_EQ(kinds, (std::vector<source::Type>{source::Type::Image, source::Type::Camera, source::Type::Pdf}));

    // An empty entry at position 1 moves the second layer to 2.
    GappedBox gapped(box, {1}, {});
    std::vector<core::info::LayerInfo> const gappedInfos = m_introspector->getLayerInfos(&gapped);
    // An empty entry gives no record of its own: the wrapper lists one entry more than the box,
    // yet the number of records stays the same.
    ASSERT_EQ(gappedInfos.size(), infos.size());
    EXPECT_EQ(gappedInfos[0].index, 0);
    // The list is now layer 0, empty, layer 1. The record holds the place in that list, 2, and not
    // its place among the records, 1.
    EXPECT_EQ(gappedInfos[1].index, 2);
    // The sources still belong to the layer that moved, so skipping the gap did not mix up the
    // layers.
    EXPECT_EQ(gappedInfos[1].sources.size(), 3u);
}

TEST_F(IntrospectorTest, ObjectsCountPositionsAcrossKindsAndPastEmptyEntries)
{
    IBox* const box = firstBox();
    // Kept as the concrete text type, because textInterface() is needed before the item goes into
    // the list.
    auto const text = QSharedPointer<core::video::TextObjectItem>::create();
    text->textInterface()->setText(QStringLiteral("On air"));
    box->objectList()->appendObject(text);
    // The time object stands between two texts, so a count kept separately for each kind would
    // give the second text 1 instead of 2.
    box->objectList()->appendObject(QSharedPointer<core::video::TimeObjectItem>::create());
    box->objectList()->appendObject(QSharedPointer<core::video::TextObjectItem>::create());
    // Exactly the three objects just added: the positions below depend on the box having had none
    // before.
    ASSERT_EQ(box->objects().size(), 3u);

    core::info::ObjectsInfo const plain = m_introspector->getObjectInfos(box);
    ASSERT_EQ(plain.texts.size(), 2u);
    ASSERT_EQ(plain.times.size(), 1u);
    // Records are split by kind, while index is the place in the box's one list: the texts are at
    // 0 and 2, the time at 1.
    EXPECT_EQ(plain.texts[0].index, 0);
    EXPECT_EQ(plain.texts[0].text, "On air");
    EXPECT_TRUE(plain.texts[0].fontScaleFactor.has_value());
    EXPECT_EQ(plain.times[0].index, 1);
    EXPECT_EQ(plain.texts[1].index, 2);

    // Empty entries before the first and the last object.
    GappedBox gapped(box, {}, {0, 3});
    // The list is now empty, text, time, empty, text, so the objects are found at 1, 2 and 4. Gap
    // 3 was counted after gap 0 had already moved them all by one.
    core::info::ObjectsInfo const spaced = m_introspector->getObjectInfos(&gapped);
    ASSERT_EQ(spaced.texts.size(), 2u);
    EXPECT_EQ(spaced.texts[0].index, 1);
    EXPECT_EQ(spaced.times[0].index, 2);
    EXPECT_EQ(spaced.texts[1].index, 4);
}

TEST_F(IntrospectorTest, AudioPlayerWithoutAndWithAPlaylist)
{
    QSharedPointer<core::audio::player::IPlayer> const player = m_root->root->audioCore()->player();
    ASSERT_TRUE(player);
    // The engine starts with an audio playlist, as hasAudioPlaylist shows in the project test, so
    // it has to be removed to get the case without one.
    player->deletePlaylist();
    core::info::AudioPlaylistInfo const none = m_introspector->audioPlaylistInfo();
    EXPECT_FALSE(none.havePlaylist);
    // With no playlist there is no item to point at, and -1 cannot be mistaken for the first item,
    // 0.
    EXPECT_EQ(none.activatedItemIndex, -1);
    EXPECT_TRUE(none.items.empty());

    ASSERT_TRUE(player->createPlaylist());
    // The source is only put in the list and never started, so nothing has to answer at this
    // address.
    player->playlist()->pushRadioSource(QStringLiteral("http://127.0.0.1:9/stream"));
    core::info::AudioPlaylistInfo const radio = m_introspector->audioPlaylistInfo();
    EXPECT_TRUE(radio.havePlaylist);
    ASSERT_EQ(radio.items.size(), 1u);
    // A radio source has no file, so fileName carries its address unchanged.
    EXPECT_EQ(radio.items[0].fileName, "http://127.0.0.1:9/stream");
    EXPECT_EQ(radio.items[0].type, "Radio");
}

TEST_F(IntrospectorTest, ATitleIsExportedAsARealTitlePackageAndItsFolderRemoved)
{
    IBox* const box = firstBox();
    // The box's own model. The same one makes the title, backs the object and is asked for the
    // missing title below.
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> const model = box->lowerThirdModel();
    ASSERT_TRUE(model);
    core::video::lower_third::MetaInfo const title = model->createNewLowerThird();
    // Without a design there is no package to export, so the test stops here with a clear reason
    // instead of failing further down.
    ASSERT_FALSE(title.vzlt2Path.isEmpty()) << "no title design was loaded";
    // getObjectInfos() finds titles through the objects of the box, so the model needs an object
    // that refers to it.
    box->objectList()->appendObject(QSharedPointer<core::video::LowerThirdObjectItem>::create(model));

    // The export's own folder inside the temporary folder goes again; a file of the old fixed name stays alone.
    test_support::TempFolder temp;
    // Points the process at the private folder for as long as it lives. Being an object, it takes
    // the variable away again even when an ASSERT leaves the test early.
    struct TemporaryFolderVariable
    {
        explicit TemporaryFolderVariable(std::string const& path)
        {
            // On Unix, Qt reads TMPDIR each time it is asked for the temporary folder, so setting
            // it now affects the export that follows.
            qputenv("TMPDIR", QByteArray::fromStdString(path));
        }
        ~TemporaryFolderVariable() { qunsetenv("TMPDIR"); }
    };
    // Built in place, because a temporary that was copied in would be destroyed at once and its
    // destructor would unset the variable. The optional lets the test end the redirection before
    // its scope does.
    std::optional<TemporaryFolderVariable> variable(std::in_place, temp.str());
    QString const planted = QString::fromStdString(temp.str()) + "/lower_third_preset.vzlt2";
    {
        // The inner scope closes the file, so its content is on disk before the export runs.
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }
    core::info::ObjectsInfo const objects = m_introspector->getObjectInfos(box);
    // An id that the one new title does not have. It is asked while the private folder is still in
    // force, so anything this failed request left behind would show up in the listing below.
    std::optional<core::info::TitleInfo> const missing = m_introspector->titleInfo(title.id + 1000, model);
    // Both calls that may use the temporary folder are done, so the rest of the test runs without
    // the redirection.
    variable.reset();

    EXPECT_FALSE(missing.has_value());
    ASSERT_EQ(objects.lowerThirds.size(), 1u);
    ASSERT_EQ(objects.lowerThirds[0].titles.size(), 1u);
    core::info::TitleInfo const& exported = objects.lowerThirds[0].titles[0];
    EXPECT_EQ(exported.id, title.id);
    ASSERT_FALSE(exported.exportedData.isEmpty());
    // Only the planted file may be left. This has to be checked before the copy below is written
    // into the same folder.
    EXPECT_EQ(QDir(QString::fromStdString(temp.str())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"lower_third_preset.vzlt2"});
    // The name alone is not enough: the content shows that the export did not write over the file.
    QFile file(planted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "someone else's");

    // What the record carries is a whole archive.
    QString const copy = QString::fromStdString(temp.str()) + "/copy.vzlt2";
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(exported.exportedData);
    // Closing writes out what is still buffered. Otherwise unzip could read a file that is cut
    // short.
    out.close();
    QProcess unzip;
    // With -t unzip checks each entry against its checksum and extracts nothing.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), copy});
    // Also false when the program cannot be started, so the test needs unzip on the machine.
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

TEST_F(IntrospectorTest, ALayersKeyingMattingBackgroundAndPlayerAreRecorded)
{
    // All settings in this test are made on the engine's own layer and then read back through the
    // functions that make the records.
    IBox::LayerPtr const layer = firstBox()->layers().at(0);
    core::video::chromakey::IChromakey* const key = layer->chromakey();
    key->setBlurRadius(3);
    key->setAlgorithmType(core::video::chromakey::AlgorithmType::hsl_keying);
    core::info::ChromakeyInfo const hsl = core::info::getChromakeyInfo(key);
    EXPECT_EQ(hsl.blurRadius, 3u);
    ASSERT_TRUE(hsl.algorithm);
    EXPECT_EQ(hsl.algorithm->type(), core::video::chromakey::AlgorithmType::hsl_keying);
    // The record holds a class of its own for each algorithm, so besides the type value the class
    // has to match.
    EXPECT_TRUE(std::dynamic_pointer_cast<core::info::chromakey::HSL>(hsl.algorithm));
    // Switches the same chroma key to the other algorithm. The next record must carry that
    // algorithm's class and not the one from before.
    key->setAlgorithmType(core::video::chromakey::AlgorithmType::yuv_ellipsoid);
    core::info::ChromakeyInfo const yuv = core::info::getChromakeyInfo(key);
    ASSERT_TRUE(std::dynamic_pointer_cast<core::info::chromakey::YUVEllipsoid>(yuv.algorithm));

    layer->portraitMattingEffect()->setBlurPower(7);
    // A negative value, to show that the sign survives in the record.
    layer->portraitMattingEffect()->setAlphaDilationPower(-4);
    core::info::PortraitMattingInfo const matting = core::info::getPortraitMattingInfo(layer->portraitMattingEffect());
    EXPECT_EQ(matting.blurPower, 7);
    EXPECT_EQ(matting.alphaDilation, -4);
    // No model was chosen for this layer, so the record says None although the powers are set.
    EXPECT_EQ(matting.modelType, core::video::portrait_matting::ModelType::None);

    // The engine's mode and chroma-key switch fold into one value: keying counts only when replacing.
    namespace vb = core::video::virtual_background;
    struct Case
    {
        vb::Mode mode;
        bool chromakey;
        core::info::virtual_background::Mode recorded;
    };
    core::video::virtual_background::IVirtualBackground* const background = layer->virtualBackground();
    // The switch matters only together with Replace: Blur with keying on is still Blur, while
    // Replace with keying on becomes Chromakey.
    for (Case const& c : {Case{vb::Blur, false, core::info::virtual_background::Blur},
                          Case{vb::Blur, true, core::info::virtual_background::Blur},
                          Case{vb::Replace, false, core::info::virtual_background::Replace},
                          Case{vb::Replace, true, core::info::virtual_background::Chromakey}}) {
        background->setMode(c.mode);
        background->setUseChromakey(c.chromakey);
        // Reads both settings back first, so that a setting the engine did not accept is not taken
        // for an error in the record.
        ASSERT_EQ(background->mode(), c.mode);
        ASSERT_EQ(background->isUseChromakey(), c.chromakey);
        core::info::VirtualBackgroundInfo const info = core::info::getBackgroundInfo(background);
        EXPECT_EQ(info.mode, c.recorded) << int(c.mode) << " " << c.chromakey;
        EXPECT_FALSE(info.archived);
    }

    core::video::player::Player* const player = layer->player();
    // Set through what transition() returns. The record is read from the player later, so these
    // calls must reach the player's own transition.
    player->transition().setType(core::video::transition::Type::Crossfade);
    player->transition().setDuration(std::chrono::milliseconds(700));
    player->setLoopingMode(core::video::player::IPlayer::All);
    player->playlist()->setCommonDuration(core::video::player::PlayList::Seconds(12));
    // One record gathers values from three places: the transition, the player itself and its
    // playlist.
    core::info::PlayerInfo const info = m_introspector->playerInfo(player);
    EXPECT_EQ(info.transition.type, core::video::transition::Type::Crossfade);
    EXPECT_EQ(info.transition.duration, std::chrono::milliseconds(700));
    EXPECT_EQ(info.loopingMode, core::video::player::IPlayer::All);
    EXPECT_EQ(info.playlist.commonDuration, std::chrono::seconds(12));
}

} // namespace introspector_test
