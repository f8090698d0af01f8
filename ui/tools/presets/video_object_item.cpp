/*
 * Shows one object as a row and passes gestures on as signals. setObject takes a snapshot of the
 * object from the facade and connects to its rename and visibility signals, which then edit that
 * snapshot. updateStates derives the buttons, icon and label from the snapshot, the hover and the
 * selection, while retranslateUI sets the texts and updateTheme the label's colour and font. The
 * eye alone writes to the engine, through eyeAction, and the snapshot follows if the facade
 * accepts the change.
 */
#include "ui/tools/presets/video_object_item.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/connections.h"
#include "ui/tools/presets/layer_buttons.h"
#include "ui/tools/presets/layer_row_body.h"

#include "libcore/log/log_wrapper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <vector>

namespace ui::tools::presets {

namespace {

using core::facade::SelectedKind;

// Kinds without a case of their own get the text icon.
QString iconNameOf(SelectedKind kind)
{
    switch (kind) {
    case SelectedKind::Time:
        return QStringLiteral("timer_icon");
    case SelectedKind::Effects:
        return QStringLiteral("effect_icon");
    case SelectedKind::Drawing:
        return QStringLiteral("draw_icon");
    case SelectedKind::LowerThird:
        return QStringLiteral("lower_third_icon");
    default:
        return QStringLiteral("text_icon");
    }
}

// The picture a row shows before it has an object: the empty source of the sources' icon list.
QString const placeholderIcon = QStringLiteral("tools/presets/sources");
int const placeholderIconState = 1;

// What a user's gesture sets off in the engine or in a dialog must not escape the event handler that started it.
template <class F> void objectGuarded(char const* what, F&& work)
{
    // Catches std::exception and what derives from it; anything else thrown still leaves the
    // handler.
    try {
        work();
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, vz::log::Channel::Ui) << what << " failed: " << error.what();
    }
}

} // namespace

// The row's body: the icon, the label and the three buttons are its children.
class VideoObjectItem::Impl : public RowBodyButton
{
public:
    Impl(VideoObjectItem* owner, core::facade::Facades* core) : owner(owner), core(core)
    {
        // Takes the keyboard focus on a click but not through the Tab key.
        setFocusPolicy(Qt::ClickFocus);
        createWidgets();

        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(16_dpx, 8_dpy, 16_dpx, 8_dpy);
        layout->setSpacing(0);
        layout->addWidget(icon);
        layout->addSpacing(8_dpx);
        layout->addWidget(nameLabel);
        // The stretch takes up the spare width and so holds the three buttons at the right edge.
        layout->addStretch(1);
        layout->addWidget(propertiesButton);
        layout->addSpacing(8_dpx);
        layout->addWidget(eyeButton);
        layout->addSpacing(8_dpx);
        layout->addWidget(deleteButton);

        connect(this, &BaseButton::clicked, owner, [owner] { emit owner->clicked(); });
        connect(this, &BaseButton::doubleClicked, owner, &VideoObjectItem::propertiesRequired);
        connect(this, &BaseButton::rightClicked, owner, &VideoObjectItem::rightClicked);
    }

    void createWidgets()
    {
        icon = new ui::controls::SvgIconWidget(placeholderIcon, this);
        icon->setState(ui::common::State(placeholderIconState, ui::common::VisualState::normal));
        icon->setObjectName(QStringLiteral("objectIcon"));

        nameLabel = new ui::controls::PlainText(this);
        nameLabel->setObjectName(QStringLiteral("objectName"));
        nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        nameLabel->setElidedText(true);

        propertiesButton = new PropertiesButton(this);
        propertiesButton->setObjectName(QStringLiteral("objectProperties"));
        connect(propertiesButton, &ui::controls::BaseButton::clicked, owner, &VideoObjectItem::propertiesRequired);

        deleteButton = new ui::controls::IconedButton(QStringLiteral("common_delete_hover"), this);
        deleteButton->setObjectName(QStringLiteral("objectDelete"));
        QSizePolicy keep = deleteButton->sizePolicy();
        // The delete button comes and goes with the hover, at the right end of the row. Keeping
        // its space while hidden stops the eye, which stays visible for a hidden object, from
        // jumping sideways when the pointer enters.
        keep.setRetainSizeWhenHidden(true);
        deleteButton->setSizePolicy(keep);
        deleteButton->hide();
        connect(deleteButton, &ui::controls::BaseButton::clicked, owner, &VideoObjectItem::deletionRequired);

        eyeButton = new ui::controls::IconedButton(QStringLiteral("tools/presets/eye"), this);
        eyeButton->setObjectName(QStringLiteral("objectEye"));
        eyeButton->hide();
        connect(
            eyeButton, &ui::controls::BaseButton::clicked, this,
            [this] { objectGuarded("showing or hiding an object", [this] { eyeAction(); }); }, Qt::DirectConnection);
    }

    // Qt sends a parent no leave event when the pointer moves onto one of its children, so this
    // stays true over the buttons.
    bool hovered() const { return testAttribute(Qt::WA_UnderMouse); }

    void updateStates()
    {
        if (!object)
            return;
        bool const visible = object->visible;
        bool const rowHovered = hovered();
        // State 0 stands for a visible object and 1 for a hidden one; eyeAction reads this number
        // back to know what to ask for.
        eyeButton->activateState(visible ? 0 : 1);
        // A hidden object keeps its eye without hover, so the list shows what is hidden. A visible
        // one gets it under the pointer, and an object whose visibility cannot change gets none.
        eyeButton->setVisible(object->canChangeVisibility && (!visible || rowHovered));
        deleteButton->setVisible(rowHovered);
        propertiesButton->setParentHovered(rowHovered);
        nameLabel->setEnabled(visible);
        // Hidden outranks selected: a selected but hidden object still gets the disabled icon.
        ui::common::VisualState const look = !visible   ? ui::common::VisualState::disabled
                                             : selected ? ui::common::VisualState::hover
                                                        : ui::common::VisualState::normal;
        icon->transToState(ui::common::State(currentState().id(), look));
        eyeButton->setToolTip(eyeToolTip());
    }

    QString eyeToolTip() const
    {
        // The text names what a click will do, not the present state.
        return object && !object->visible ? QCoreApplication::translate("VideoWindow", "Show")
                                          : QCoreApplication::translate("VideoWindow", "Hide");
    }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the label keeps its colour and font, and the row is still repainted.
        if (theme) {
            ui::common::ColorTable const text = theme->text();
            nameLabel->setTextColor(selected ? text.hover(0) : text.normal(0));
            nameLabel->setFont(theme->textFont());
        }
        owner->update();
    }

    void retranslateUI()
    {
        // The name is not translated, but it is set here so that setObject and a rename can
        // refresh all texts with one call.
        if (object)
            nameLabel->setText(object->name);
        propertiesButton->setToolTip(QCoreApplication::translate("VideoWindow", "Properties"));
        deleteButton->setToolTip(QCoreApplication::translate("Mix", "Remove"));
        if (object)
            eyeButton->setToolTip(eyeToolTip());
    }

    // The eye shows the object's state, so its image says which way the click goes.
    void eyeAction()
    {
        if (!object || !core)
            return;
        // The wanted visibility is the opposite of the present one. A visible object has state 0,
        // so 0 != 0 gives false and asks to hide it; a hidden one has state 1 and asks to show it.
        bool const visible = eyeButton->activatedStateId() != 0;
        // The snapshot changes only if the facade reports success. Either way updateStates then
        // sets the eye from the snapshot, so a refused click leaves the old state on show.
        if (core->objects().setObjectVisible(object->id, visible))
            object->visible = visible;
        updateStates();
    }

    void setObject(int objectId)
    {
        // Must come first: setObject may be called again with the same ID, and old connections
        // left in place would handle each signal twice.
        ui::helpers::disconnectAll(objectConnections);
        // IDs of 0 and below are never looked up.
        object = core && objectId > 0 ? core->objects().object(objectId) : std::nullopt;
        // Kept even when no object is found: after setObject(12) without an object 12, objectId()
        // still returns 12.
        id = objectId;
        if (object) {
            core::facade::Objects* const objects = &core->objects();
            objectConnections.push_back(
                connect(objects, &core::facade::Objects::objectRenamed, this, [this](int renamed, QString const& name) {
                    // The facade signals for all its objects, so each handler compares the ID with
                    // its own.
                    if (object && renamed == object->id) {
                        object->name = name;
                        retranslateUI();
                    }
                }));
            objectConnections.push_back(
                connect(objects, &core::facade::Objects::objectVisibleChanged, this, [this](int changed, bool visible) {
                    if (object && changed == object->id) {
                        object->visible = visible;
                        updateStates();
                    }
                }));
            // The placeholder gives way to the kind's icon once there is an object to take the
            // kind from.
            icon->setPath(iconNameOf(object->kind));
        }
        retranslateUI();
        updateStates();
        owner->update();
    }

public:
    VideoObjectItem* const owner;
    // Not owned; null means no engine.
    core::facade::Facades* const core;
    ui::controls::SvgIconWidget* icon = nullptr;
    ui::controls::PlainText* nameLabel = nullptr;
    PropertiesButton* propertiesButton = nullptr;
    ui::controls::IconedButton* deleteButton = nullptr;
    ui::controls::IconedButton* eyeButton = nullptr;
    bool selected = false;
    // The scene is the global one: the row paints in the notification colour.
    bool global = false;
    int id = 0;
    // What the facade told of the object last; nothing for an ID that names no living object.
    std::optional<core::facade::ObjectInfo> object;
    // Held so that setObject can cut the links to the previous object.
    std::vector<QMetaObject::Connection> objectConnections;
};

// The row is already a complete QWidget when Impl is made, so Impl can connect to its signals, but
// d is not yet assigned at that point.
VideoObjectItem::VideoObjectItem(core::facade::Facades* core) : d(new Impl(this, core))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d);

    // Queued, so the looks are computed after the button has finished changing state. With d as
    // context, calls still waiting are dropped when d is deleted.
    connect(
        d, &ui::controls::BaseButton::stateChanged, d, [this] { d->updateStates(); }, Qt::QueuedConnection);
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->updateTheme(); },
            Qt::QueuedConnection);

    d->updateTheme();
    d->retranslateUI();
}

VideoObjectItem::~VideoObjectItem()
{
    // Deleting the body removes it from the row's children, so QWidget's destructor does not meet
    // it again.
    delete d;
}

void VideoObjectItem::setScene(int sceneId)
{
    // No facades or an unknown scene count as not global.
    std::optional<core::facade::SceneInfo> const scene = d->core ? d->core->scenes().scene(sceneId) : std::nullopt;
    d->global = scene && scene->global;
    update();
}

void VideoObjectItem::setObject(int objectId)
{
    d->setObject(objectId);
}

int VideoObjectItem::objectId() const
{
    return d->id;
}

void VideoObjectItem::setSelected(bool selected)
{
    if (d->selected == selected)
        return;
    d->selected = selected;
    // Both calls are needed: the icon's look comes from updateStates, the label's colour from
    // updateTheme.
    d->updateStates();
    d->updateTheme();
    update();
}

bool VideoObjectItem::isSelected() const
{
    return d->selected;
}

void VideoObjectItem::enableDragWish()
{
    d->dragWish = true;
}

void VideoObjectItem::disableDragWish()
{
    d->dragWish = false;
}

void VideoObjectItem::enterEvent(QEvent* event)
{
    DragableAbstract::enterEvent(event);
    // paintEvent draws the hover frame from the hover state, so entering and leaving both need a
    // repaint.
    update();
}

void VideoObjectItem::leaveEvent(QEvent* event)
{
    DragableAbstract::leaveEvent(event);
    update();
}

void VideoObjectItem::paintEvent(QPaintEvent* event)
{
    paintRowLook(this, event, d->size(), d->selected, d->hovered(), d->global);
    // The base paints last and so draws over the row's background.
    DragableAbstract::paintEvent(event);
}

void VideoObjectItem::changeEvent(QEvent* event)
{
    DragableAbstract::changeEvent(event);
    // Qt sends this when a translator is installed or removed, and the tooltips then have to be
    // fetched again.
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
}

} // namespace ui::tools::presets

#include "moc_video_object_item.cpp"
