#include "ui/video/box.h"

#include "libcore/feature/hidden_features.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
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

#include <QApplication>
#include <QClipboard>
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

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

// The collection has this many scene slots; the tile after the last of them is never asked to hold a scene.
constexpr int slotCount = 200;

QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

bool muteVideoPresetDisabled()
{
    ui::Application const* const application = ui::app();
    core::feature::IHiddenFeatures const* const hidden = application ? application->hiddenFeatures() : nullptr;
    return hidden && hidden->disableMuteVideoPreset();
}

// Runs an engine call of a tile action; a failure ends the action and is logged, so a refused cut or transition
// leaves a trace instead of vanishing.
bool guarded(char const* what, int id, std::function<void()> const& call)
{
    try {
        call();
        return true;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Video) << "scene " << id << ": " << what << " failed: " << error.what();
    } catch (...) {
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

    std::function<void()> dragStart;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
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
        if (pressed && ui::helpers::needStartDrag(pressPoint, event->pos())) {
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

class Box::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(int index, Box* owner, core::video::box::ICollection* collection)
        : index(index), owner(owner), collection(collection)
    {}

    int index;
    Box* owner;
    core::video::box::ICollection* collection;
    BoxBorder* border = nullptr;
    BoxRenderer* preview = nullptr;
    PlusButton* addButton = nullptr;
    BoxFlatButton* transButton = nullptr;
    ui::controls::IconedButton* muteButton = nullptr;
    ui::controls::FlatButton* clearButton = nullptr;
    ui::controls::IconedButton* moreButton = nullptr;
    ui::controls::SvgIconWidget* gradient = nullptr;
    std::shared_ptr<ui::common::theme::Theme> darkTheme;
    bool pressed = false;
    QPoint pressPoint;
    QShortcut* copyShortcut = nullptr;
    QShortcut* pasteShortcut = nullptr;
    std::unique_ptr<BoxMenus> menus;
    std::vector<QPointer<ui::shortcuts::Shortcut>> sceneShortcuts;

    int slotId() const { return collection->idAtIndex(std::size_t(index)); }
    core::video::box::IBox* boxAtSlot() const { return collection->boxAtIndex(std::size_t(index)); }
    bool slotTakesScene() const { return index >= 0 && index < slotCount; }
    void focus() { owner->setFocus(Qt::OtherFocusReason); }

    void bindBox(core::video::box::IBox* box)
    {
        border->setBox(box);
        preview->setBox(box);
        addButton->setVisible(!preview->box() && slotTakesScene());
        updateTransCutAndMuteButtonStates();
        updateMuteButtons();
        if (box) {
            connect(box, &core::video::box::IBox::muteModeChanged, this, &Impl::updateMuteButtons,
                    Qt::UniqueConnection);
            if (muteVideoPresetDisabled())
                connect(box, &core::video::box::IBox::muteModeChanged, this, &Impl::updateTransCutAndMuteButtonStates,
                        Qt::UniqueConnection);
        }
    }

    void retranslate()
    {
        transButton->setToolTip(translated("Mix", "Make live with transition"), Qt::TopEdge);
        transButton->setText(translated("Mix", "Trans"));
        clearButton->setToolTip(translated("Mix", "Clear"), Qt::BottomEdge);
        updateMuteButtons();
    }

    bool hasAudioLayer() const
    {
        core::video::box::IBox const* const box = preview->box();
        if (!box)
            return false;
        for (LayerPtr const& layer : box->layers()) {
            if (layer && layer->hasAudio())
                return true;
        }
        return false;
    }

    // The scene shortcuts select a slot by their tied key, so they follow the tile's index.
    void createShortcuts()
    {
        for (QPointer<ui::shortcuts::Shortcut> const& shortcut : sceneShortcuts)
            delete shortcut.data();
        sceneShortcuts.clear();
        auto const make = [this](ui::shortcuts::AppShortcut which, void (Impl::*slot)()) {
            auto* const shortcut = new ui::shortcuts::Shortcut(which, index);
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
        return [this] {
            if (core::video::box::IBox const* const box = boxAtSlot())
                startDrag(box->id());
        };
    }

    void startDrag(int id)
    {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << QVariant(qint32(id));
        }
        auto* const data = new QMimeData();
        data->setData(ui::mimetypes::videoBoxID(), bytes);
        QPointer<Box> const guard(owner);
        auto* const drag = new QDrag(owner);
        drag->setMimeData(data);
        drag->setPixmap(preview->grab());
        emit owner->dragStarted();
        drag->exec(Qt::MoveAction);
        // The strip may have rebuilt itself during the drag.
        if (guard)
            emit owner->dragFinished();
    }

    // Makes sure the slot holds a scene for a drop; `created` tells whether it was made here.
    core::video::box::IBox* ensureBox(bool& created)
    {
        created = false;
        if (core::video::box::IBox* const box = preview->box())
            return box;
        if (!slotTakesScene())
            return nullptr;
        try {
            collection->createBoxAtIndex(std::size_t(index));
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::Video)
                << "no scene could be made in slot " << index << ": " << error.what();
            return nullptr;
        }
        core::video::box::IBox* const box = boxAtSlot();
        if (!box)
            return nullptr;
        created = true;
        bindBox(box);
        return box;
    }

    // A drop that made the slot's scene and then gave it nothing takes the scene away again.
    void undoCreatedBox(bool created)
    {
        if (!created)
            return;
        if (core::video::box::IBox const* const box = preview->box()) {
            int const id = box->id();
            guarded("removal of an unused scene", id, [&] { collection->removeBoxByID(id); });
        }
        bindBox(boxAtSlot());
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
            if (!url.isLocalFile())
                continue;
            QFileInfo const file(url.toLocalFile());
            if (file.isFile() && file.isReadable())
                readable.push_back(url);
        }
        auto const infos = ui::helpers::sourceInfoByUrls(readable);
        if (infos.empty())
            return false;
        bool created = false;
        core::video::box::IBox* const box = ensureBox(created);
        if (!box)
            return false;
        LayerPtr const layer = box->activeLayer();
        if (!layer || !layer->player()) {
            undoCreatedBox(created);
            return false;
        }
        bool const done = guarded("drop of files", box->id(), [&] {
            auto const playlist = layer->player()->playlist();
            playlist->clear();
            for (auto const& info : infos)
                playlist->pushSource(info);
            layer->player()->play();
        });
        if (!done)
            undoCreatedBox(created);
        return done;
    }

public slots:
    void onLiveOrPreviewBoxChanged(int id)
    {
        if (id == slotId())
            updateTransCutAndMuteButtonStates();
    }

    void onBoxRemoved(int, std::size_t slot)
    {
        if (int(slot) != index)
            return;
        border->setBox(nullptr);
        preview->setBox(nullptr);
        addButton->setVisible(slotTakesScene());
        updateTransCutAndMuteButtonStates();
        updateMuteButtons();
    }

    void onBoxCreated(int, std::size_t slot)
    {
        if (int(slot) == index)
            bindBox(boxAtSlot());
    }

    void onBoxOrderChanged()
    {
        core::video::box::IBox* const box = boxAtSlot();
        if (box != preview->box())
            bindBox(box);
    }

    void onThemeChanged()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        addButton->setBackgroundColors(theme->second());
        preview->setBackgroundColor(theme->second().color(ui::common::State(0, ui::common::VisualState::normal)));
        std::shared_ptr<ui::common::theme::Theme> const dark = darkTheme ? darkTheme : theme;
        ui::common::ColorTable background = dark->accent();
        QColor normal = dark->second().color(ui::common::State(0, ui::common::VisualState::normal));
        normal.setAlphaF(0.8);
        background.setColor(ui::common::State(0, ui::common::VisualState::normal), normal);
        normal.setAlphaF(0.0);
        background.setColor(ui::common::State(0, ui::common::VisualState::disabled), normal);
        transButton->setBackgroundColors(background);
        ui::common::ColorTable text = dark->textAccent();
        QColor disabled = text.color(ui::common::State(0, ui::common::VisualState::disabled));
        disabled.setAlphaF(0.0);
        text.setColor(ui::common::State(0, ui::common::VisualState::disabled), disabled);
        transButton->setTextColors(text);
        transButton->setFont(theme->titleFont());
    }

    void onMenuButtonClicked() { menus->onMenuButtonClicked(); }
    void onContextButtonClicked() { onMenuButtonClicked(); }

    void edit()
    {
        int const id = slotId();
        if (id < 0)
            return;
        if (guarded("opening for editing", id, [&] { collection->editBoxWithID(id); }))
            focus();
    }

    void clear()
    {
        int const id = slotId();
        if (id < 0)
            return;
        guarded("clearing", id, [&] { collection->removeBoxByID(id); });
    }

    void onTransButtonClicked()
    {
        int const id = slotId();
        if (id < 0)
            return;
        if (guarded("transition to live", id, [&] { collection->transTo(id); }))
            focus();
    }

    void onCutButtonClicked()
    {
        int const id = slotId();
        if (id < 0)
            return;
        if (guarded("cut to live", id, [&] { collection->cutTo(id); }))
            focus();
    }

    void onMuteButtonClicked()
    {
        core::video::box::IBox* const box = boxAtSlot();
        if (!box)
            return;
        guarded("mute switch", box->id(), [&] {
            if (box->isMuted())
                box->unmute();
            else if (!muteVideoPresetDisabled())
                box->mute();
        });
    }

    void onAddButtonClicked()
    {
        if (!preview->box()) {
            if (!slotTakesScene())
                return;
            if (!guarded("creation", -1, [&] { collection->createBoxAtIndex(std::size_t(index)); }))
                return;
            bindBox(boxAtSlot());
        }
        edit();
        updateTransCutAndMuteButtonStates();
    }

    void onCopyLayerTriggered()
    {
        core::video::box::IBox const* const box = preview->box();
        if (!box || !box->isPreviewBox())
            return;
        LayerPtr const layer = box->activeLayer();
        if (!layer)
            return;
        auto* const data = new QMimeData();
        data->setData(ui::mimetypes::exportedLayerData(), box->exportLayer(layer));
        QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    }

    void onPasteLayerTriggered()
    {
        core::video::box::IBox* const box = preview->box();
        if (!box || !box->isPreviewBox())
            return;
        QMimeData const* const data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        if (!data)
            return;
        QByteArray const bytes = data->data(ui::mimetypes::exportedLayerData());
        if (bytes.isEmpty())
            return;
        // Bytes of another program are the engine's to judge: what it cannot read gives no layer.
        LayerPtr layer;
        guarded("paste of a layer", box->id(), [&] { layer = box->importLayer(bytes); });
        if (layer && collection->objectController())
            collection->objectController()->selectLayer(layer);
    }

    void updateTransCutAndMuteButtonStates()
    {
        core::video::box::IBox const* const box = preview->box();
        bool const hovered = owner->testAttribute(Qt::WA_UnderMouse) && box;
        transButton->setVisible(hovered && !box->isLiveBox());
        muteButton->setVisible(hovered && hasAudioLayer() && !muteVideoPresetDisabled());
        clearButton->setVisible(hovered);
        moreButton->setVisible(box && (hovered || (box->isPreviewBox() && !box->isLiveBox())));
        gradient->setVisible(!muteButton->isHidden() || !clearButton->isHidden() || !moreButton->isHidden());
    }

    void updateMuteButtons()
    {
        core::video::box::IBox const* const box = boxAtSlot();
        if (!box)
            return;
        try {
            bool const muted = box->isMuted();
            muteButton->activateState(muted ? 1 : 0);
            muteButton->setToolTip(muted ? translated("GameOverlayDialog", "Unmute")
                                         : translated("GameOverlayDialog", "Mute"),
                                   Qt::BottomEdge);
        } catch (...) {
            // The tooltip only; the button keeps its last state.
        }
    }
};

Box::Box(int index, core::video::box::ICollection* collection, QWidget* parent, core::facade::Scenes* scenes)
    : QWidget(parent), d(new Impl(index, this, collection))
{
    d->copyShortcut = new QShortcut(QKeySequence::Copy, this);
    d->copyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    d->pasteShortcut = new QShortcut(QKeySequence::Paste, this);
    d->pasteShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    if (ui::common::theme::ThemeManager const* const manager = ui::common::themeManager())
        d->darkTheme = manager->vezmoraDarkTheme();
    setFocusPolicy(Qt::ClickFocus);

    d->preview = new BoxRenderer(this);
    d->preview->setLiveFrames(collection);

    d->border = new BoxBorder(index, this);
    connect(d->border, &BoxBorder::menuButtonClicked, d, &Impl::onMenuButtonClicked);

    d->transButton = new BoxFlatButton(d->darkTheme, this);
    d->transButton->setMinimumWidth(DPIX(92));
    d->transButton->setFixedHeight(DPIY(24));
    d->transButton->setEnabledBorder(false);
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
    outer->addWidget(d->preview, 0, 0);
    outer->addLayout(overlay, 0, 0);
    outer->addWidget(d->border, 0, 0);

    d->border->raise();
    d->addButton->raise();
    d->muteButton->raise();
    d->transButton->raise();
    d->clearButton->raise();
    d->moreButton->raise();

    d->retranslate();

    BoxMenuHost host;
    host.owner = this;
    host.collection = collection;
    host.scenes = scenes;
    host.index = [this] { return d->index; };
    host.box = [this] { return d->preview->box(); };
    host.previewRect = [this] {
        QRect const inPreview = d->preview->previewRect();
        return inPreview.isEmpty() ? d->preview->geometry() : inPreview.translated(d->preview->pos());
    };
    host.setFocusedLayer = [this](LayerPtr const& layer) { d->preview->setFocusedLayer(layer); };
    host.layerUnderPoint = [this](QPoint const& point) {
        return d->preview->layerUnderPoint(d->preview->mapFrom(this, point));
    };
    host.rebind = [this] { d->bindBox(d->boxAtSlot()); };
    host.edit = [this] { d->edit(); };
    host.clear = [this] { d->clear(); };
    d->menus = std::make_unique<BoxMenus>(host);

    d->bindBox(d->boxAtSlot());

    connect(collection, &core::video::box::ICollection::liveBoxChanged, d, &Impl::onLiveOrPreviewBoxChanged);
    connect(collection, &core::video::box::ICollection::previewBoxChanged, d, &Impl::onLiveOrPreviewBoxChanged);
    connect(collection, &core::video::box::ICollection::boxRemoved, d, &Impl::onBoxRemoved);
    connect(collection, &core::video::box::ICollection::newBoxCreated, d, &Impl::onBoxCreated);
    connect(collection, &core::video::box::ICollection::boxOrderChanged, d, &Impl::onBoxOrderChanged);

    d->createShortcuts();
    connect(d->copyShortcut, &QShortcut::activated, d, &Impl::onCopyLayerTriggered);
    connect(d->pasteShortcut, &QShortcut::activated, d, &Impl::onPasteLayerTriggered);

    setAcceptDrops(true);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, &Impl::onThemeChanged,
                Qt::QueuedConnection);
    d->onThemeChanged();
}

Box::~Box()
{
    // The menus go first: their host functions reach into the tile.
    d->menus.reset();
    d->preview->setBox(nullptr);
    delete d;
}

void Box::setIndex(int index)
{
    if (index == d->index)
        return;
    d->index = index;
    d->bindBox(d->boxAtSlot());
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
    d->updateTransCutAndMuteButtonStates();
}

void Box::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->updateTransCutAndMuteButtonStates();
}

void Box::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

void Box::mousePressEvent(QMouseEvent* event)
{
    d->pressed = false;
    d->pressPoint = QPoint();
    if (event->button() == Qt::LeftButton) {
        d->pressed = true;
        d->pressPoint = event->pos();
    }
    if (event->buttons() & Qt::RightButton) {
        if (d->preview->box())
            d->menus->showContextMenu(event->pos());
        return;
    }
    QWidget::mousePressEvent(event);
}

void Box::mouseMoveEvent(QMouseEvent* event)
{
    if (d->pressed && d->preview->box() && ui::helpers::needStartDrag(d->pressPoint, event->pos())) {
        d->pressed = false;
        d->pressPoint = QPoint();
        d->startDrag(d->preview->box()->id());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Box::mouseReleaseEvent(QMouseEvent* event)
{
    if (d->preview->box())
        d->edit();
    QWidget::mouseReleaseEvent(event);
}

void Box::dragEnterEvent(QDragEnterEvent* event)
{
    QMimeData const* const data = event->mimeData();
    if (!data)
        return;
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
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace ui::video

#include "box.moc"

#include "moc_box.cpp"
