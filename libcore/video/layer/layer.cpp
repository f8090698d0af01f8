/*
 * Keeps the state of one picture slot behind a recursive mutex, shared by the user interface, the
 * video thread and the settings store. A setter such as setOpacity() changes the value under the
 * mutex, then writes the store and emits with the mutex released. draw() copies the state, runs
 * the back-end's chain of steps on the copy and passes the resulting sizes to trackNativeSize(),
 * which may fit a new source to its pixel size. Those sizes in turn feed the aspect-ratio
 * correction and the mouse pan. Mouse events reach the chroma key's pipette before the layer pans.
 */
#include "libcore/video/layer/layer.h"

#include "libcore/misc/geometry.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/pipette.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/layer/steps/layer_chain.h"
#include "libcore/video/layer/steps/layer_draw_resources.h"
#include "libcore/video/layer/steps/layer_step.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/mouse/portion.h"
#include "libcore/video/palette.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/source/source.h"
#include "libcore/video/virtual_background/virtual_background.h"

#include <QColor>
#include <QThread>

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace core::video::layer {

namespace {

// The work sits in the initialiser of a function-local static, which the language runs once
// however many threads construct layers at the same time; later calls cost next to nothing.
void registerLayerMetaTypes()
{
    // Older settings stored the two values under the names "video_palette" and "video_transform"; both names
    // must map to the current types, with their stream form, before any layer loads.
    static bool const registered = [] {
        qRegisterMetaType<Palette>("core::video::Palette");
        qRegisterMetaTypeStreamOperators<Palette>("core::video::Palette");
        // Comes after the registration under the current name, so that the old name becomes a
        // second name for a type already known, stream operators included.
        qRegisterMetaType<Palette>("video_palette");
        registerLayerTransformMetaType();
        return true;
    }();
    (void)registered;
}

// The source picture's size as it lands after the transform's quarter turns.
QSizeF rotatedSize(QSizeF const& size, Rotation rotation)
{
    // Brings the number of quarter turns into 0 to 3 even when the enum value is negative: -1 % 4
    // is -1, plus 4 is 3, which is odd, so 1920x1080 becomes 1080x1920.
    int const turns = ((static_cast<int>(rotation) % 4) + 4) % 4;
    return turns % 2 == 1 ? size.transposed() : size;
}

// Reads a stored value without trusting its type: a missing value or one that cannot be converted
// gives the fallback, the exact type is taken as it is, and anything else goes through QVariant's
// conversion, so that an integer 1 still reads as true for a bool.
template <typename T> T storedOr(QVariant const& value, T const& fallback)
{
    if (!value.isValid())
        return fallback;
    if (value.userType() == qMetaTypeId<T>())
        return value.value<T>();
    // convert() changes the variant it is called on, and value is const, hence the copy.
    QVariant converted = value;
    if (!converted.convert(qMetaTypeId<T>()))
        return fallback;
    return converted.value<T>();
}

} // namespace

// The wait is the duration of one frame: 50 frames per second give 1,000,000,000 / 50 = 20,000,000
// ns. A rate of 0, which would divide by zero, falls back to the default rate.
std::chrono::nanoseconds autosetupReadBackWait(unsigned int fps)
{
    using namespace std::chrono;
    return fps > 0 ? nanoseconds(seconds(1)) / fps : nanoseconds(seconds(1)) / defaultAutosetupFrameRate;
}

// A QObject so that it can be the context of the constructor's connections and of the queued call
// in fitToNativeSize(). They end when it is destroyed; with the layer as context they would last
// until the QObject base is destroyed, when d is already gone.
struct Layer::Impl : QObject
{
    // The keys under which the values lie in the store. Settings already saved use these exact
    // strings, so changing one makes its stored value unreachable; "corners_radius" therefore
    // stays although the member is called cornerRadius. The last four hold the ids of child
    // objects, not values.
    struct settings_fields
    {
        static constexpr char const* palette = "palette";
        static constexpr char const* layerTransform = "transform";
        static constexpr char const* geometry = "geometry";
        static constexpr char const* lock = "lock";
        static constexpr char const* cornerRadius = "corners_radius";
        static constexpr char const* opacity = "opacity";
        static constexpr char const* isPlaylist = "is_playlist";
        static constexpr char const* chromakey = "chromakey";
        static constexpr char const* player = "player";
        static constexpr char const* portraitMattingEffect = "portrait_matting_effect";
        static constexpr char const* virtualBackground = "virtual_background";
    };

    // Members are initialised in the order they are declared, whatever the order of this list: the
    // chroma key and the matting effect must stay declared before the virtual background, which is
    // given their addresses.
    Impl(ICore* core, bool isPlaylist)
        : core(core), video(core::settings::globalSettings()->video()), player(core), chromakey(core),
          matting(core ? core->portraitMattingEngineProvider() : nullptr),
          virtualBackground(core, &chromakey, &matting), isPlaylist(isPlaylist)
    {}

    ICore* const core;
    core::settings::Video* const video;

    // Members are released in the reverse order: the virtual background before the matting effect and the chroma
    // key it uses, the player last but for the mutex.
    // A standard mutex rather than Qt's, so that ThreadSanitizer sees what it orders.
    mutable std::recursive_mutex mutex;
    player::Player player;
    chromakey::Chromakey chromakey;
    portrait_matting::Effect matting;
    virtual_background::VirtualBackground virtualBackground;
    // Where a background movie's sound goes: it is consumed to move the movie on, never heard. The sound thread's
    // alone.
    std::vector<float> backgroundSound;

    // Guarded by the mutex.
    Palette palette;
    LayerTransform transform;
    // In fractions of the output frame, not pixels: a width of 0.5 on a 1920 pixel wide output
    // covers 960 pixels.
    QRectF geometry{0, 0, 0, 0};
    // A result, not a setting: trackNativeSize() derives it from the sizes of the last draw.
    bool nativeSize = false;
    float cornerRadius = 0.0f;
    int opacity = 100;
    bool locked = false;
    bool hidden = false;
    // Placements held back from the store (holdPlacementWrites), and whether one came meanwhile.
    int placementHolds = 0;
    bool placementPending = false;
    // -1 by -1 stands for a size not known yet; code that divides by these sizes tests for
    // negative values first.
    QSizeF sourceSize{-1, -1};
    QSizeF drawnSize{-1, -1};
    // Recorded by drawForUser() and handed to the next draw as the preview size.
    QRectF previewRect{0, 0, 0, 0};
    // Says that a fit to the pixel size is still owed. It stays set until a draw finds the source
    // ready, and has an effect only while nativeSizeEnabled is on.
    bool sourceChanged = false;
    bool nativeSizeEnabled = false;
    // The warning state last announced, kept so that the signal is sent on a change alone.
    bool showWarning = false;
    // (0, 0) doubles as "no mouse position yet"; mouseWheel() does not zoom then.
    QPointF lastMousePoint{0, 0};

    // What the drawing steps draw with, and the chains of steps of the two kinds of back-end, made on first use:
    // the video thread only.
    LayerDrawResources drawing{player, chromakey, matting, video};
    std::unique_ptr<LayerChain> softwareChain;
    std::unique_ptr<LayerChain> gpuChain;

    // The chain made for the first context of a kind is reused for later contexts of that kind.
    // Nothing here locks, which is why the chains must stay with one thread.
    LayerChain& chainFor(render::IContext const& context)
    {
        std::unique_ptr<LayerChain>& chain = context.isGpuAccelerated() ? gpuChain : softwareChain;
        if (!chain)
            chain = LayerChain::forContext(context);
        return *chain;
    }

    // UI thread only.
    bool isPlaylist;
    // Set by a press inside the layer and cleared by the release; dragPoint is the position the
    // next pan step is measured from.
    bool dragging = false;
    QPointF dragPoint{0, 0};
    bool active = true;
};

Layer::Layer(ICore* core, bool isPlaylist) : d(std::make_unique<Impl>(core, isPlaylist))
{
    registerLayerMetaTypes();

    // A new source is merely marked here. It may not be ready or know its size yet, so the fit
    // itself waits for trackNativeSize() after a successful draw.
    connect(&d->player, &player::IPlayer::currentSourceChanged, d.get(), [this] {
        {
            std::lock_guard<std::recursive_mutex> lock(d->mutex);
            d->sourceChanged = true;
        }
        refreshNativeSizeWarning();
    });
    // Switching the setting on marks the current source as new, so that the picture already
    // showing is fitted at a following draw and not just the next source.
    connect(d->video, &core::settings::Video::sourceNativeSizeChanged, d.get(), [this](bool enabled) {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->nativeSizeEnabled = enabled;
        if (enabled)
            d->sourceChanged = true;
    });
    connect(d->video, &core::settings::Video::nativeSizeWarningChanged, d.get(),
            [this] { refreshNativeSizeWarning(); });
    connect(d->video, &core::settings::Video::sourceNativeSizeChangedForType, d.get(),
            [this] { refreshNativeSizeWarning(); });
    // The per-type warning switch decides the warning too, so it is followed as well.
    connect(d->video, &core::settings::Video::nativeSizeWarningChangedForType, d.get(),
            [this] { refreshNativeSizeWarning(); });

    {
        // Read after the signal is connected, so that a change of the setting cannot slip in
        // between the reading and the connection.
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->nativeSizeEnabled = d->video->isSourceNativeSizeEnabled();
    }
    refreshNativeSizeWarning();
}

// Defined here and not in the header because destroying the std::unique_ptr needs the complete
// Impl.
Layer::~Layer() = default;

Palette Layer::palette() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->palette;
}

// The value is made valid first, so that the drawing, the store and the listeners see the same
// palette. There is no test for an unchanged value: each call writes and emits.
void Layer::setPalette(Palette const& palette)
{
    Palette const valid = makeValid(palette);
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->palette = valid;
    }
    setValue(Impl::settings_fields::palette, QVariant::fromValue(valid));
    emit paletteChanged();
}

LayerTransform Layer::layerTransform() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->transform;
}

// Like setPalette(), writes and emits on each call, even for an equal transform. The mouse pan and
// the wheel zoom come through here as well and rely on makeValid() to bring their results into
// range.
void Layer::setLayerTransform(LayerTransform const& transform)
{
    LayerTransform const valid = makeValid(transform);
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->transform = valid;
    }
    setValue(Impl::settings_fields::layerTransform, QVariant::fromValue(valid));
    emit transformChanged();
}

// Points to a member of the layer, as the getters of the matting effect, the virtual background
// and the player do: valid while the layer lives, and never to be deleted by the caller.
chromakey::Chromakey* Layer::chromakey()
{
    return &d->chromakey;
}

portrait_matting::Effect* Layer::portraitMattingEffect()
{
    return &d->matting;
}

virtual_background::VirtualBackground* Layer::virtualBackground()
{
    return &d->virtualBackground;
}

void Layer::setCornerRadius(float radius)
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->cornerRadius == radius)
            return;
        d->cornerRadius = radius;
    }
    setValue(Impl::settings_fields::cornerRadius, radius);
    emit cornerRadiusChanged();
}

float Layer::cornerRadius() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->cornerRadius;
}

// Zero is what draw() takes as "not rounded", since it asks for a radius above 0.
void Layer::resetCornerRadius()
{
    setCornerRadius(0.0f);
}

void Layer::setOpacity(int opacity)
{
    if (opacity < 0 || opacity > 100)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->opacity == opacity)
            return;
        d->opacity = opacity;
    }
    setValue(Impl::settings_fields::opacity, opacity);
    emit opacityChanged();
}

int Layer::opacity() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->opacity;
}

void Layer::resetOpacity()
{
    setOpacity(100);
}

void Layer::setAsPlaylist(bool playlist)
{
    if (d->isPlaylist == playlist)
        return;
    d->isPlaylist = playlist;
    setValue(Impl::settings_fields::isPlaylist, playlist);
    emit playlistTypeChanged();
}

bool Layer::isPlaylist() const
{
    return d->isPlaylist;
}

player::Player* Layer::player()
{
    return &d->player;
}

bool Layer::hasAudio() const
{
    return d->player.hasAudio();
}

QRectF Layer::geometry() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->geometry;
}

// A locked layer keeps its place, without a write or a signal to tell the caller so.
void Layer::setGeometry(QRectF const& geometry)
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->locked)
            return;
        d->geometry = geometry;
    }
    setValue(Impl::settings_fields::geometry, geometry);
    emit geometryChanged();
}

// Ignores the lock, unlike setGeometry(). While writes are held, the new place takes effect for
// drawing and for geometry() at once, but the store and the signal wait.
void Layer::placeByLayout(QRectF const& geometry)
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->geometry = geometry;
        if (d->placementHolds > 0) {
            d->placementPending = true;
            return;
        }
    }
    setValue(Impl::settings_fields::geometry, geometry);
    emit geometryChanged();
}

// Holds nest: each call needs its own releasePlacementWrites(), and only the last release lets the
// write through.
void Layer::holdPlacementWrites()
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    ++d->placementHolds;
}

// However many placements came during the hold, one write and one signal follow, with the latest
// geometry. The pending mark is cleared under the mutex before the write, so a held placement
// arriving meanwhile sets it again and is not lost.
void Layer::writeHeldPlacement()
{
    QRectF geometry;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (!d->placementPending)
            return;
        d->placementPending = false;
        geometry = d->geometry;
    }
    setValue(Impl::settings_fields::geometry, geometry);
    emit geometryChanged();
}

void Layer::releasePlacementWrites()
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        // With two holds the first release goes from 2 to 1 and returns, the second reaches 0 and
        // writes. The test for 0 comes first so that a release without a hold cannot make the
        // count negative.
        if (d->placementHolds == 0 || --d->placementHolds > 0)
            return;
    }
    writeHeldPlacement();
}

// What allows or refuses the change is the lock test inside setGeometry().
void Layer::setGeometryIfAllowed(QRectF const& geometry)
{
    setGeometry(geometry);
}

// Resizes the layer in proportion to the crop, around its present centre, so that the picture
// keeps its scale on the output. For a layer of 0.5 by 0.5 filled by its picture, narrowing the
// crop from the full width to half of it gives a width of 0.5 * (0.5 / 1) = 0.25 and leaves the
// height at 0.5.
void Layer::updateGeometryForNewCropRect(QSizeF const& sourceSize, QRectF const& oldCrop, QRectF const& newCrop)
{
    // The ratio of the crops is undefined for an empty old crop; the layer stays as it is.
    if (!(oldCrop.width() > 0) || !(oldCrop.height() > 0))
        return;
    QRectF next;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        QRectF const g = d->geometry;
        QSizeF b = g.size();
        QSize const frame = d->core->frameSize();
        // Measures what the old crop really covers inside the layer, without the empty bars beside
        // it, as a fraction of the output. When the source size or the output size is unknown, the
        // layer's own size stands in.
        if (sourceSize.width() >= 0 && sourceSize.height() >= 0 && !frame.isEmpty()) {
            QRectF const frameArea(0, 0, frame.width(), frame.height());
            QSizeF const layerPixels = misc::relativePositionToGlobal(g, frameArea).size();
            QSizeF const cropPixels = misc::relativePositionToGlobal(oldCrop, QRectF(QPointF(0, 0), sourceSize)).size();
            QSizeF const fitted = cropPixels.scaled(layerPixels, Qt::KeepAspectRatio);
            b = QSizeF(fitted.width() / frame.width(), fitted.height() / frame.height());
        }
        // Neither side is taken below 0.2 here. A result larger than the output is then divided by
        // its longer side, which keeps the shape: 1.5 by 0.6 becomes 1 by 0.4.
        QSizeF size(std::max(newCrop.width() * (b.width() / oldCrop.width()), 0.2),
                    std::max(newCrop.height() * (b.height() / oldCrop.height()), 0.2));
        if (size.width() > 1 || size.height() > 1)
            size /= std::max(size.width(), size.height());
        QPointF const centre = g.center();
        // The clamp applies to the corner, so near the left or top edge the centre shifts: a
        // centre at 0.1 with a width of 0.4 would start at -0.1 and starts at 0 instead.
        QPointF const topLeft(std::clamp(centre.x() - size.width() / 2, 0.0, 1.0),
                              std::clamp(centre.y() - size.height() / 2, 0.0, 1.0));
        next = QRectF(topLeft, size);
    }
    // Called with the mutex released, since it writes the store; it also applies the lock, so a
    // locked layer drops the computed size.
    setGeometry(next);
}

// Gives back the rectangle of a resize by the mouse with the proportions of the visible picture;
// the portion says which edge or corner is being dragged. It changes nothing in the layer itself.
// An unknown source or output size returns the rectangle as it came.
QRectF Layer::correctGeometryWithAspectRatio(QRectF const& geometry, mouse::Portion portion)
{
    LayerTransform transform;
    QSizeF source;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        transform = d->transform;
        source = d->sourceSize;
    }
    QSize const frame = d->core->frameSize();
    if (source.width() < 0 || source.height() < 0 || frame.isEmpty())
        return geometry;

    QSizeF const rotated = rotatedSize(source, transform.rotation);
    // The source in fractions of the output, the unit of the rectangle, so that the two can be
    // compared directly.
    QSizeF const native(rotated.width() / frame.width(), rotated.height() / frame.height());
    QSizeF const fitted = transform.scaleSize(native, geometry.size()) * qreal(transform.scale);
    qreal fw = fitted.width();
    qreal const fh = fitted.height();
    qreal x = geometry.x();
    qreal y = geometry.y();
    qreal w = geometry.width();
    qreal h = geometry.height();

    // A picture that overflows on both axes fills a rectangle of any shape, so there is no ratio
    // to enforce. If just one axis overflows, that side is cut to the rectangle and the visible
    // part sets the ratio.
    if (fw > w && fh > h)
        return geometry;
    if (fw > w)
        fw = w;
    qreal const H = std::min(h, fh);
    // A picture without extent has no aspect ratio to keep.
    if (!(fw > 0) || !(H > 0))
        return geometry;

    using mouse::Portion;
    // For a rectangle of 0.6 by 0.4 showing 0.3 by 0.4 of picture, dragging a side edge keeps the
    // width and sets the height to 0.6 * 0.4 / 0.3 = 0.8; dragging the top or bottom keeps the
    // height and sets the width to 0.4 * 0.3 / 0.4 = 0.3.
    switch (portion) {
    case Portion::Left:
    case Portion::Right:
        h = w * H / fw;
        break;
    case Portion::Top:
    case Portion::Bottom:
        w = h * fw / H;
        break;
    default: {
        // At a corner the rectangle grows and never shrinks: the side too short for the ratio is
        // lengthened. Portions that are neither an edge nor a corner pass through unchanged.
        qreal const widthForHeight = h * fw / H;
        if (widthForHeight > w) {
            if (portion == Portion::TopRight || portion == Portion::BottomRight) {
                w = widthForHeight;
            } else if (portion == Portion::TopLeft || portion == Portion::BottomLeft) {
                // Moves the left edge by the growth so that the right edge, opposite the dragged
                // corner, stays where it is; the top corners do the same with y below.
                x = x + w - widthForHeight;
                w = widthForHeight;
            }
        } else {
            qreal const heightForWidth = w * H / fw;
            if (portion == Portion::BottomLeft || portion == Portion::BottomRight) {
                h = heightForWidth;
            } else if (portion == Portion::TopLeft || portion == Portion::TopRight) {
                y = y + h - heightForWidth;
                h = heightForWidth;
            }
        }
        break;
    }
    }
    return QRectF(x, y, w, h);
}

// Nothing goes to the store, and neither loading nor saving touches the flag, so hiding lasts as
// long as this object. draw() does not test it.
void Layer::setHidden(bool hidden)
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->hidden == hidden)
            return;
        d->hidden = hidden;
    }
    emit hiddenChanged();
}

bool Layer::isHidden() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->hidden;
}

// The lock binds setGeometry() and what goes through it. placeByLayout(), swapGeometry() and
// fitToNativeSize() move a locked layer all the same.
void Layer::setLock(bool locked)
{
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        if (d->locked == locked)
            return;
        d->locked = locked;
    }
    setValue(Impl::settings_fields::lock, locked);
    emit lockChanged();
}

bool Layer::isLocked() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->locked;
}

bool Layer::isNativeSize() const
{
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    return d->nativeSize;
}

bool Layer::fitToNativeSize()
{
    bool wasLocked = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        QSharedPointer<source::Source> const source = d->player.currentSource();
        if (!source)
            return false;
        QSize const pixels = source->frameSize();
        if (pixels.width() <= 0 || pixels.height() <= 0)
            return false;
        // Without an output size there is nothing to measure the picture against.
        QSize const frame = d->core->frameSize();
        if (frame.isEmpty())
            return false;
        QSizeF const crop = source->croppedRect().size();

        // Whole pixels, rounded down, of the part that the crop leaves: half of a 1921 pixel wide
        // source counts as 960. Divided by a 1920 pixel wide output, that gives a layer width of
        // 0.5.
        int const width = int(crop.width() * pixels.width());
        int const height = int(crop.height() * pixels.height());
        QSizeF const size(qreal(width) / frame.width(), qreal(height) / frame.height());
        // A picture larger than the output on either axis starts at the output's top left corner;
        // a smaller one stays where the layer was.
        QPointF const topLeft = size.width() > 1 || size.height() > 1 ? QPointF(0, 0) : d->geometry.topLeft();
        // The fit unlocks the layer: a picture at its pixel size is placed anew.
        d->transform = makeValid(LayerTransform());
        // Remembered because the flag is cleared on the next line, and storeNativeSizeFit() could
        // no longer tell whether the lock changed.
        wasLocked = d->locked;
        d->locked = false;
        d->geometry = QRectF(topLeft, size);
    }
    // The video thread fits a newly arrived source while it draws: the store is written, and the change
    // announced, by the layer's own thread, so that a slow disk never holds up a frame.
    if (QThread::currentThread() == d->thread())
        storeNativeSizeFit(wasLocked);
    else
        QMetaObject::invokeMethod(
            d.get(), [this, wasLocked] { storeNativeSizeFit(wasLocked); }, Qt::QueuedConnection);
    // True means that the layer holds the new placement; called from another thread, the store and
    // the signals may still be to come.
    return true;
}

void Layer::storeNativeSizeFit(bool wasLocked)
{
    using fields = Impl::settings_fields;
    LayerTransform transform;
    bool locked = false;
    QRectF geometry;
    {
        // What the layer holds now: a setter that ran since the fit has stored its own value already.
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        transform = d->transform;
        locked = d->locked;
        geometry = d->geometry;
    }
    {
        // Transform, lock and geometry describe one fit, so they are committed together. The
        // signals follow after the commit, with the mutex free.
        TransactionGuard guard;
        setValue(fields::layerTransform, QVariant::fromValue(transform));
        setValue(fields::lock, locked);
        setValue(fields::geometry, geometry);
        guard.commit();
    }
    emit transformChanged();
    if (wasLocked)
        emit lockChanged();
    emit geometryChanged();
}

bool Layer::showNativeSizeWarning() const
{
    if (!d->video->isNativeSizeWarningEnabled())
        return false;
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    QSharedPointer<source::Source> const source = d->player.currentSource();
    // Without a source there is no type to ask about, and the general switch decides alone.
    bool const forType = !source || d->video->isNativeSizeWarningEnabledForType(source->type());
    return forType && !d->nativeSize;
}

void Layer::refreshNativeSizeWarning()
{
    bool show = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        // Takes the mutex a second time on the same thread, which works because it is recursive.
        // Comparing and storing under one lock means that two threads cannot both announce the
        // same change.
        show = showNativeSizeWarning();
        if (show == d->showWarning)
            return;
        d->showWarning = show;
    }
    emit showNativeSizeWarningChanged(show);
}

// Runs after each successful draw. It first carries out a fit that is owed, then compares the
// picture's size with the size it was drawn at. The drawn size is from before such a fit, so the
// native state can follow one draw later.
void Layer::trackNativeSize(QSizeF const& sourceSize, QSizeF const& drawnSize)
{
    bool fit = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->sourceSize = sourceSize;
        d->drawnSize = drawnSize;
        if (d->nativeSizeEnabled && d->sourceChanged) {
            QSharedPointer<source::Source> const source = d->player.currentSource();
            fit = source && source->state() == source::Source::Ready;
            // Taken now, so that a source arriving during the fit asks for a fit of its own.
            if (fit)
                d->sourceChanged = false;
        }
    }
    // The fit takes the mutex itself; the store is never written under it.
    if (fit) {
        // A fit can still fail, for instance while the source's size is unknown; the mark is put
        // back so that the next draw tries again.
        if (!fitToNativeSize()) {
            std::lock_guard<std::recursive_mutex> lock(d->mutex);
            d->sourceChanged = true;
        }
        refreshNativeSizeWarning();
    }

    bool native = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        int const sw = qRound(sourceSize.width());
        int const sh = qRound(sourceSize.height());
        // Compared in whole pixels, so that 1279.6 drawn for 1280 counts as native. An unknown
        // size of -1 by -1 counts as native too, which keeps the warning away until there is
        // something to compare.
        native = (sw == qRound(drawnSize.width()) && sh == qRound(drawnSize.height())) || (sw == -1 && sh == -1);
        if (native == d->nativeSize)
            return;
        d->nativeSize = native;
    }
    emit nativeSizeChanged(native);
    refreshNativeSizeWarning();
}

// Copies everything the steps need under the mutex and draws without holding it: setters are not
// held up by a frame, and a frame never mixes old and new values. A null target or context, or a
// chain that reports failure, gives false and leaves the recorded sizes alone.
bool Layer::draw(misc::ThreadContext* threadContext, std::shared_ptr<media::IVideoSample> const& target,
                 QRectF const& rect, render::IContext* context, helpers::DeferredCanvas* deferred)
{
    if (!target || !context)
        return false;

    LayerDrawState state;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        state.palette = d->palette;
        state.transform = d->transform;
        state.previewSize = d->previewRect.size();
        state.cornerRadius = d->cornerRadius;
        state.opacity = d->opacity;
    }
    state.threadContext = threadContext;
    state.target = target;
    state.rect = rect;
    state.context = context;
    state.deferred = deferred;
    state.resources = &d->drawing;
    state.matting = d->matting.isReady();
    state.keyed = d->chromakey.isEnabled();
    // These flags tell the steps which effects are in use; values that leave the picture as it is,
    // such as a radius of 0 or an opacity of 100, leave theirs false.
    state.rounded = state.cornerRadius > 0;
    state.translucent = state.opacity < 100;
    state.paletteActive = canModifyImage(state.palette);
    state.autosetup = state.keyed && d->chromakey.isAutosetupRequired();

    // The shared GPU objects have to be ready before the chain runs, since its steps draw with
    // them.
    if (context->isGpuAccelerated())
        d->drawing.prepareGpu(context);
    if (!d->chainFor(*context).run(state))
        return false;
    // The source size is not set above; it is what the chain left in the state. The drawn size is
    // the target rectangle in pixels.
    trackNativeSize(state.sourceSize, rect.size());
    return true;
}

void Layer::readAudio(float* buffer, unsigned int frames)
{
    // The background writes its silence into a buffer of its own, so that the layer's own sound is kept.
    if (buffer && frames > 0 && d->virtualBackground.isEnabled()) {
        // Two floats for each frame: 1024 frames need 2048. The vector keeps its memory between
        // calls, so a steady frame count allocates once.
        d->backgroundSound.resize(std::size_t(frames) * 2);
        d->virtualBackground.readAudio(d->backgroundSound.data(), frames);
    }
    d->player.readAudio(buffer, frames);
}

int Layer::sourceType() const
{
    return ISourceObject::VideoLayer;
}

void Layer::loadFromSettings()
{
    using fields = Impl::settings_fields;
    {
        // Read before the mutex is taken: the video thread draws on while the store reads.
        QVariant const palette = getValue(fields::palette);
        QVariant const transform = getValue(fields::layerTransform);
        QVariant const geometry = getValue(fields::geometry);
        QVariant const locked = getValue(fields::lock);
        QVariant const cornerRadius = getValue(fields::cornerRadius);
        QVariant const opacity = getValue(fields::opacity);
        // The video thread may already draw this layer; the values change under its mutex, without signals.
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        // An absent palette, transform, geometry or lock resets to its default, while an absent
        // corner radius or opacity leaves the present value.
        d->palette = storedOr(palette, Palette());
        d->transform = storedOr(transform, LayerTransform());
        d->geometry = storedOr(geometry, QRectF(0, 0, 0, 0));
        d->locked = storedOr(locked, false);
        d->cornerRadius = storedOr(cornerRadius, d->cornerRadius);
        int const stored = storedOr(opacity, d->opacity);
        // An opacity that the setter would refuse keeps the current one.
        if (stored >= 0 && stored <= 100)
            d->opacity = stored;
    }
    d->isPlaylist = storedOr(getValue(fields::isPlaylist), d->isPlaylist);

    // The children load with the mutex released, so a slow store does not stop the drawing.
    d->chromakey.load(getObjectID(fields::chromakey));
    d->player.load(getObjectID(fields::player));
    d->matting.load(getObjectID(fields::portraitMattingEffect));
    d->virtualBackground.load(getObjectID(fields::virtualBackground));

    QSharedPointer<player::PlayList> const playlist = d->player.playlist();
    // A stored list of several entries makes the layer a playlist whatever its flag said. This
    // changes the value in memory only; the store gets it at the next full save.
    if (playlist && playlist->count() > 1)
        d->isPlaylist = true;
}

// Without full, the children and their ids are saved and nothing else, as the layer's setters have
// written their own values already. A full save also writes the layer's fields again in one
// transaction.
bool Layer::saveToSettings(bool full)
{
    using fields = Impl::settings_fields;
    bool ok = true;
    auto saveChild = [&](AppSettingsObject& child, char const* field) {
        // The call stands before "&& ok" so that it runs even after an earlier failure: one child
        // that cannot be saved does not keep the others from being saved. The id is recorded after
        // the child itself is saved.
        ok = child.save(full) && ok;
        ok = setObjectID(field, child.ID(), false) && ok;
    };
    saveChild(d->chromakey, fields::chromakey);
    saveChild(d->player, fields::player);
    saveChild(d->matting, fields::portraitMattingEffect);
    saveChild(d->virtualBackground, fields::virtualBackground);
    if (!full)
        return ok;

    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    QRectF geometry;
    Palette palette;
    LayerTransform transform;
    bool locked = false;
    float cornerRadius = 0.0f;
    int opacity = 100;
    {
        // The fields are copied together, so that the store gets values that belonged together at
        // one moment and no write happens under the mutex.
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        geometry = d->geometry;
        palette = d->palette;
        transform = d->transform;
        locked = d->locked;
        cornerRadius = d->cornerRadius;
        opacity = d->opacity;
    }
    ok = setValue(fields::geometry, geometry) && ok;
    ok = setValue(fields::palette, QVariant::fromValue(palette)) && ok;
    ok = setValue(fields::layerTransform, QVariant::fromValue(transform)) && ok;
    ok = setValue(fields::lock, locked) && ok;
    ok = setValue(fields::cornerRadius, cornerRadius) && ok;
    ok = setValue(fields::opacity, opacity) && ok;
    ok = setValue(fields::isPlaylist, d->isPlaylist) && ok;
    // After a failed write the short circuit skips commit(), and the transaction is left
    // uncommitted.
    return ok && guard.commit();
}

// The pipette draws after the player, so its marks lie on top. The method is const yet records the
// rectangle, because the state lies behind the pointer d.
void Layer::drawForUser(QPainter* painter, QRectF const& rect) const
{
    d->player.drawForUser(painter, rect);
    d->chromakey.pipette()->drawForUser(painter, rect);
    std::lock_guard<std::recursive_mutex> lock(d->mutex);
    d->previewRect = rect;
}

void Layer::mouseEnterEvent()
{
    d->chromakey.pipette()->mouseEnterEvent();
}

void Layer::mouseLeaveEvent()
{
    d->chromakey.pipette()->mouseLeaveEvent();
}

// Points are fractions of the layer, from 0 to 1. The pipette and the zoom get each position; the
// pan needs a drag with control set.
void Layer::mouseMoveEvent(QPointF const& point, bool control)
{
    d->chromakey.pipette()->mouseMoveEvent(point);
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        d->lastMousePoint = point;
    }
    if (!d->dragging)
        return;
    // Without control the start point follows the mouse, so that pressing the key in the middle of
    // a drag pans from there instead of jumping by the distance already covered.
    if (!control) {
        d->dragPoint = point;
        return;
    }

    LayerTransform transform;
    QSizeF source;
    QSizeF drawn;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        transform = d->transform;
        source = d->sourceSize;
        drawn = d->drawnSize;
    }
    if (source.width() < 0 || source.height() < 0 || drawn.width() < 0 || drawn.height() < 0) {
        d->dragPoint = point;
        return;
    }
    QPointF const delta = point - d->dragPoint;
    QSizeF const fitted = transform.scaleSize(rotatedSize(source, transform.rotation), drawn) * qreal(transform.scale);
    // How many times the picture covers the rectangle on this axis. A picture 1280 wide in a
    // rectangle 640 wide gives 2, so a drag of 0.1 to the right changes position.x by -0.1 / (2 -
    // 1) = -0.1.
    qreal const kx = fitted.width() / drawn.width();
    qreal const ky = fitted.height() / drawn.height();
    // The pan moves only along an axis where the picture overflows the rectangle; dragging across the whole
    // layer moves the window by the whole overflow.
    if (kx > 1.0)
        transform.position.setX(transform.position.x() - delta.x() / (kx - 1));
    if (ky > 1.0)
        transform.position.setY(transform.position.y() - delta.y() / (ky - 1));
    setLayerTransform(transform);
    // Each step is measured from the previous event, because the transform already contains the
    // earlier steps.
    d->dragPoint = point;
}

// True means that the pipette took the press, and no drag starts then. Starting a drag still
// returns false, so the caller goes on handling the press, for example to move the layer.
bool Layer::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (d->chromakey.pipette()->mouseLeftButtonPressEvent(point))
        return true;
    if (mouse::portionAtPoint(QRectF(0, 0, 1, 1), point) == mouse::Portion::Inside) {
        d->dragging = true;
        d->dragPoint = point;
    }
    return false;
}

void Layer::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    d->chromakey.pipette()->mouseLeftButtonReleaseEvent(point);
    // Cleared whatever the pipette does with the release, so that a pan cannot outlive its button.
    d->dragging = false;
}

// Zooms with the control key held; true is returned when the scale really changed, so a turn at
// the end of the allowed range counts as not handled.
bool Layer::mouseWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier))
        return false;
    LayerTransform transform;
    QPointF mouse;
    {
        std::lock_guard<std::recursive_mutex> lock(d->mutex);
        transform = d->transform;
        mouse = d->lastMousePoint;
    }
    if (mouse.x() == 0 && mouse.y() == 0)
        return false;

    qreal const oldScale = transform.scale;
    LayerTransform next = transform;
    // A delta of 120, one notch of a common wheel, adds 0.6: a scale of 1 becomes 1.6 before
    // makeValid() limits it.
    next.scale = float(oldScale + delta / 200.0);
    next = makeValid(next);
    qreal const newScale = next.scale;
    if (newScale == oldScale)
        return false;
    // The picture point under the mouse is (1 - 1/scale) * position + mouse/scale; setting it
    // equal for both scales gives the new position. From 1 to 2 with the mouse at 0.25: (0 + 0.25
    // - 0.125) / 0.5 = 0.25. Zooming out keeps the position as it is.
    if (newScale > oldScale) {
        // Keeps the picture point under the mouse where it is.
        next.position =
            ((1 - 1 / oldScale) * transform.position + mouse / oldScale - mouse / newScale) / (1 - 1 / newScale);
    }
    setLayerTransform(next);
    return true;
}

misc::CursorShape Layer::cursorShape() const
{
    return d->chromakey.pipette()->cursorShape();
}

void Layer::onTimerTick(unsigned int milliseconds)
{
    d->player.onTimerTick(milliseconds);
}

void Layer::setFocus(bool focus)
{
    d->player.setFocus(focus);
}

// Empties the playlist and resets the transform, with its write and signal; the palette, opacity,
// place and lock stay.
void Layer::clear()
{
    if (QSharedPointer<player::PlayList> const playlist = d->player.playlist())
        playlist->clear();
    setLayerTransform(LayerTransform());
}

// Exchanges the places of two layers whatever their locks say. It emits no geometryChanged() on
// either one, so whoever calls it has to bring listeners up to date.
void Layer::swapGeometry(Layer& other)
{
    if (&other == this)
        return;
    // Both mutexes, the lower address first (see the header), so that A with B and B with A cannot deadlock.
    QRectF mine;
    QRectF theirs;
    {
        // std::less orders any two pointers, which the plain < operator does not promise for
        // unrelated objects.
        bool const thisFirst = std::less<Layer const*>()(this, &other);
        std::lock_guard<std::recursive_mutex> first(thisFirst ? d->mutex : other.d->mutex);
        std::lock_guard<std::recursive_mutex> second(thisFirst ? other.d->mutex : d->mutex);
        if (d->geometry == other.d->geometry)
            return;
        std::swap(d->geometry, other.d->geometry);
        mine = d->geometry;
        theirs = other.d->geometry;
    }
    // Stored once both mutexes are released, so that the video thread draws on while the store writes.
    TransactionGuard guard;
    // Both places go into one transaction, so that the store does not end up with the two layers
    // in the same spot.
    setValue(Impl::settings_fields::geometry, mine);
    other.setValue(Impl::settings_fields::geometry, theirs);
    guard.commit();
}

// The player hears of real changes only; repeated calls with the same value stop here.
void Layer::setActive(bool active)
{
    if (d->active == active)
        return;
    d->active = active;
    d->player.setActive(active);
}

} // namespace core::video::layer

#include "moc_i_layer.cpp"
#include "moc_layer.cpp"
