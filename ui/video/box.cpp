/*
 * Drives one tile of the scene strip: it shows the scene in its slot, offers small buttons on
 * hover and handles clicks, shortcuts, drags and drops. Two IDs matter, the one the facade holds
 * for the tile's index and the one the preview shows; bindBox brings the second in line when the
 * facade reports a new scene or order, and clears it on a removal. User actions reach the facade
 * through a guarded call, and the facade's signals then update the buttons. The menus work on the
 * tile through a set of functions given to them, so they must be destroyed before it.
 */
#include "ui/video/box.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/drag_and_drop.h"
#include "ui/helpers/mime_types.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/box_border.h"
#include "ui/video/box_menus.h"
#include "ui/video/box_renderer.h"
#include "ui/video/plus_button.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>

#include <exception>
#include <functional>
#include <memory>

namespace ui::video {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The strip has this many scene slots; the tile after the last of them is never asked to hold a scene.
constexpr int slotCount = core::facade::Scenes::slotLimit;

QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

// Runs a command of a tile action; a refusal (the scene went meanwhile) or a failure ends the action and is logged,
// so a refused cut or transition leaves a trace instead of vanishing.
bool guarded(char const* what, int id, std::function<bool()> const& call)
{
    // Exceptions must stop here: the callers run as slots, and Qt does not support an exception
    // passing through its signal delivery.
    try {
        if (call())
            return true;
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": " << what << " refused";
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": " << what << " failed: " << error.what();
    } catch (...) {
        // Catches what is thrown without deriving from std::exception; there is no message to log
        // then.
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": " << what << " failed";
    }
    return false;
}

// The transition button, which also starts the tile's drag when the pointer leaves it with the button held.
class BoxFlatButton : public ui::controls::FlatButton
{
public:
    BoxFlatButton(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent)
        : ui::controls::FlatButton(std::move(theme), parent, ui::controls::FlatButton::Custom)
    {}

    // Called once when a held press turns into a drag; while it is empty the button starts no
    // drag.
    std::function<void()> dragStart;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Compares the full set of held buttons, so a press made while another button is also down
        // does not arm the drag.
        if (event->buttons() == Qt::LeftButton) {
            pressPoint = event->pos();
            pressed = true;
        }
        ui::controls::FlatButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        pressed = false;
        pressPoint = QPoint();
        ui::controls::FlatButton::mouseReleaseEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The press point and the current point decide together: small movements stay part of a
        // click.
        if (pressed && ui::helpers::needStartDrag(pressPoint, event->pos())) {
            // Disarmed before the drag starts, because a drag runs its own event loop and a later
            // move must not start a second one.
            pressed = false;
            pressPoint = QPoint();
            // The press ends with the drag: the button must not read the later release as its click.
            unpressButton();
            if (dragStart)
                dragStart();
        }
        ui::controls::FlatButton::mouseMoveEvent(event);
    }

private:
    bool pressed = false;
    QPoint pressPoint;
};

} // namespace

// A QObject of its own, so it can receive the signals of the facade and the controls; deleting it
// ends those connections. The widgets it points to are children of the tile, which deletes them.
class Box::Impl : public QObject
{
    Q_OBJECT

public:
    // The facades must not be null: the references to the scenes and layers are bound from them
    // here.
    Impl(int index, Box* owner, core::facade::Facades* core, Services const& services)
        : index(index), owner(owner), core(core), services(services), scenes(core->scenes()), layers(core->layers())
    {}

    // Without a hidden-features service muting stays allowed.
    bool muteVideoPresetDisabled() const
    {
        core::feature::IHiddenFeatures const* const hidden = services.hiddenFeatures;
        return hidden && hidden->disableMuteVideoPreset();
    }

    // The tile's slot, counted from 0. It changes through setIndex, so code that needs it reads it
    // at the time of use and does not keep a copy.
    int index;
    Box* owner;
    core::facade::Facades* const core;
    Services const services;
    core::facade::Scenes& scenes;
    core::facade::Layers& layers;
    BoxBorder* border = nullptr;
    BoxRenderer* preview = nullptr;
    PlusButton* addButton = nullptr;
    BoxFlatButton* transButton = nullptr;
    ui::controls::IconedButton* muteButton = nullptr;
    ui::controls::FlatButton* clearButton = nullptr;
    ui::controls::IconedButton* moreButton = nullptr;
    ui::controls::SvgIconWidget* gradient = nullptr;
    // The dark look used for the controls laid over the picture; null when there is no theme
    // manager, and onThemeChanged then uses the current theme.
    std::shared_ptr<ui::common::theme::Theme> darkTheme;
    bool pressed = false;
    QPoint pressPoint;
    QShortcut* copyShortcut = nullptr;
    QShortcut* pasteShortcut = nullptr;
    std::unique_ptr<BoxMenus> menus;
    // Guarded pointers, since the shortcuts are also children of the tile: one that is already
    // gone reads as null here, and deleting null does nothing.
    std::vector<QPointer<ui::shortcuts::Shortcut>> sceneShortcuts;

    // What the facade holds for this slot now, which is not always what the tile shows: after a
    // removal the tile shows nothing while the slot may still name a scene, until the new order is
    // reported.
    int slotId() const { return scenes.idAt(index); }
    // The scene the tile shows, -1 for none.
    int shownId() const { return preview->scene(); }
    // Read from the facade at each call, so the live, preview and muted flags are current. Empty
    // when the tile shows nothing or the facade no longer knows the scene.
    std::optional<core::facade::SceneInfo> shown() const
    {
        int const id = shownId();
        return id >= 0 ? scenes.scene(id) : std::nullopt;
    }
    bool slotTakesScene() const { return index >= 0 && index < slotCount; }
    void focus() { owner->setFocus(Qt::OtherFocusReason); }

    // Switches the tile to a scene, or to the empty look for -1. The preview must get the ID
    // before the steps after it, because shownId reads it from there; otherwise the plus button
    // and the hover buttons would follow the previous scene.
    void bindBox(int id)
    {
        border->setScene(id);
        preview->setScene(id);
        addButton->setVisible(shownId() < 0 && slotTakesScene());
        updateTransCutAndMuteButtonStates();
        updateMuteButtons();
    }

    void retranslate()
    {
        transButton->setToolTip(translated("Mix", "Make live with transition"), Qt::TopEdge);
        transButton->setText(translated("Mix", "Trans"));
        clearButton->setToolTip(translated("Mix", "Clear"), Qt::BottomEdge);
        updateMuteButtons();
    }

    // True as soon as one layer of the shown scene has audio; an empty tile has none.
    bool hasAudioLayer() const
    {
        int const id = shownId();
        if (id < 0)
            return false;
        for (core::facade::LayerInfo const& layer : layers.layers(id)) {
            if (layer.hasAudio)
                return true;
        }
        return false;
    }

    // The scene shortcuts select a slot by their tied key, so they follow the tile's index.
    void createShortcuts()
    {
        // The old shortcuts are deleted before new ones are made, so that a key is not bound twice
        // for this tile.
        for (QPointer<ui::shortcuts::Shortcut> const& shortcut : sceneShortcuts)
            delete shortcut.data();
        sceneShortcuts.clear();
        auto const make = [this](ui::shortcuts::AppShortcut which, void (Impl::*slot)()) {
            // The index is handed over at construction, which is why setIndex makes the shortcuts
            // anew instead of changing them.
            auto* const shortcut = new ui::shortcuts::Shortcut(services.shortcuts, which, index);
            shortcut->setParent(owner);
            connect(shortcut, &ui::shortcuts::Shortcut::triggered, this, slot);
            sceneShortcuts.emplace_back(shortcut);
        };
        make(ui::shortcuts::AppShortcut::cut_to_video_box, &Impl::onCutButtonClicked);
        make(ui::shortcuts::AppShortcut::trans_to_video_box, &Impl::onTransButtonClicked);
        make(ui::shortcuts::AppShortcut::edit_video_box, &Impl::edit);
    }

    std::function<void()> createDragCallback()
    {
        // The scene is looked up when the drag starts, so the one callback set at construction
        // stays right after the tile's index or scene changes. An empty slot starts no drag.
        return [this] {
            int const id = slotId();
            if (id >= 0)
                startDrag(id);
        };
    }

    void startDrag(int id)
    {
        // The drag carries the scene's ID as a QVariant holding a 32-bit integer, so the receiver
        // must read a QVariant from the stream and not a bare integer. The inner block ends the
        // stream before the bytes are used.
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << QVariant(qint32(id));
        }
        auto* const data = new QMimeData();
        data->setData(ui::mimetypes::videoBoxID(), bytes);
        // Turns null if the tile is deleted while the drag runs.
        QPointer<Box> const guard(owner);
        auto* const drag = new QDrag(owner);
        // The drag takes over the mime data, so it is not deleted here.
        drag->setMimeData(data);
        drag->setPixmap(preview->grab());
        emit owner->dragStarted();
        // Does not return until the drag has ended. Nothing of this object may be touched after it
        // before the guard is tested.
        drag->exec(Qt::MoveAction);
        // The strip may have rebuilt itself during the drag.
        if (guard)
            emit owner->dragFinished();
    }

    bool dropContact(QMimeData const* data)
    {
        QByteArray const bytes = data->data(ui::mimetypes::im::contactID());
        QDataStream stream(bytes);
        QVariant value;
        stream >> value;
        bool converted = false;
        qulonglong const contact = value.toULongLong(&converted);
        if (stream.status() != QDataStream::Ok || !converted)
            return false;
        Q_UNUSED(contact)
        // The contact's video call goes onto the scene's active layer once the messaging core's contacts can be
        // looked up here; until then no contact is known, and an unknown contact makes no scene.
        return false;
    }

    bool dropUrls(QList<QUrl> const& urls)
    {
        // Only files that are there to be read: a missing file, a folder or an unreadable file named like a
        // picture would otherwise become a source that never shows. The descriptors come first, so that a drop of
        // nothing playable makes no scene.
        QList<QUrl> readable;
        for (QUrl const& url : urls) {
            // toLocalFile gives an empty path for any other kind of URL, so those are left out
            // first.
            if (!url.isLocalFile())
                continue;
            QFileInfo const file(url.toLocalFile());
            if (file.isFile() && file.isReadable())
                readable.push_back(url);
        }
        // The menus hold what is left of the tile's ways into the layers' sources.
        return menus->dropSources(ui::helpers::sourceChoicesByUrls(readable));
    }

public slots:
    void onLiveOrPreviewBoxChanged(int id)
    {
        // The live and preview flags decide which buttons show, so a change of either one leads to
        // the same update.
        if (id == slotId())
            updateTransCutAndMuteButtonStates();
    }

    // The facade reports a removal before the scene goes: the tile lets it go at once and takes whatever the slot
    // holds once the slots are packed (orderChanged).
    void onBoxRemoved(int id)
    {
        if (id != shownId())
            return;
        bindBox(-1);
    }

    void onBoxCreated(int, int slot)
    {
        // The slot reported is compared with the tile's index, and the ID is then read from the
        // slot rather than taken from the signal.
        if (slot == index)
            bindBox(slotId());
    }

    void onBoxOrderChanged()
    {
        int const id = slotId();
        // A tile whose scene kept its place is left alone, so its preview is not set up again at
        // each reordering.
        if (id != shownId())
            bindBox(id);
    }

    void onMuteChanged(int id)
    {
        if (id != shownId())
            return;
        updateMuteButtons();
        if (muteVideoPresetDisabled())
            updateTransCutAndMuteButtonStates();
    }

    void onThemeChanged()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        addButton->setBackgroundColors(theme->second());
        preview->setBackgroundColor(theme->second().color(ui::common::State(0, ui::common::VisualState::normal)));
        // The empty tile's colours above follow the current theme, while the transition button
        // lies over the picture and uses the dark one where there is one.
        std::shared_ptr<ui::common::theme::Theme> const dark = darkTheme ? darkTheme : theme;
        ui::common::ColorTable background = dark->accent();
        QColor normal = dark->second().color(ui::common::State(0, ui::common::VisualState::normal));
        // One colour serves two states: it is stored at 80 % opacity for the normal state, then
        // made fully transparent for the disabled one.
        normal.setAlphaF(0.8);
        background.setColor(ui::common::State(0, ui::common::VisualState::normal), normal);
        normal.setAlphaF(0.0);
        background.setColor(ui::common::State(0, ui::common::VisualState::disabled), normal);
        transButton->setBackgroundColors(background);
        ui::common::ColorTable text = dark->textAccent();
        QColor disabled = text.color(ui::common::State(0, ui::common::VisualState::disabled));
        // The disabled text is made transparent as well, so a disabled transition button shows
        // neither its background nor its text.
        disabled.setAlphaF(0.0);
        text.setColor(ui::common::State(0, ui::common::VisualState::disabled), disabled);
        transButton->setTextColors(text);
        transButton->setFont(theme->titleFont());
    }

    void onMenuButtonClicked() { menus->onMenuButtonClicked(); }
    // The more button on the picture opens the same menu as the button on the border.
    void onContextButtonClicked() { onMenuButtonClicked(); }

    void edit()
    {
        int const id = shownId();
        if (id < 0)
            return;
        // The focus moves to the tile once the facade has accepted the scene, and the copy and
        // paste keys work while the focus is in the tile.
        if (guarded("opening for editing", id, [&] { return scenes.setPreview(id); }))
            focus();
    }

    void clear()
    {
        int const id = shownId();
        if (id < 0)
            return;
        // The result is not needed: when the scene goes, the facade's removal report empties the
        // tile through onBoxRemoved.
        guarded("clearing", id, [&] { return scenes.remove(id); });
    }

    void onTransButtonClicked()
    {
        int const id = shownId();
        if (id < 0)
            return;
        if (guarded("transition to live", id, [&] { return scenes.transTo(id); }))
            focus();
    }

    void onCutButtonClicked()
    {
        int const id = shownId();
        if (id < 0)
            return;
        if (guarded("cut to live", id, [&] { return scenes.cutTo(id); }))
            focus();
    }

    void onMuteButtonClicked()
    {
        std::optional<core::facade::SceneInfo> const scene = shown();
        if (!scene)
            return;
        // With muting switched off a scene that is already muted can still be unmuted: muted true
        // passes this test, muted false ends here.
        if (!scene->muted && muteVideoPresetDisabled())
            return;
        guarded("mute switch", scene->id, [&] { return scenes.setMuted(scene->id, !scene->muted); });
    }

    void onAddButtonClicked()
    {
        if (shownId() < 0) {
            if (!slotTakesScene())
                return;
            // There is no scene yet, so a failure is logged with the ID -1. A result below 0
            // counts as a refusal.
            if (!guarded("creation", -1, [&] { return scenes.add(index) >= 0; }))
                return;
            // Bound here whether or not the report of the new scene has done it already, because
            // edit takes the scene from the preview and would do nothing with an empty one.
            bindBox(slotId());
        }
        edit();
        updateTransCutAndMuteButtonStates();
    }

    void onCopyLayerTriggered()
    {
        std::optional<core::facade::SceneInfo> const scene = shown();
        // Copying and pasting act just on the scene open for editing; on another tile the keys do
        // nothing.
        if (scene && scene->preview)
            menus->copyActiveLayer();
    }

    void onPasteLayerTriggered()
    {
        std::optional<core::facade::SceneInfo> const scene = shown();
        if (scene && scene->preview)
            menus->pasteLayerAndSelect();
    }

    // Shows the buttons that fit the scene and the pointer. With the pointer elsewhere a scene
    // that is in preview but not live still shows the more button and the gradient behind it; with
    // the pointer on a live scene the transition button stays hidden.
    void updateTransCutAndMuteButtonStates()
    {
        std::optional<core::facade::SceneInfo> const scene = shown();
        // True just when there is a scene, so the flags read behind this test below are there to
        // be read.
        bool const hovered = owner->testAttribute(Qt::WA_UnderMouse) && scene;
        transButton->setVisible(hovered && !scene->live);
        muteButton->setVisible(hovered && hasAudioLayer() && !muteVideoPresetDisabled());
        clearButton->setVisible(hovered);
        moreButton->setVisible(scene && (hovered || (scene->preview && !scene->live)));
        // isHidden tells what setVisible asked for above. isVisible would also be false while the
        // tile itself is not yet on screen, and the gradient would then be hidden wrongly.
        gradient->setVisible(!muteButton->isHidden() || !clearButton->isHidden() || !moreButton->isHidden());
    }

    void updateMuteButtons()
    {
        std::optional<core::facade::SceneInfo> const scene = scenes.scene(slotId());
        // Without a scene the button keeps its last icon and tooltip;
        // updateTransCutAndMuteButtonStates hides it in that case.
        if (!scene)
            return;
        try {
            bool const muted = scene->muted;
            // State 1 stands for a muted scene and 0 for an audible one, and the tooltip names
            // what a click will do, not the present state.
            muteButton->activateState(muted ? 1 : 0);
            muteButton->setToolTip(muted ? translated("GameOverlayDialog", "Unmute")
                                         : translated("GameOverlayDialog", "Mute"),
                                   Qt::BottomEdge);
        } catch (...) {
            // The tooltip only; the button keeps its last state.
        }
    }
};

Box::Box(int index, core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(new Impl(index, this, core, services))
{
    d->copyShortcut = new QShortcut(QKeySequence::Copy, this);
    // The keys act while the focus is in this tile or one of its children, so the copy and paste
    // keys of several tiles in the same window do not compete.
    d->copyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    d->pasteShortcut = new QShortcut(QKeySequence::Paste, this);
    d->pasteShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    if (ui::common::theme::ThemeManager const* const manager = ui::common::themeManager())
        d->darkTheme = manager->vezmoraDarkTheme();
    // A click gives the tile the focus these shortcuts need.
    setFocusPolicy(Qt::ClickFocus);

    d->preview = new BoxRenderer(core, this);
    d->preview->setFollowsLiveFrames(true);

    d->border = new BoxBorder(index, &d->scenes, this);
    connect(d->border, &BoxBorder::menuButtonClicked, d, &Impl::onMenuButtonClicked);

    d->transButton = new BoxFlatButton(d->darkTheme, this);
    d->transButton->setMinimumWidth(DPIX(92));
    d->transButton->setFixedHeight(DPIY(24));
    d->transButton->setEnabledBorder(false);
    // Lets a drag begin on the transition button too, which takes the mouse events that the tile
    // would otherwise use for it.
    d->transButton->dragStart = d->createDragCallback();
    d->transButton->setContentsMargins(DPIX(8), 0, DPIX(8), 0);
    connect(d->transButton, &ui::controls::BaseButton::clicked, d, &Impl::onTransButtonClicked);

    d->gradient = new ui::controls::SvgIconWidget(QStringLiteral("tools/presets/gradient_156_32"), d->darkTheme, this);

    ui::common::ColorTable const transparent{QColor(Qt::transparent)};
    d->muteButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/volume_accent"), d->darkTheme, this);
    d->muteButton->setFixedSize(DPIX(24), DPIY(24));
    d->muteButton->setIconSize(QSize(DPIX(16), DPIY(16)));
    d->muteButton->setBackgroundColor(transparent);
    connect(d->muteButton, &ui::controls::BaseButton::clicked, d, &Impl::onMuteButtonClicked);

    d->clearButton = new ui::controls::FlatButton(d->darkTheme, this, ui::controls::FlatButton::Custom);
    d->clearButton->setIconPath(QStringLiteral("common_delete_accent"));
    d->clearButton->setFixedSize(DPIX(24), DPIY(24));
    d->clearButton->setEnabledBorder(false);
    d->clearButton->setEnabledBackground(false);
    connect(d->clearButton, &ui::controls::BaseButton::clicked, d, &Impl::clear);

    d->moreButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/more_accent"), d->darkTheme, this);
    d->moreButton->setFixedSize(DPIX(24), DPIY(24));
    d->moreButton->setIconSize(QSize(DPIX(16), DPIY(16)));
    d->moreButton->setBackgroundColor(transparent);
    connect(d->moreButton, &ui::controls::BaseButton::clicked, d, &Impl::onContextButtonClicked);

    d->addButton = new PlusButton(false, this);
    connect(d->addButton, &ui::controls::BaseButton::clicked, d, &Impl::onAddButtonClicked);

    // The small buttons along the bottom: the transition button above the gradient, the clear, mute and more
    // buttons on it.
    auto* const buttons = new QGridLayout();
    // No margins or spacing, so the gradient reaches the tile's lower edge; the row in the same
    // cell brings its own margins.
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(d->transButton, 0, 0, Qt::AlignCenter);
    buttons->addWidget(d->gradient, 1, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto* const row = new QHBoxLayout();
    row->setContentsMargins(DPIX(2), DPIY(6), DPIX(2), DPIY(2));
    row->setSpacing(0);
    row->addWidget(d->clearButton);
    row->addStretch();
    row->addWidget(d->muteButton);
    row->addWidget(d->moreButton);
    buttons->addLayout(row, 1, 0);

    auto* const overlay = new QGridLayout();
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->setSpacing(0);
    overlay->addWidget(d->addButton, 0, 0);
    overlay->addLayout(buttons, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);

    auto* const outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The preview, the overlay with the buttons and the border share one cell and so lie on top of
    // each other; their stacking is set by the raise calls below.
    outer->addWidget(d->preview, 0, 0);
    outer->addLayout(overlay, 0, 0);
    outer->addWidget(d->border, 0, 0);

    // Each call puts its widget on top of all the others, so the border must come first: it then
    // lies over the preview and the gradient, and the buttons raised after it lie over the border
    // and get their clicks.
    d->border->raise();
    d->addButton->raise();
    d->muteButton->raise();
    d->transButton->raise();
    d->clearButton->raise();
    d->moreButton->raise();

    d->retranslate();

    BoxMenuHost host;
    host.owner = this;
    host.core = core;
    // These functions read the tile's state when they are called, so the menus follow a new index
    // or scene without being told.
    host.index = [this] { return d->index; };
    host.scene = [this] { return d->shownId(); };
    host.previewRect = [this] {
        // The picture's rectangle is moved from the preview's coordinates to the tile's: one at 0,
        // 10 in a preview placed at 2, 2 starts at 2, 12. Without a picture the whole preview
        // counts.
        QRect const inPreview = d->preview->previewRect();
        return inPreview.isEmpty() ? d->preview->geometry() : inPreview.translated(d->preview->pos());
    };
    host.setFocusedLayer = [this](int layerId) { d->preview->setFocusedLayer(layerId); };
    host.layerUnderPoint = [this](QPoint const& point) {
        // The menus give the point in the tile's coordinates, while the preview expects its own.
        return d->preview->layerUnderPoint(d->preview->mapFrom(this, point));
    };
    host.rebind = [this] { d->bindBox(d->slotId()); };
    host.edit = [this] { d->edit(); };
    host.clear = [this] { d->clear(); };
    host.services = services;
    d->menus = std::make_unique<BoxMenus>(host);

    d->bindBox(d->slotId());

    // The receiver is the Impl object, not the tile, so these connections end when the destructor
    // deletes it.
    connect(&d->scenes, &core::facade::Scenes::liveChanged, d, &Impl::onLiveOrPreviewBoxChanged);
    connect(&d->scenes, &core::facade::Scenes::previewChanged, d, &Impl::onLiveOrPreviewBoxChanged);
    connect(&d->scenes, &core::facade::Scenes::removed, d, &Impl::onBoxRemoved);
    connect(&d->scenes, &core::facade::Scenes::added, d, &Impl::onBoxCreated);
    connect(&d->scenes, &core::facade::Scenes::orderChanged, d, &Impl::onBoxOrderChanged);
    connect(&d->scenes, &core::facade::Scenes::muteChanged, d, &Impl::onMuteChanged);

    d->createShortcuts();
    connect(d->copyShortcut, &QShortcut::activated, d, &Impl::onCopyLayerTriggered);
    connect(d->pasteShortcut, &QShortcut::activated, d, &Impl::onPasteLayerTriggered);

    setAcceptDrops(true);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, &Impl::onThemeChanged,
                Qt::QueuedConnection);
    // The signal reports later changes alone, so the first colours are set here at once.
    d->onThemeChanged();
}

Box::~Box()
{
    // The menus go first: their host functions reach into the tile.
    d->menus.reset();
    // The preview lets go of its scene while the tile and its Impl are still whole.
    d->preview->setScene(-1);
    // The child widgets live a little longer, until QWidget's destructor, but their signals no
    // longer reach a slot here.
    delete d;
}

void Box::setIndex(int index)
{
    if (index == d->index)
        return;
    // Set before the calls below, since the slot lookup and the new shortcuts both read it. An
    // unchanged index ends above, which spares rebuilding the shortcuts.
    d->index = index;
    d->bindBox(d->slotId());
    d->border->setIndex(index);
    d->createShortcuts();
}

int Box::index() const
{
    return d->index;
}

BoxRenderer* Box::renderer() const
{
    return d->preview;
}

BoxBorder* Box::border() const
{
    return d->border;
}

PlusButton* Box::addButton() const
{
    return d->addButton;
}

QWidget* Box::hoverButton(QString const& name) const
{
    // Finds a button by name whether or not it is visible at the moment; an unknown name gives
    // null.
    if (name == QLatin1String("trans"))
        return d->transButton;
    if (name == QLatin1String("mute"))
        return d->muteButton;
    if (name == QLatin1String("clear"))
        return d->clearButton;
    if (name == QLatin1String("more"))
        return d->moreButton;
    if (name == QLatin1String("gradient"))
        return d->gradient;
    return nullptr;
}

void Box::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // Qt has already updated the under-mouse attribute when the enter or leave event arrives, so
    // the update can rely on it.
    d->updateTransCutAndMuteButtonStates();
}

void Box::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->updateTransCutAndMuteButtonStates();
}

void Box::changeEvent(QEvent* event)
{
    // The texts set from code must be fetched again, as Qt does not translate them by itself.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

void Box::mousePressEvent(QMouseEvent* event)
{
    // Each press starts afresh, so a press point left from an earlier press cannot start a drag.
    d->pressed = false;
    d->pressPoint = QPoint();
    if (event->button() == Qt::LeftButton) {
        d->pressed = true;
        d->pressPoint = event->pos();
    }
    // An empty tile has no context menu, and in both cases the press goes no further.
    if (event->buttons() & Qt::RightButton) {
        if (d->shownId() >= 0)
            d->menus->showContextMenu(event->pos());
        return;
    }
    QWidget::mousePressEvent(event);
}

void Box::mouseMoveEvent(QMouseEvent* event)
{
    // An empty tile cannot be dragged, and a short movement is still a click.
    if (d->pressed && d->shownId() >= 0 && ui::helpers::needStartDrag(d->pressPoint, event->pos())) {
        // Cleared first, because the drag runs its own event loop and must not be started again
        // from within it.
        d->pressed = false;
        d->pressPoint = QPoint();
        d->startDrag(d->shownId());
        // Returns without touching the tile, which may have been deleted during the drag.
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Box::mouseReleaseEvent(QMouseEvent* event)
{
    // A release on a filled tile opens its scene for editing; on an empty one the plus button is
    // the way to make a scene.
    if (d->shownId() >= 0)
        d->edit();
    QWidget::mouseReleaseEvent(event);
}

void Box::dragEnterEvent(QDragEnterEvent* event)
{
    QMimeData const* const data = event->mimeData();
    if (!data)
        return;
    // Accepting here just lets the drag go on over the tile. The drop can still be refused, for
    // instance when dropUrls finds no readable file.
    if (data->hasFormat(ui::mimetypes::im::contactID()) || ui::helpers::hasMediaFiles(data->urls()))
        event->acceptProposedAction();
}

void Box::dropEvent(QDropEvent* event)
{
    QMimeData const* const data = event->mimeData();
    if (!data)
        return;
    bool contactDropped = false;
    if (data->hasFormat(ui::mimetypes::im::contactID()))
        contactDropped = d->dropContact(data);
    bool accepted = contactDropped;
    if (data->hasFormat(QStringLiteral("text/uri-list")))
        accepted = d->dropUrls(data->urls());
    // Ignoring the drop tells the drag's source that nothing was taken.
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace ui::video

#include "box.moc"

#include "moc_box.cpp"
