// Stores a scene whose live box shows the synthetic camera in the settings store of VEZMORA_DATA_HOME, the way the
// program keeps the user's scenes, so that a later start of the program composes it. With "--check" it reports
// instead whether the stored live box shows that camera (exit code 0 when it does). With "--unforced" it also
// stores that the virtual camera keeps its standard sizes (no forced output size) and that the engine renders while
// its window is hidden, so that frames reach the virtual camera before any application reads it. With
// "--effect <package>" it also adds the effect package to the effect catalogue and puts it in the live box's effect
// stack, as the effects panel does. With "--replace <picture> <background>" the live box shows the picture instead
// of the camera, and its virtual background replaces the picture's screen colour, found by the automatic set-up,
// with the background file, as the background replacement panel does. With "--title <text>" the live box also
// gets a title from the first title package of the data folder, with that text, switched on as the titles panel
// does, so that a later start brings it on air. With "--overlays <text>" the live box also gets that text, the clock
// and a blurred rectangle. With "--api <port> <key phrase>" the engine also renders while hidden, and the
// remote-control server is to run on 127.0.0.1 and that port with the MD5 of the phrase as its key. With "--layers
// <count>" the live box holds that many layers, each showing the camera, so that its layer list has as many rows.
// With "--movie <file>" the live box plays the movie file instead of the camera, over and over; "--movie <file> --api
// <port> <key phrase>" does both. With "--desktop" the live box captures the whole desktop instead of the camera, as
// the source menu's screen entry does. With "--overlay-when-hidden" closing the main window brings up Overlay Mode
// (the general setting "show_overlay_when_hidden" on).

#include "core/core/sample_sender.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/misc/leak_check_gl_driver.h"
#include "libcore/settings/general.h"
#include "libcore/settings/remote_control.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/i_algorithm_settings.h"
#include "libcore/video/chromakey/i_setupable.h"
#include "libcore/video/core.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "platform/capture/synthetic_camera.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QSharedPointer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Adds the package to the running catalogue and puts it on top of the box's effect stack (made when the box has
// none). False when the catalogue did not take the package or the stack refused it.
bool putEffect(core::video::box::IBox* box, QString const& package)
{
    namespace effects = core::video::effects;
    effects::Explorer* const explorer = effects::Explorer::instance();
    effects::EffectHash const hash = effects::calculateHash(package);
    explorer->addEffect(package);
    explorer->waitForJobs(-1);
    // The catalogue files the effect on this thread once its worker has described it.
    QElapsedTimer clock;
    clock.start();
    while (explorer->effectPath(hash).isEmpty() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (explorer->effectPath(hash).isEmpty()) {
        std::fprintf(stderr, "the catalogue did not take %s\n", package.toLocal8Bit().constData());
        return false;
    }
    QSharedPointer<core::video::EffectsObjectItem> item;
    for (auto const& object : box->objects()) {
        if (!item)
            item = object.dynamicCast<core::video::EffectsObjectItem>();
    }
    if (!item) {
        item = QSharedPointer<core::video::EffectsObjectItem>(static_cast<core::video::EffectsObjectItem*>(
            box->createObjectItem(core::video::IObjectItem::Type::EffectStack, true)));
        box->objectList()->appendObject(item);
    }
    if (item->effectsStack()->pushBack(hash) < 0) {
        std::fprintf(stderr, "the stack refused the effect\n");
        return false;
    }
    return true;
}

// Runs the key's automatic set-up on the picture and waits for its result, which arrives on this thread.
bool setUpFrom(core::video::chromakey::Chromakey* key, QString const& picture)
{
    key->autosetupByImage(QImage(picture));
    auto const* settings =
        dynamic_cast<core::video::chromakey::ISetupable const*>(key->currentAlgorithmSettings().get());
    QElapsedTimer clock;
    clock.start();
    while (settings && !settings->isValid() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!settings || !settings->isValid()) {
        std::fprintf(stderr, "the key's automatic set-up found no screen in %s\n", picture.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// Adds the title object to the box (when it has none), makes a title from the default design with the text and
// switches it on. False when the box has no title model or no design was found.
bool putTitle(core::video::box::IBox* box, QString const& text)
{
    bool hasObject = false;
    for (auto const& object : box->objects())
        hasObject = hasObject || object->type() == core::video::IObjectItem::Type::Title;
    if (!hasObject) {
        if (core::video::IObjectItem* item = box->createObjectItem(core::video::IObjectItem::Type::Title, true))
            box->objectList()->appendObject(QSharedPointer<core::video::IObjectItem>(item));
    }
    auto const model = box->lowerThirdModel();
    if (!model) {
        std::fprintf(stderr, "the live box has no title model\n");
        return false;
    }
    core::video::lower_third::MetaInfo const created = model->createNewLowerThird();
    if (!created.isValid()) {
        std::fprintf(stderr, "no title package to make a title from\n");
        return false;
    }
    core::video::lower_third::Title title = created.title;
    title.text = text;
    model->changeTitleUserLowerThird(created.id, title);
    model->activateUserLowerThird(created.id);
    return model->getUserLowerThird(created.id).enabled;
}

// Puts a white-on-black text in the lower right, the clock and a blurred rectangle in the upper left on the box,
// as the text, clock and drawing panels do.
void putOverlays(core::video::box::IBox* box, QString const& text)
{
    using core::video::IObjectItem;
    auto* const textItem =
        static_cast<core::video::TextObjectItem*>(box->createObjectItem(IObjectItem::Type::Text, true));
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(textItem));
    auto const overlay = textItem->textInterface();
    overlay->setText(text);
    overlay->setTextColor(Qt::white);
    overlay->setBackgroundColor(Qt::black);
    overlay->setRect(QRectF(0.55, 0.72, 0.4, 0.2));
    overlay->setEnabled(true);

    auto* const timeItem =
        static_cast<core::video::TimeObjectItem*>(box->createObjectItem(IObjectItem::Type::Time, true));
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(timeItem));
    timeItem->timeInterface()->clock()->enable();

    auto const blur = box->blurInterface();
    blur->setVisible(true);
    blur->setVertices({{QPointF(0.05, 0.3), QPointF(0.45, 0.65)}});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    bool const check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
    bool const unforced = argc > 1 && std::strcmp(argv[1], "--unforced") == 0;
    QString const effect =
        argc > 2 && std::strcmp(argv[1], "--effect") == 0 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool const replace = argc > 3 && std::strcmp(argv[1], "--replace") == 0;
    QString const picture = replace ? QString::fromLocal8Bit(argv[2]) : QString();
    QString const background = replace ? QString::fromLocal8Bit(argv[3]) : QString();
    QString const titleText =
        argc > 2 && std::strcmp(argv[1], "--title") == 0 ? QString::fromLocal8Bit(argv[2]) : QString();
    QString const overlayText =
        argc > 2 && std::strcmp(argv[1], "--overlays") == 0 ? QString::fromLocal8Bit(argv[2]) : QString();
    // "--api" may follow "--movie <file>": the movie plays in a program that the API then drives.
    int const apiAt = argc > 3 && std::strcmp(argv[1], "--api") == 0                                           ? 1
                      : argc > 5 && std::strcmp(argv[1], "--movie") == 0 && std::strcmp(argv[3], "--api") == 0 ? 3
                                                                                                               : 0;
    bool const api = apiAt > 0;
    int const layerCount = argc > 2 && std::strcmp(argv[1], "--layers") == 0 ? std::atoi(argv[2]) : 1;
    QString const movie =
        argc > 2 && std::strcmp(argv[1], "--movie") == 0 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool const desktop = argc > 1 && std::strcmp(argv[1], "--desktop") == 0;
    bool const overlayWhenHidden = argc > 1 && std::strcmp(argv[1], "--overlay-when-hidden") == 0;
    QString const camera = QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);

    core::settings::initializeGlobalSettings();
    core::settings::Settings* const settings = core::settings::globalSettings();
    settings->general()->setVideoRenderType(core::video::RenderType::Software);
    if (unforced)
        settings->general()->setForceDriverOutputResolution(false);
    if (overlayWhenHidden)
        settings->general()->setShowOverlayWhenHiddenEnabled(true);
    if (api) {
        core::settings::Api* const group = settings->general()->api();
        group->initFromStore();
        group->setBindingAddress(QStringLiteral("127.0.0.1"));
        group->setPort(QString::fromLocal8Bit(argv[apiAt + 1]).toULong());
        group->setHashedAccessKey(core::api::json::calculateMd5Hash(QString::fromLocal8Bit(argv[apiAt + 2])));
        group->setServerStarted(true, true);
    }
    core::media::camera::Explorer::initialize();
    core::video::effects::Explorer::initialize();
    int code = 0;
    {
        core::SampleSender sender;
        auto engine = std::make_unique<core::video::Core>(&sender, nullptr, settings);
        engine->init();
        core::video::box::ICollection* const collection = engine->boxCollection();
        core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
        // Let go of the layer before the engine goes: its player's sources belong to the engine.
        auto layer = live ? live->activeLayer() : core::video::box::IBox::LayerPtr();
        if (!layer) {
            std::fprintf(stderr, "no live box with a layer\n");
            code = 2;
        } else if (check) {
            auto const playlist = layer->player()->playlist();
            bool found = false;
            for (int id : playlist->orderedIdentifiers()) {
                auto const item = playlist->item(id);
                found = found || (item.dynamicCast<core::video::source::info::CameraInfo>() && item->name() == camera);
            }
            code = found ? 0 : 1;
            std::printf("%s\n", code == 0 ? "camera" : "no camera");
        } else {
            // The live box shows this one source alone: a first start has put the first camera into it already,
            // and a picture pushed behind that camera would never be the item played.
            layer->player()->playlist()->clear();
            if (replace) {
                layer->player()->playlist()->pushSource(
                    QSharedPointer<core::video::source::info::ImageInfo>::create(picture));
                layer->chromakey()->setSetupMode(core::video::chromakey::SetupMode::autosetup);
                core::video::virtual_background::VirtualBackground* const virtualBackground =
                    layer->virtualBackground();
                virtualBackground->setMode(core::video::virtual_background::Replace);
                virtualBackground->setUseChromakey(true);
                virtualBackground->setBackgroundImageBlurred(false);
                virtualBackground->setBackground(background);
                virtualBackground->enable();
                // The key is stored set up, as after the user's own automatic set-up: a start does not depend on
                // which of its first frames a set-up would see.
                if (!setUpFrom(layer->chromakey(), picture))
                    code = 5;
            } else if (!movie.isEmpty()) {
                layer->player()->playlist()->pushSource(
                    QSharedPointer<core::video::source::info::MovieInfo>::create(movie));
                layer->player()->setLoopingMode(core::video::player::IPlayer::One);
            } else if (desktop) {
                layer->player()->playlist()->pushSource(
                    QSharedPointer<core::video::source::info::FullScreenInfo>::create());
            } else {
                layer->player()->playlist()->pushSource(
                    QSharedPointer<core::video::source::info::CameraInfo>::create(camera));
            }
            layer->player()->play();
            for (int more = 1; more < layerCount; ++more) {
                auto const added = live->createLayer();
                if (!added) {
                    std::fprintf(stderr, "the live box took only %d layers\n", more);
                    code = 7;
                    break;
                }
                added->player()->playlist()->pushSource(
                    QSharedPointer<core::video::source::info::CameraInfo>::create(camera));
                added->player()->play();
            }
            engine->setRenderWhileHidden(unforced || api);
            if (!overlayText.isEmpty())
                putOverlays(live, overlayText);
            if (!effect.isEmpty() && !putEffect(live, effect)) {
                code = 4;
            } else if (!titleText.isEmpty() && !putTitle(live, titleText)) {
                code = 6;
            } else if (!engine->saveToSettings(true)) {
                std::fprintf(stderr, "the scene was not stored\n");
                code = 3;
            }
        }
        layer.reset();
        engine.reset();
    }
    core::video::effects::Explorer::deinitialize();
    core::media::camera::Explorer::deinitialize();
    core::settings::deinitializeGlobalSettings();
    return code;
}
