// Makes the template presets the program ships: each is a scene built on a private engine root and written by the
// engine's own preset export, as a template with its preview, its pictures packed inside. The program works in a
// home folder of its own, so it never reads or writes the user's data, and needs no display.
//
// vezmora-template-maker <output folder>: writes <output folder>/<group>/<name>.vzbox for each template.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/projects.h"
#include "core/video/driver/i_driver.h"
#include "core/virtual_device/virtual_device_environment.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The virtual camera of a maker's engine: nobody reads it.
class UnreadCamera : public core::video::driver::IDriver
{
public:
    // The engine needs a driver to run, so this one takes every call and does nothing: frames are
    // dropped and no clients are reported.
    void setVideoCore(core::video::ICore*) override {}
    std::vector<int> clients() override { return {}; }
    std::vector<core::video::driver::ClientInfo> clientsInfo() override { return {}; }
    void push(std::shared_ptr<core::media::ImageSample> const&) override {}
};

// Keeps the engine from touching the system: an install request does nothing, and the extension is
// reported as not running.
class NoExtension : public core::IExtensionRequests
{
public:
    void install() override {}
    bool checkIsRunning() override { return false; }
};

// One layer of a template: a picture over the part of the frame it covers (normalised).
struct Layer
{
    QImage picture;
    // Fractions of the frame from 0 to 1, so one value serves both the engine's scene and the
    // smaller preview.
    QRectF place;
};

// The group becomes a folder and the name a file in it, so both have to be usable as file names.
// The name also goes into the names of the working pictures, so it should not repeat across
// groups. The layers run from back to front.
struct Template
{
    QString group;
    QString name;
    std::vector<Layer> layers;
};

QImage gradientBackdrop(QColor const& top, QColor const& bottom)
{
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    // The glow is centred at (640, 252) with a radius of 576. Beyond the radius the last colour
    // carries on, and as that is fully transparent, filling the whole picture leaves the rest as
    // it was.
    QRadialGradient glow(QPointF(image.width() * 0.5, image.height() * 0.35), image.width() * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(image.rect(), glow);
    return image;
}

// A card with a rounded border and a few bars that stand for a title and its lines.
QImage card(QSize const& size, QColor const& fill, QColor const& accent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. The clear also leaves the corners outside the rounded
    // border see-through, so the backdrop shows there.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is 8 wide and drawn centred on its path, so 4 of it falls outside; the inset of 4
    // keeps it within the picture.
    QRectF const frame = QRectF(image.rect()).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(frame, 24, 24);
    painter.fillPath(path, fill);
    painter.setPen(QPen(accent, 8));
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    double const left = frame.left() + frame.width() * 0.1;
    painter.drawRoundedRect(
        QRectF(left, frame.top() + frame.height() * 0.2, frame.width() * 0.6, frame.height() * 0.14), 8, 8);
    painter.setBrush(QColor(255, 255, 255, 170));
    // The three bars start at 0.48, 0.62 and 0.76 of the card's height and shrink from 0.75 to
    // 0.63 to 0.51 of its width. The last one ends at 0.82, inside the border.
    for (int line = 0; line < 3; ++line)
        painter.drawRoundedRect(QRectF(left, frame.top() + frame.height() * (0.48 + 0.14 * line),
                                       frame.width() * (0.75 - 0.12 * line), frame.height() * 0.06),
                                6, 6);
    return image;
}

std::vector<Template> templates()
{
    // The backdrop comes first and fills the frame, as later layers are drawn over it. The corner
    // card ends at 0.58 + 0.38 = 0.96 across and 0.56 + 0.38 = 0.94 down, which leaves a small
    // margin.
    return {
        {QStringLiteral("Studio"),
         QStringLiteral("Blue Stage"),
         {{gradientBackdrop(QColor(24, 52, 120), QColor(6, 14, 40)), QRectF(0, 0, 1, 1)},
          {card(QSize(960, 420), QColor(12, 24, 60, 220), QColor(90, 170, 255)), QRectF(0.15, 0.2, 0.7, 0.6)}}},
        {QStringLiteral("Talk"),
         QStringLiteral("Corner Card"),
         {{gradientBackdrop(QColor(70, 30, 90), QColor(20, 8, 30)), QRectF(0, 0, 1, 1)},
          {card(QSize(640, 360), QColor(40, 14, 50, 230), QColor(255, 140, 80)), QRectF(0.58, 0.56, 0.38, 0.38)}}},
    };
}

// What the scene shows, drawn from its layers, for the template's tile.
QImage previewOf(Template const& made)
{
    QImage preview(384, 216, QImage::Format_RGB32);
    preview.fill(Qt::black);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (Layer const& layer : made.layers) {
        // For the place (0.15, 0.2, 0.7, 0.6) this gives x 57.6, y 43.2, width 268.8 and height
        // 129.6 in the 384 by 216 preview. The picture is stretched to fill it.
        QRectF const place(layer.place.x() * preview.width(), layer.place.y() * preview.height(),
                           layer.place.width() * preview.width(), layer.place.height() * preview.height());
        painter.drawImage(place, layer.picture);
    }
    return preview;
}

// Waits in the event loop until the condition holds or the time is up.
bool waitFor(std::function<bool()> const& done, std::chrono::milliseconds limit)
{
    // The steady clock keeps the limit right when the system time changes. The condition is
    // checked before the time, so one that already holds returns at once.
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A short loop instead of a sleep: events that the awaited work posts to this thread are
        // delivered meanwhile.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Builds the template in the scene at index 0, which all templates share in turn, then writes the
// preview, exports and waits for the result. The first step that fails ends it with false.
bool make(core::Core& root, core::facade::Facades& facades, Template const& made, QString const& work,
          QString const& output)
{
    core::video::box::ICollection* const collection = root.videoCore()->boxCollection();
    // A negative id means that there is no scene at this index yet.
    if (collection->idAtIndex(0) < 0)
        collection->createBoxAtIndex(0);
    core::video::box::IBox* const box = collection->boxAtIndex(0);
    if (!box)
        return false;
    box->clear();
    box->setName(made.name);
    // A new scene comes with an empty layer: it takes the first picture, so that the template holds its own layers
    // alone.
    QList<core::video::box::IBox::LayerPtr> const existing = box->layers();
    int index = 0;
    for (Layer const& layer : made.layers) {
        QString const picture = QDir(work).filePath(QStringLiteral("%1-%2.png").arg(made.name).arg(index));
        // The engine takes a picture by its path, so it has to be on disk, and stay there until
        // the export has packed it.
        if (!layer.picture.save(picture))
            return false;
        // With one layer there already and two pictures, the first picture takes that layer and
        // the second gets a new one.
        auto const engineLayer = index < existing.size() ? existing[index] : box->createLayer();
        ++index;
        if (!engineLayer || !engineLayer->player()->playlist()->pushSource(
                                QSharedPointer<core::video::source::info::ImageInfo>::create(picture)))
            return false;
        engineLayer->setGeometryIfAllowed(layer.place);
    }
    // Takes away layers left over when the scene had more than the template needs. The list was
    // copied before the loop, so removing layers does not shift its indexes.
    for (int extra = index; extra < existing.size(); ++extra)
        box->removeLayer(existing[extra]);
    if (box->layerCount() != int(made.layers.size()))
        return false;
    QString const preview = QDir(work).filePath(made.name + QStringLiteral("-preview.png"));
    if (!previewOf(made).save(preview))
        return false;

    QString const target = QDir(output).filePath(made.group + QLatin1Char('/') + made.name + QStringLiteral(".vzbox"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // An older file has to go first, or the check at the end could take it for the new one.
    QFile::remove(target);
    core::facade::PackageContents contents;
    contents.asTemplate = true;
    contents.templatePreviewPath = preview;
    contents.imageFiles = true;
    core::facade::Projects& projects = facades.projects();
    // The export goes on after this call returns, and 0 means that it did not start.
    int const exportId = projects.exportPreset(box->id(), target, contents);
    if (!exportId)
        return false;
    if (!waitFor([&] { return projects.exportState(exportId) != core::facade::ExportRunning; }, 60s))
        return false;
    // The state is read before the release, as the id is given up there.
    bool const written = projects.exportState(exportId) == core::facade::ExportSucceeded;
    projects.releaseExport(exportId);
    return written && QFileInfo(target).isFile();
}

} // namespace

// Returns 0 when all templates were written, 1 when the private home could not be made or a
// template failed, and 2 for a wrong call.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Declared before the application and the engine, so it is destroyed after them and the folder
    // is deleted last.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // The engine keeps its settings, caches and logs here, not in the user's folders.
    for (char const* variable : {"HOME", "VEZMORA_DATA_HOME", "VEZMORA_SHARED_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        // Each variable gets a folder of its own named after it, such as "xdg_data_home". Only the
        // owner may enter, which the XDG rules demand of the runtime folder.
        QString const folder = home.filePath(QString::fromLatin1(variable).toLower());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, folder.toUtf8());
    }
    // Qt reads this when the application object is made, so it has to be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QString const output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QString const work = home.filePath(QStringLiteral("pictures"));
    QDir().mkpath(work);

    int failures = 0;
    {
        // The block ends the engine and its facades while the application object and the private
        // home still exist.
        core::VirtualDevice::Environment environment;
        environment.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
        environment.pollInterval = 200ms;
        environment.makeOlderDriver = []() -> std::unique_ptr<core::video::driver::IDriver> {
            return std::make_unique<UnreadCamera>();
        };
        environment.makeInstaller = [](core::video::driver::ISystemExtensionInstallerCallback*) {
            return std::make_unique<NoExtension>();
        };
        core::Core root(std::move(environment));
        core::facade::Facades facades(root);
        for (Template const& made : templates()) {
            // A failed template is reported and counted, and the others are still made.
            if (!make(root, facades, made, work, output)) {
                std::fprintf(stderr, "the template \"%s\" was not written\n", qPrintable(made.name));
                ++failures;
            }
        }
        // Delivers what is still queued while the engine's objects are alive to receive it.
        QCoreApplication::sendPostedEvents();
    }
    return failures == 0 ? 0 : 1;
}
