#pragma once

#include "core/facade/source_picture.h"
#include "core/facade/sources.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/transition/type.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace core {
class Core;
}

namespace core::video::layer {
class ILayer;
}

namespace core::facade {

// How a layer's picture sits inside its rectangle: the same fields as the engine's transform, in plain values.
struct LayerTransformInfo
{
    // Quarter turns clockwise, 0 to 3.
    int rotation = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    // Zoom after the scale behaviour, 1 to 4.
    float scale = 1.0f;
    // Where the visible window lies inside a larger picture, each coordinate 0 to 1.
    QPointF position{0.5, 0.5};
    // Fit 0, fill 1, fit by height 2, fit by width 3, stretch 4.
    int scaleBehavior = 0;

    bool operator==(LayerTransformInfo const& other) const;
    bool operator!=(LayerTransformInfo const& other) const { return !(*this == other); }
};

// A layer's colour adjustment. Each of the six values lies in -255 to 255; the default changes nothing.
struct LayerPalette
{
    // When set, the picture is grey whatever the saturation says.
    bool greyscale = false;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(LayerPalette const& other) const
    {
        return greyscale == other.greyscale && brightness == other.brightness && contrast == other.contrast &&
               saturation == other.saturation && red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(LayerPalette const& other) const { return !(*this == other); }
};

// One layer as the interface shows it.
struct LayerInfo
{
    // The facade's ID of the layer; never 0.
    int id = 0;
    // The collection's ID of the scene that holds it.
    int sceneId = -1;
    // The name of the item the layer plays; empty for a layer that plays nothing.
    QString name;
    core::video::source::info::Type kind = core::video::source::info::Type::None;
    bool playlist = false;
    bool hidden = false;
    bool locked = false;
    // Normalised to the scene's frame.
    QRectF geometry;
    LayerTransformInfo transform;
    // The layout of the scene that holds the layer.
    core::video::pip::Type pipMode = core::video::pip::FreePip;
    bool hasAudio = false;
    bool muted = false;
    // The player holds its item still (also before it first plays).
    bool paused = true;
    // The playlist item the layer plays; -1 for none.
    int activeItem = -1;
};

// One item of a layer's playlist.
struct PlaylistItem
{
    // The playlist's ID of the item, kept while the item is listed.
    int id = -1;
    QString name;
    core::video::source::info::Type kind = core::video::source::info::Type::None;
    // For the item's menu: the file a picture or movie plays, the address of a web video; empty for other kinds.
    QString file;
    // The colour a colour source shows; invalid for other kinds.
    QColor color;
    // Whether the item shows for a duration of its own (pictures, colours, ...), and that duration in seconds.
    bool hasOwnDuration = false;
    qint64 durationSeconds = 0;
};

// How a layer's playlist plays: how long each timed item shows, and the transition from one item to the next.
struct PlaylistSettings
{
    qint64 itemsDurationSeconds = 0;
    core::video::transition::Type transition = core::video::transition::Type::Crossfade;
    std::chrono::milliseconds transitionDuration{0};

    bool operator==(PlaylistSettings const& other) const
    {
        return itemsDurationSeconds == other.itemsDurationSeconds && transition == other.transition &&
               transitionDuration == other.transitionDuration;
    }
    bool operator!=(PlaylistSettings const& other) const { return !(*this == other); }
};

// The interface's way to a scene's layers: listing, adding, removing, reordering, placing, hiding, locking and muting
// them, and the layer the user has selected.
//
// A layer is named by an ID this facade hands out the first time it shows the layer (in a list, a selection, an
// addition): an integer above 0, never reused within a run, which holds the layer weakly. Once the engine has let the
// layer go, its ID answers nothing and every command with it is refused (false) without effect. Scenes are named by
// the collection's scene ID.
//
// Every change goes through the layer's or scene's own setter on this thread; the layer writes the store after its
// lock is released, so no command holds up the video thread while the store is slow.
//
// Interface thread only; what the engine reports from its own threads reaches the signals queued, as plain values.
class Layers : public QObject
{
    Q_OBJECT

public:
    explicit Layers(core::Core& root, QObject* parent = nullptr);
    ~Layers() override;

    // The scene's layers in drawing order, the lowest first; empty for an unknown scene.
    QList<LayerInfo> layers(int sceneId) const;
    // The same order as IDs.
    QList<int> order(int sceneId) const;
    // Nothing for an ID that names no living layer.
    std::optional<LayerInfo> layer(int layerId) const;

    // A new empty layer on top of the scene; its ID, or 0 when the scene is unknown or takes no more layers.
    int addLayer(int sceneId);
    // False when the layer is gone or its scene keeps its layers (a split layout).
    bool removeLayer(int layerId);
    // Drawn over, or under, every other layer of its scene.
    bool bringToFront(int layerId);
    bool sendToBack(int layerId);
    // The scene's layers in that order, the lowest first; layers left out follow in their present order. Refused
    // whole when an ID names no layer of that scene or comes twice.
    bool setOrder(int sceneId, QList<int> const& order);

    // As the layer allows it: a locked layer, or one in a split layout, keeps its place (the answer is still true).
    bool setGeometry(int layerId, QRectF const& geometry);
    // The whole frame.
    bool fitToScreen(int layerId);
    bool setTransform(int layerId, LayerTransformInfo const& transform);
    bool flipHorizontal(int layerId);
    bool flipVertical(int layerId);
    // A quarter turn counter-clockwise, or clockwise.
    bool rotateLeft(int layerId);
    bool rotateRight(int layerId);
    bool setHidden(int layerId, bool hidden);
    bool setLocked(int layerId, bool locked);
    bool setMuted(int layerId, bool muted);

    // The layer's playlist in the user's order; empty for a layer gone.
    QList<PlaylistItem> playlist(int layerId) const;
    // Plays the item from its start; false when the layer or the item is not there.
    bool activateItem(int layerId, int itemId);
    bool removeItem(int layerId, int itemId);
    bool clearPlaylist(int layerId);
    // Play goes on with the active item, or starts the first; false for a layer gone or an empty playlist.
    bool play(int layerId);
    bool pause(int layerId);

    // The layer the user works on (the live scene's active layer when nothing is chosen); 0 for none.
    int selectedLayer() const;
    // Makes the layer the selection and its scene's active layer.
    bool selectLayer(int layerId);

    // Where a layer's active item plays, for seek bars and their time balloons.
    // 0 to 1 through the active item; nothing for a layer gone.
    std::optional<double> playbackPosition(int layerId) const;
    // Seeks the active item; the player clamps the value to 0 to 1. False for a layer gone.
    bool setPlaybackPosition(int layerId, double position);
    // How long the active item plays, in milliseconds (0 when it has no length); nothing for a layer gone.
    std::optional<qint64> activeItemDuration(int layerId) const;
    // The player picks the playlist's items in a shuffled order; false for a layer gone.
    bool isShuffled(int layerId) const;
    // What the drop area over a scene's picture asks: the layer under a point, the global scene, dropped files.
    // The topmost layer of the scene at the picture-relative point ((0, 0) top-left, (1, 1) bottom-right); 0 for none
    // or an unknown scene.
    int layerAt(int sceneId, QPointF const& position) const;
    // The collection's ID of the global scene, whose layers lie over every scene; -1 without one.
    int globalScene() const;
    // The layer plays the files (pictures, movies, presentations, PDFs) in that order, from the first, in place of its
    // playlist; false, with the playlist as it was, for a layer gone or when none of the files is of a kind it plays.
    bool playFiles(int layerId, QStringList const& paths);
    // For the hot keys, which act on a scene's active layer when no layer is selected.
    // The scene's active layer; 0 for none or an unknown scene.
    int activeLayer(int sceneId) const;
    // Putting sources on a layer: choices of the Sources facade, files, presentations, and their slides.
    // The layer's playlist becomes the choices on offer now (Sources::isOnOffer), in order, and plays; refused, with
    // the playlist as it was, when none is.
    bool placeSources(int layerId, QList<core::facade::SourceChoice> const& choices);
    // The same for files, each by its suffix (Sources::fileChoice); files of no kind a layer plays are passed over.
    bool placeFiles(int layerId, QStringList const& paths);
    // Appends a presentation for each readable presentation among the paths, in order; nothing is activated.
    // Refused when there is none.
    bool addPresentations(int layerId, QStringList const& paths);
    // Moves the presentation the layer plays by one slide; refused when it plays none, or the presentation is not
    // open.
    bool previousSlide(int layerId);
    bool nextSlide(int layerId);
    // The scenes page: whether the selection's overlay object is being edited (the properties panel shows), and the
    // end of that editing.
    bool editingObjects() const;
    void stopEditingObjects();
    // The scene the selection lies in: that of the selected overlay object, else that of the selected layer; -1 for
    // none (the fallback of selectedLayer() to the live scene's active layer does not count here).
    int selectedScene() const;

    // For a layer row's title and paging: the pages of the document the layer's active item shows (a PDF).
    // The document's pages (0 while it still loads); nothing for a layer gone or one that shows no document.
    std::optional<int> pageCount(int layerId) const;
    // The page shown, counted from 0: the page asked for last until the document has drawn it, so that steps taken
    // quickly one after another each go one page further. Nothing as for pageCount().
    std::optional<int> currentPage(int layerId) const;
    // One page on, or back, kept inside the document; false for a layer gone or one that shows no document.
    bool nextPage(int layerId);
    bool previousPage(int layerId);

    // The source menu's layer section: the scene's layout, one step in the order, the source's own size, copy and
    // paste, what the properties can show, and sources added after a playlist's items.
    // The scene's layout; nothing for an unknown scene.
    std::optional<core::video::pip::Type> pipMode(int sceneId) const;
    // Whether the scene's layout lets layers be removed; false for an unknown scene.
    bool canRemoveLayers(int sceneId) const;
    // One place up, or down, in the scene's order; refused, with no reorder, at the order's end.
    bool bringForward(int layerId);
    bool sendBackward(int layerId);
    // The layer takes the size of its source's picture; refused when the source has no picture yet.
    bool fitToNativeSize(int layerId);
    // The layer's settings as bytes for the clipboard; empty for a layer gone.
    QByteArray exportLayer(int layerId) const;
    // A new layer on top of the scene, made from exported bytes; its ID, or 0 (the scene as it was) for an unknown
    // scene or bytes that are no layer's.
    int importLayer(int sceneId, QByteArray const& bytes);
    // Whether the item the layer plays has a running source of a kind whose picture can be cropped.
    bool canCropActiveItem(int layerId) const;
    // The choices on offer now go after the playlist's items, and play; refused, with the playlist as it was, when
    // none is.
    bool appendSources(int layerId, QList<core::facade::SourceChoice> const& choices);

    // The scene rows of the presets panel: a scene's layout and its default places, a new playlist layer, a layer
    // opened for editing.
    // Switches the scene's layout; false for an unknown scene or a layout the scene refuses.
    bool setPipMode(int sceneId, core::video::pip::Type mode);
    // Puts every layer of the scene where its layout places it first; false for an unknown scene.
    bool resetGeometry(int sceneId);
    // A new playlist layer on top of the scene; its ID, or 0 when the scene is unknown or takes no more layers.
    int addPlaylistLayer(int sceneId);
    // Makes the layer the selection and opens its properties; false for a layer gone.
    bool editLayer(int layerId);
    // The playlist views and dialogs: one item in full, an item moved, an item's duration and colour, how the list
    // plays, and the playlist file. Items are named by the playlist's item IDs of playlist().
    // Nothing for a layer gone or an item the playlist does not list.
    std::optional<PlaylistItem> playlistItem(int layerId, int itemId) const;
    // The item goes before the item now at that place of the user's order, or to the end from count() on; refused
    // for a negative place, a layer gone or an item not listed.
    bool moveItem(int layerId, int itemId, int position);
    // Refused for an item without a duration of its own, or fewer than one second.
    bool setItemDuration(int layerId, int itemId, qint64 seconds);
    // Refused for an item that is no colour source, or an invalid colour.
    bool setItemColor(int layerId, int itemId, QColor const& color);
    // Nothing for a layer gone.
    std::optional<PlaylistSettings> playlistSettings(int layerId) const;
    // Refused for fewer than one second.
    bool setItemsDuration(int layerId, qint64 seconds);
    bool setTransitionType(int layerId, core::video::transition::Type type);
    // Refused for a negative duration.
    bool setTransitionDuration(int layerId, std::chrono::milliseconds duration);
    // The playlist as a playlist file's bytes; nothing for a layer gone.
    std::optional<QByteArray> playlistFile(int layerId) const;
    // The layer's playlist becomes that of the file's bytes, only when all of them read; otherwise the list stays
    // as it was and the answer is why (empty on success). A layer gone is refused with a reason too.
    QString loadPlaylistFile(int layerId, QByteArray const& bytes);
    // For a layer row's buttons and panels: making a layer a playlist layer (its items listed under its row) or a
    // layer of one source, and stepping through its playlist.
    // False for a layer gone; nameChanged follows a change.
    bool setAsPlaylist(int layerId, bool playlist);
    // The item after, or before, the active one in the player's order, round from the end, and plays it; false for a
    // layer gone or an empty playlist.
    bool playNextItem(int layerId);
    bool playPreviousItem(int layerId);
    // The crop helpers: the crop of the source a layer plays.
    // Gives the source the layer plays its whole frame back; refused, with nothing changed, unless
    // canCropActiveItem().
    bool resetCrop(int layerId);
    // The movie controls over a layer: how its player repeats, its sound's volume, and whether its source opened.
    // 0 plays the playlist once, 1 repeats the playlist, 2 repeats the active item; nothing for a layer gone.
    std::optional<int> loopingMode(int layerId) const;
    // The next looping mode in the order 0, 1, 2, 0; false for a layer gone.
    bool stepLoopingMode(int layerId);
    // The player's volume, 0 to 1; nothing for a layer gone.
    std::optional<double> volume(int layerId) const;
    // Kept to 0 to 1; false for a layer gone.
    bool setVolume(int layerId, double volume);
    // The source the layer shows now could not be opened (a damaged or missing file); false for a layer gone or one
    // that shows nothing.
    bool activeSourceFailed(int layerId) const;

    // The overlay controls of a layer that shows a PDF document or a presentation: the document's view (its zoom,
    // turn and scrolling) and the presentation's slides and slide show.
    // The pages and the page shown are those of pageCount() and currentPage().
    struct DocumentView
    {
        // The part of the column of pages the layer shows, in document pixels.
        QRect viewRect;
        // Down to the last row of the last page, in document pixels.
        int documentHeight = 0;
        // Pixels per point, and the range the layer's zoom maps onto; the range follows the view's height.
        double scale = 0.0;
        double minScale = 0.0;
        double maxScale = 0.0;
        // Quarter turns clockwise, 0 to 3.
        int rotation = 0;
    };
    // Nothing for a layer gone, one that shows no document, or a document that did not open or has no page.
    std::optional<DocumentView> documentView(int layerId) const;
    // The scale is kept inside the document's range; the spot under the anchor (in fractions of the view) stays
    // where it is. Refused as documentView() answers nothing.
    bool setDocumentScale(int layerId, double scale, QPointF const& anchor);
    // Quarter turns clockwise; anything outside 0 to 3 counts as 0.
    bool setDocumentRotation(int layerId, int quarterTurns);
    // The content moves by the displacement in document pixels (the view by minus it), kept inside the document:
    // a positive y shows what lies above.
    bool scrollDocument(int layerId, QPoint const& displacement);
    // The view takes the layer's share of the frame, so that the document is drawn at the layer's own size.
    bool fitDocumentToLayer(int layerId);

    struct PresentationView
    {
        // 0 while its slides are being made, 1 once they are ready, 2 when making them failed.
        int state = 0;
        int slideCount = 0;
        // Counted from 0.
        int currentSlide = 0;
    };
    // Nothing for a layer gone, or one whose active item is no presentation the engine holds.
    std::optional<PresentationView> presentationView(int layerId) const;
    // The presentation steps on by itself, a slide at a time, until stopped; refused as presentationView() answers
    // nothing.
    bool startSlideshow(int layerId);
    bool stopSlideshow(int layerId);

    // The balloon editors: a layer's colour adjustment, its corner radius and its opacity.
    // Nothing for a layer gone.
    std::optional<LayerPalette> palette(int layerId) const;
    // Each of the six values clamped to -255 to 255. The layer reports every write, also one that changes nothing.
    bool setPalette(int layerId, LayerPalette const& palette);
    // 0 (square corners) to 1 (the rounding as large as the shorter side allows); nothing for a layer gone.
    std::optional<float> cornerRadius(int layerId) const;
    // Refused outside 0 to 1; a value equal to the stored one is taken without a report.
    bool setCornerRadius(int layerId, float radius);
    // Percent, 0 (invisible) to 100; nothing for a layer gone.
    std::optional<int> opacity(int layerId) const;
    // Refused outside 0 to 100; a value equal to the stored one is taken without a report.
    bool setOpacity(int layerId, int opacity);

    // The video player settings: whether a layer's player steps through its playlist, and its shuffle.
    // Whether the layer is a playlist layer; nothing for a layer gone.
    std::optional<bool> isPlaylistLayer(int layerId) const;
    // The player picks the items in a shuffled order, or in the user's; false for a layer gone.
    bool setShuffled(int layerId, bool shuffled);

    // The layer-settings panel: whether the layer shows its source at the picture's own pixel size.
    // True also while the layer has no picture to measure; nothing for a layer gone. From the first question about a
    // layer on, its changes are reported through nativeSizeChanged().
    std::optional<bool> isNativeSize(int layerId) const;

    // The source properties dialog: the crop of the source the layer plays now, applied with the layer's geometry
    // following it, the crop a camera shares with every layer that shows it, its picture, and the player held on
    // its item while the dialog is open.
    // Nothing for a layer gone or one that plays no source. From the first question about a layer on, changes of
    // its camera's sharing are reported through cropSharedChanged().
    std::optional<CropSourceInfo> cropSource(int layerId) const;
    // The source the layer plays takes the crop, and the layer's rectangle follows the new crop's shape (the
    // source's frame being sourceSize pixels; a negative size when it is not known). Refused, with nothing
    // changed, for a layer gone, one that plays no source, or a crop that is empty, not finite or outside the frame.
    bool applyCrop(int layerId, QRectF const& crop, QSizeF const& sourceSize);
    // A camera's crop becomes one for every layer that shows the camera, or the layer's own again; refused for a
    // layer gone or one that plays no camera.
    bool setCropShared(int layerId, bool shared);
    // The player stays on the item it plays now, repeating it, until released; false for a layer gone.
    bool holdCurrentItem(int layerId, bool hold);
    // Null for a layer gone or one that plays no source.
    std::unique_ptr<SourcePicture> sourcePicture(int layerId) const;

    // The sound sources panel's layer rows: the level of a layer's sound, and its sound made the selected sound.
    // What the layer's player plays, 0 to 1, times its volume; 0 for a layer gone or without a player.
    float soundLevel(int layerId) const;
    // The layer's sound becomes the selected sound; with `edit` its properties open too. False for a layer gone.
    bool selectSound(int layerId, bool edit);
    // The layer whose sound is the selected sound; 0 when the selected sound is none or not a layer's.
    int selectedSoundLayer() const;

signals:
    // Layers were added to the scene, removed from it or reordered.
    void layersChanged(int sceneId);
    void geometryChanged(int layerId, QRectF geometry);
    void transformChanged(int layerId, core::facade::LayerTransformInfo transform);
    void hiddenChanged(int layerId, bool hidden);
    void lockedChanged(int layerId, bool locked);
    void mutedChanged(int layerId, bool muted);
    // The layer plays another item, or became a playlist or stopped being one.
    void nameChanged(int layerId, QString name);
    // The scene's layout changed: its layers' pip mode.
    void pipModeChanged(int sceneId, core::video::pip::Type mode);
    void selectionChanged(int layerId);
    // Items were added to the layer's playlist, removed from it or moved.
    void playlistChanged(int layerId);
    // The item the layer plays now; -1 for none.
    void activeItemChanged(int layerId, int itemId);
    void pausedChanged(int layerId, bool paused);

    // For seek bars: where a layer's active item plays, and that the engine let a layer go (its ID answers nothing
    // from then on).
    void playbackPositionChanged(int layerId, double position);
    void layerGone(int layerId);
    // The scenes page: the editing of overlay objects began or ended.
    void editingObjectsChanged(bool editing);

    // For a layer row's title and paging: the player switched to another source (or to none), the item it plays
    // was renamed, and the document it shows drew another page.
    void sourceChanged(int layerId);
    void activeItemRenamed(int layerId, QString name);
    void currentPageChanged(int layerId, int page);

    // For the playlist views and dialogs: how the layer's playlist plays changed, and an item's own settings
    // (duration, colour, name) changed.
    void playlistSettingsChanged(int layerId, core::facade::PlaylistSettings settings);
    void playlistItemChanged(int layerId, int itemId);
    // For the movie controls: the player's looping mode and volume changed.
    void loopingModeChanged(int layerId, int mode);
    void volumeChanged(int layerId, double volume);

    // For the overlay controls of documents and presentations: the document's view moved, was zoomed or turned;
    // the presentation's slides became ready or failed; the presentation shows another slide. Reported for the
    // layers asked about through documentView() or presentationView(), from the first question on.
    void documentViewChanged(int layerId);
    void presentationStateChanged(int layerId, int state);
    void currentSlideChanged(int layerId, int slide);

    // For the balloon editors: a layer's colour adjustment, corner radius or opacity was written.
    void paletteChanged(int layerId, core::facade::LayerPalette palette);
    void cornerRadiusChanged(int layerId, float radius);
    void opacityChanged(int layerId, int opacity);

    // For the video player settings: a layer's playlist mode and its player's shuffle changed.
    void playlistModeChanged(int layerId, bool playlist);
    void shuffleChanged(int layerId, bool shuffled);

    // For the layer-settings panel: the layer came to, or left, its source's own size (for the layers asked about
    // through isNativeSize()).
    void nativeSizeChanged(int layerId, bool native);

    // The source properties dialog: the camera the layer plays began or stopped sharing its crop.
    void cropSharedChanged(int layerId, bool shared);

    // The sound sources panel's layer rows: the layer's player began or stopped carrying sound.
    void hasAudioChanged(int layerId, bool hasAudio);

private:
    // The movie controls' reports of a layer's player, made with the layer's ID.
    void connectMovieControls(int layerId, QObject* player);

    void connectPlaylistSettings(int layerId);

    void watchEditing();

    // The colour adjustment's, corner radius' and opacity's reports of a layer new to the facade.
    void connectLooks(int layerId);
    // The sound reports of a layer new to the facade (layers_sound.cpp).
    void connectSound(int layerId, QObject* player);
    // The bodies kept in files of their own find the layers through it.

    class Impl;
    std::unique_ptr<Impl> d;

    // The documents and presentations the layers show, followed from the first question about a layer
    // (layers_documents.cpp), and what the files of the overlay controls reach of the rest: a living layer by its ID
    // and the engine root.
    class Documents;
    Documents& documents() const;
    QSharedPointer<core::video::layer::ILayer> livingLayer(int layerId) const;
    core::Core& engineRoot() const;
    mutable Documents* m_documents = nullptr;

    // The sources whose crop sharing is reported, each once (layers_crop.cpp).
    class CropWatch;
    CropWatch& cropWatch() const;
    mutable CropWatch* m_cropWatch = nullptr;

    // The video player settings' reports of a layer new to the facade (layers_player.cpp).
    void connectPlayerSettings(int layerId);
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::LayerTransformInfo)
Q_DECLARE_METATYPE(core::facade::PlaylistSettings)
Q_DECLARE_METATYPE(core::facade::LayerPalette)
