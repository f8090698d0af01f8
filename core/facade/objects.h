#pragma once

#include "core/facade/objects_time.h"
#include "libcore/video/paint/stamp_settings.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

namespace core {
class Core;
}

namespace core::facade {

class Layers;

namespace detail {
struct ObjectsAccess;
}

// What the user has selected for editing.
enum class SelectedKind
{
    Nothing,
    // A layer, with no object or sound selected over it.
    Layer,
    // The overlay objects of a scene.
    Text,
    Drawing,
    // A clock, a timer or a stopwatch.
    Time,
    Effects,
    LowerThird,
    // An overlay object of a kind that has no editor.
    OtherObject,
    Microphone,
    // The mix's audio player.
    AudioPlayer,
    // A sound source of a kind that has no editor (a video layer's sound, say).
    OtherSound,
};

// The tool a selected layer is edited with.
enum class LayerTool
{
    Settings,
    VirtualBackground,
};

// The drawing tool a press on the picture uses: the free pen or a shape dragged out; Off while presses draw nothing,
// Other for a tool of the drawing panel this list does not name (the fill, the eraser, a stamp).
enum class DrawingTool
{
    Off,
    Pen,
    Arrow,
    Rectangle,
    Ellipse,
    Other,
};

// The selection as plain values.
struct Selection
{
    SelectedKind kind = SelectedKind::Nothing;
    // The Layers facade's ID of the selected layer, also while an object or a sound is selected over it; 0 for none.
    int layerId = 0;
    // This facade's ID of the selected overlay object; 0 unless an object is selected.
    int objectId = 0;
    // The ID the Audio facade names the selected microphone by; empty unless a microphone is selected.
    QString microphoneId;

    bool operator==(Selection const& other) const
    {
        return kind == other.kind && layerId == other.layerId && objectId == other.objectId &&
               microphoneId == other.microphoneId;
    }
    bool operator!=(Selection const& other) const { return !(*this == other); }
};

// One overlay object as a scene's object row shows it.
struct ObjectInfo
{
    // This facade's ID of the object; never 0.
    int id = 0;
    // The collection's ID of the scene that holds it.
    int sceneId = -1;
    QString name;
    // Text, Drawing, Time, Effects, LowerThird, or OtherObject.
    SelectedKind kind = SelectedKind::OtherObject;
    bool visible = true;
    // Whether the user may show and hide it.
    bool canChangeVisibility = true;
};

// The interface's way to what the user selected: the layer, the overlay object (a text, a drawing, a clock, an
// effect stack, a lower third) or the sound source, the tool a selected layer is edited with, and the placing of a
// new text, which takes the selection's panel away.
//
// An overlay object is named by an ID this facade hands out the first time it shows the object: an integer above
// 0, never reused within a run, which holds the object weakly. Once the engine has let the object go, its ID answers
// nothing and every command with it is refused (false) without effect.
//
// Interface thread only; what the engine reports from its own threads reaches the signals queued, as plain values.
class Objects : public QObject
{
    Q_OBJECT

public:
    // The layers facade names the layers; it outlives this one.
    Objects(core::Core& root, Layers& layers, QObject* parent = nullptr);
    ~Objects() override;

    Selection selection() const;
    // Drops the object and sound selection: the selected layer (the live scene's active one when none is chosen)
    // becomes the selection, edited with its settings.
    void selectActiveLayer();

    // Whether the object is drawn; false for an ID that names no living object.
    bool isObjectVisible(int objectId) const;
    bool setObjectVisible(int objectId, bool visible);
    // Readies a lower third's fields for its editor; false for an ID that names no living lower third.
    bool prepareLowerThird(int objectId);

    LayerTool layerTool() const;
    void setLayerTool(LayerTool tool);

    // Whether a press on the picture places a new text now.
    bool isPlacingText() const;
    // Ends the placing of a text, if one is being placed; any other mouse mode is left alone.
    void stopPlacingText();

    // What the hot keys act on: the scene of the selection, else the one the overlay window shows; -1 for none.
    int targetScene() const;
    // The scene's first overlay object of the kind, by its ID; 0 for none or an unknown scene.
    int firstObject(int sceneId, SelectedKind kind) const;
    // Whether any effect of an effect stack object is on; false for an ID that names no living effect stack.
    bool anyEffectEnabled(int objectId) const;
    // Switches every effect of the stack on or off; false, with nothing changed, for an ID that names no living
    // effect stack.
    bool setAllEffectsEnabled(int objectId, bool enabled);
    // For the tool strip over the picture and the source menu's object entries: making overlay objects, the drawing
    // tool and the marks of the overlays that are on. Makes an overlay object of the kind in the scene being edited, or
    // selects the one it holds of a kind a scene holds once; false, with nothing made, for a kind that is no overlay
    // object (OtherObject neither).
    bool createObject(SelectedKind kind);
    // The scene of the selected object, else that of the selected layer; -1 for none.
    int selectedScene() const;
    // The scene's last overlay object of the kind, the one drawn on top, by its ID; 0 for none or an unknown scene.
    // The scene is followed from then on: sceneObjectsChanged tells when its objects change.
    int lastObject(int sceneId, SelectedKind kind) const;
    // Whether the object's overlay is on: a text or a drawing shown, a time whose clock, timer or stopwatch is on, a
    // lower third with a title on, any other object shown; false for an ID that names no living object.
    // objectOnChanged follows it for every object this facade has handed out an ID for.
    bool isObjectOn(int objectId) const;
    DrawingTool drawingTool() const;
    // Off switches drawing off; any other tool switches it on. Other is refused (false) without effect.
    bool setDrawingTool(DrawingTool tool);

    // The scene rows of the presets panel: a scene's overlay objects, and what a row does with one.
    // The scene's objects in drawing order, the lowest first; empty for an unknown scene. The scene is followed from
    // then on (sceneObjectsChanged), and every object listed (objectRenamed, objectVisibleChanged).
    QList<ObjectInfo> objects(int sceneId) const;
    // Nothing for an ID that names no living object.
    std::optional<ObjectInfo> object(int objectId) const;
    // Makes the object the selection; editObject opens its properties too.
    bool selectObject(int objectId);
    bool editObject(int objectId);
    // Takes the object out of its scene (and out of the selection).
    bool removeObject(int objectId);
    // Moves the object to the place in its scene's drawing order, 0 the lowest; a place beyond either end is that end.
    bool moveObject(int objectId, int index);

    // The text tool panel: a text object's words, look and ticker, by this facade's ID. Readers answer nothing and
    // setters refuse (false) for an ID that names no living text; a setter hands its value to the text as it is,
    // and the text keeps what it keeps (a speed below 0 becomes 0.2, above 1 becomes 1).
    struct TextState
    {
        QString text;
        bool enabled = false;
        bool visible = false;
        QFont font;
        // 1 left, 2 centre, 3 right; any other value places the text without alignment.
        int alignment = 0;
        QColor textColor;
        QColor backgroundColor;
        // 0 still, 1 right to left, 2 top to bottom, 3 left to right, 4 bottom to top.
        int scrollingType = 0;
        // 0..1.
        float scrollingSpeed = 0.f;
    };
    std::optional<TextState> textState(int objectId) const;
    bool setTextContent(int objectId, QString const& text);
    bool setTextVisible(int objectId, bool visible);
    bool setTextFont(int objectId, QFont const& font);
    bool setTextAlignment(int objectId, int alignment);
    bool setTextColor(int objectId, QColor const& color);
    bool setTextBackgroundColor(int objectId, QColor const& color);
    bool setTextScrollingType(int objectId, int type);
    bool setTextScrollingSpeed(int objectId, float speed);

    // The time panel: the clock, timer and stopwatch of a time object. Any other ID answers nothing (false, an
    // invalid colour, 0) and its commands are refused (false) without effect. The timer's and the stopwatch's
    // seconds and running state are theirs alone: for the clock they answer 0 and false and are refused.
    bool isTimeMemberOn(int objectId, TimeMember member) const;
    bool setTimeMemberOn(int objectId, TimeMember member, bool on);
    // A skin by its id, the resource path of its picture.
    QString timeMemberSkin(int objectId, TimeMember member) const;
    bool setTimeMemberSkin(int objectId, TimeMember member, QString const& skin);
    // The alpha is the member's opacity.
    QColor timeMemberColor(int objectId, TimeMember member) const;
    bool setTimeMemberColor(int objectId, TimeMember member, QColor const& color);
    std::optional<ClockFormat> clockFormat(int objectId) const;
    bool setClockFormat(int objectId, ClockFormat const& format);
    int counterSeconds(int objectId, TimeMember member) const;
    // The time the counter starts from and goes back to on a reset; a negative time is refused.
    bool setCounterSeconds(int objectId, TimeMember member, int seconds);
    bool isCounterRunning(int objectId, TimeMember member) const;
    // The engine may decline a start (a timer at 0): isCounterRunning and timeMemberChanged tell what happened.
    bool setCounterRunning(int objectId, TimeMember member, bool running);
    // Back to the time last set, stopped.
    bool resetCounter(int objectId, TimeMember member);
    // The skins the three members choose from, by id in the engine's order, and the small picture of one: null
    // while it is being drawn (timeSkinThumbnailChanged tells when it is ready) and for an unknown id.
    QStringList timeSkins() const;
    QImage timeSkinThumbnail(QString const& skin) const;
    // The scene the time panel keeps its state under: the global scene while the selected scene is shown in the
    // global box's picture-in-picture mode, else the live scene; -1 without scenes.
    int timePanelScene() const;
    // Ends the editing of the selected overlay object; the selection stays.
    void stopEditingObject();

    // The title editors: the titles of a lower third object, by the title IDs its model hands out, and the packages
    // they take their look from, by path. Readers answer nothing (empty, -1) and commands refuse (false) for an ID
    // that names no living lower third, and for a title ID it does not hold; the model logs its own failures.
    struct TitleLine
    {
        QString text;
        QFont font;
        QColor textColor;
        // Transparent, and not editable, where the package's artwork leaves no room for it.
        QColor backgroundColor;
        bool backgroundEditable = false;
    };
    struct TitleState
    {
        int id = -1;
        QString name;
        // The package the title takes its look from.
        QString packagePath;
        TitleLine title;
        TitleLine subtitle;
        bool showSubtitle = false;
        // Switched on by the user.
        bool enabled = false;
        // Whether the package brings an animation of its own.
        bool hasCustomAnimation = false;
        // 0 none, 1 crossfade, 2 the package's own, 3..15 the fades, bounces and flips, as the engine numbers them.
        int animation = 0;
        // 0 or less: never hidden by itself.
        int hideAfterSeconds = 0;
    };
    struct TitlePackage
    {
        QString path;
        QString name;
        QImage image;
        // Saved by the user, not built in.
        bool saved = false;
    };
    QList<int> titleIds(int objectId) const;
    std::optional<TitleState> titleState(int objectId, int titleId) const;
    // The packages to choose from, one per path, in the engine's order.
    QList<TitlePackage> titlePackages(int objectId) const;
    std::optional<TitlePackage> titlePackage(int objectId, QString const& packagePath) const;
    // The name a package gives itself; empty for a path that names no readable package.
    QString titlePackageName(int objectId, QString const& packagePath) const;
    // A new title of the first package; its ID, or -1.
    int addTitle(int objectId);
    // Shows the title and hides the one shown before; hideTitles hides whichever is shown.
    bool showTitle(int objectId, int titleId);
    bool hideTitles(int objectId);
    // The first title when none is shown, the one after the shown one otherwise; the last one shown is hidden.
    bool showHideNextTitle(int objectId);
    // The title takes the package's look and keeps its texts.
    bool setTitleLook(int objectId, int titleId, QString const& packagePath);
    // The package is copied to the user's own and the title takes it wholly, texts included.
    bool importTitle(int objectId, int titleId, QString const& sourcePath);
    bool exportTitle(int objectId, int titleId, QString const& targetPath);
    bool removeTitlePackage(int objectId, QString const& packagePath);
    bool renameTitlePackage(int objectId, QString const& packagePath, QString const& name);
    bool renameTitle(int objectId, int titleId, QString const& name);
    // The text, font family and colours of the line; its place and alignment stay.
    bool setTitleLine(int objectId, int titleId, bool subtitle, TitleLine const& line);
    bool setTitleAnimation(int objectId, int titleId, int animation);
    bool setTitleHideAfter(int objectId, int titleId, int seconds);
    // The copy's ID, or -1.
    int duplicateTitle(int objectId, int titleId);
    // Writes the title as a new package of the user's of that name, which the title then uses.
    bool saveTitle(int objectId, int titleId, QString const& name);
    bool removeTitle(int objectId, int titleId);

    // The drawing panel: a drawing object's steps, visibility and picture by this facade's ID; the drawing tools
    // shared by all scenes, the pen styles, the stamps and the recent pictures; the blur areas of a scene. Readers
    // answer nothing (false, empty) and commands are refused (false) for an ID that names no living drawing or an
    // unknown scene.
    bool drawingHasPrevStep(int objectId) const;
    bool drawingHasNextStep(int objectId) const;
    // Undo and redo.
    bool drawingPrevStep(int objectId);
    bool drawingNextStep(int objectId);
    // An undoable step.
    bool clearDrawing(int objectId);
    bool isDrawingVisible(int objectId) const;
    bool setDrawingVisible(int objectId, bool visible);
    // Saves the drawing as a picture file of its own; the file's path, empty when nothing was saved.
    QString saveDrawing(int objectId);
    // Replaces the drawing by the picture of the file; a file that does not read as a picture changes nothing.
    bool loadDrawing(int objectId, QString const& path);

    // The drawing tools. Tools: 0 pen, 2 fill, 3 eraser, 4 shape, 5 move the drawing, 6 stamp. Shapes: 0 rectangle,
    // 1 ellipse, 2 arrow.
    struct PaintToolState
    {
        bool enabled = false;
        int tool = 0;
        int shape = 0;
        // 1..20.
        float weight = 1.f;
        // The alpha is the opacity.
        QColor color;
        // Whether a stamp is chosen.
        bool hasStamp = false;
    };
    PaintToolState paintToolState() const;
    // Choosing a tool switches drawing on; a number that names no tool changes nothing (false).
    bool setPaintTool(int tool);
    bool setPaintShape(int shape);
    // Held to 1..20.
    void setPaintWeight(float weight);
    void setPaintColor(QColor const& color);
    void disablePainting();
    // The stamps of the user's stamp folder, as the SVG data of their previews, read from the folder on each call.
    QList<QByteArray> stampPreviews() const;
    // Makes the stamp at the index of stampPreviews the stamp tool's; false, with nothing changed, outside the list.
    // The tool stays as it is.
    bool setCurrentStamp(int index);
    // Copies a ".svg" or ".mbr" file into the stamp folder; false for any other file or when the copy fails.
    bool addStampFile(QString const& path);
    // The stamps of the stamp folder whole, in the order of stampPreviews, read from the folder on each call.
    QVector<core::video::paint::StampSettings> stamps() const;
    // The stamp a file holds, in its guarded form; an invalid stamp for a file that does not load.
    core::video::paint::StampSettings stampOfFile(QString const& path) const;
    struct PenStyle
    {
        QColor color;
        double weight = 0.;
    };
    // By key; a new style gets a key above all others.
    QMap<int, PenStyle> penStyles() const;
    void addPenStyle(QColor const& color, double weight);
    void removePenStyle(int key);
    // The recently saved or opened pictures by key (0 to 5), kept in the settings store.
    QMap<int, QString> recentDrawings() const;
    void addRecentDrawing(QString const& path);
    void removeRecentDrawing(int key);
    // The scene whose blur areas the preview edits: the preview scene; -1 without one.
    int blurScene() const;
    struct BlurState
    {
        // At least one area is held.
        bool exists = false;
        bool visible = false;
        // Presses on the preview draw new areas.
        bool editing = false;
    };
    // The scene is followed from then on (blurEditingChanged, blurVisibleChanged, blurAdded).
    std::optional<BlurState> blurState(int sceneId) const;
    bool setBlurEditing(int sceneId, bool editing);
    bool setBlurVisible(int sceneId, bool visible);
    bool clearBlur(int sceneId);

signals:
    // The selection changed, or the engine reported it once more (a click on what is selected already).
    void selectionChanged(core::facade::Selection const& selection);
    void layerToolChanged(core::facade::LayerTool tool);
    // The mouse switched to placing a new text.
    void placingTextStarted();

    // For the tool strip over the picture: the overlays of a scene asked about by lastObject, and the overlays
    // that went on or off.
    void sceneObjectsChanged(int sceneId);
    void objectOnChanged(int objectId, bool on);

    // The scene rows: an object's name, or whether it is shown, changed.
    void objectRenamed(int objectId, QString name);
    void objectVisibleChanged(int objectId, bool visible);

    // For the tool strip at the right of the live view: an effect was added to, removed from or switched in the
    // stack of an effect stack object this facade has handed out an ID for; whether any is on now (anyEffectEnabled).
    void effectsEnabledChanged(int objectId, bool anyEnabled);

    // The text tool panel: a text object this facade has handed out an ID for changed. Each carries the value the
    // text holds when the report arrives, so reports that pile up end on the latest value; nothing comes for a text
    // that has left its scene by then.
    void textContentChanged(int objectId, QString text);
    void textEnabledChanged(int objectId, bool enabled);
    void textVisibleChanged(int objectId, bool visible);
    void textFontChanged(int objectId, QFont font);
    void textAlignmentChanged(int objectId, int alignment);
    void textColorChanged(int objectId, QColor color);
    void textBackgroundColorChanged(int objectId, QColor color);
    void textScrollingTypeChanged(int objectId, int type);
    void textScrollingSpeedChanged(int objectId, float speed);

    // The time panel: a member of a time object this facade has handed out an ID for changed; read the new value
    // through the getters above. A skin's small picture is ready. An object with a time panel's ID left its scene.
    void timeMemberChanged(int objectId, core::facade::TimeMember member, core::facade::TimeChange change);
    void timeSkinThumbnailChanged(QString skin);
    void timeObjectRemoved(int objectId);

    // The title editors: a title of a lower third object this facade has handed out an ID for changed, was shown,
    // hidden, added or removed; the object left its scene.
    void titleChanged(int objectId, int titleId);
    void titleShown(int objectId, int titleId);
    void titleHidden(int objectId, int titleId);
    void titleAdded(int objectId, int titleId);
    void titleRemoved(int objectId, int titleId);
    void titleObjectRemoved(int objectId);

    // The drawing panel: a drawing this facade has handed out an ID for stepped (read the steps through the getters),
    // was shown or hidden, or left its scene; the drawing tools, a pen style, a recent picture, a followed scene's
    // blur areas changed.
    void drawingStepChanged(int objectId);
    void drawingVisibleChanged(int objectId, bool visible);
    void drawingObjectRemoved(int objectId);
    void paintToolEnabledChanged(bool enabled);
    void paintToolWeightChanged(float weight);
    void paintToolColorChanged(QColor color);
    void penStyleRemoved(int key);
    void recentDrawingRemoved(int key);
    void blurEditingChanged(int sceneId, bool editing);
    void blurVisibleChanged(int sceneId, bool visible);
    void blurAdded(int sceneId);
    // A stamp file came into the stamp folder (from any of its users), by its path there; reported before the
    // copying call returns.
    void stampAdded(QString path);

private:
    // The other facades find the engine object of an ID through it.
    friend struct detail::ObjectsAccess;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::Selection)
Q_DECLARE_METATYPE(core::facade::LayerTool)
