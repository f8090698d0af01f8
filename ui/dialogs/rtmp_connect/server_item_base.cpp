/*
 * Lays out a destination row as a frame with a header and an edit area under it, and keeps what is
 * visible in line with three flags: hovered, streaming and streamingPossible. The setters and the
 * enter and leave events change a flag and then recompute the visibility. Whether the row is in
 * its edit form follows from the edit widget's presence, with state 1 for the edit form and 0 for
 * the normal one. Clicks are passed on to the derived row, which starts or stops the stream and
 * reports back through the setters.
 */
#include "ui/dialogs/rtmp_connect/server_item_base.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/stream_button_style_applier.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTime>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

// Owns the row's widgets and state, and redoes the texts and colours when retranslateUI() or
// updateTheme() is called.
class ServerItemBase::Impl : public WidgetImplBase
{
public:
    // Runs inside the row's own constructor, when the row's d is unset and the derived part
    // doesn't exist yet. The virtual methods of the row must not be called from here.
    Impl(ServerItemBase* owner, bool hideHeader, bool expandable)
        : owner(owner), hideHeader(hideHeader), frame(new ui::controls::Frame(owner)), header(new QWidget(frame)),
          icon(new ui::controls::SvgIconWidget(header)), name(new ui::controls::PlainText(header)),
          streamButton(new ui::controls::FlatButton(QStringLiteral("stream"), 4_dpx, QString(), header,
                                                    ui::controls::FlatButton::Custom)),
          styleApplier(streamButton)
    {
        name->setObjectName(QStringLiteral("serviceName"));
        streamButton->setObjectName(QStringLiteral("streamButton"));
        streamButton->setMinimumWidth(86_dpx);
        streamButton->setFixedHeight(32_dpy);
        connect(streamButton, &ui::controls::FlatButton::clicked, this, &Impl::onStreamButtonClicked);
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header->setMinimumHeight(48_dpy);

        auto* const headerLayout = new QHBoxLayout(header);
        headerLayout->setContentsMargins(16_dpx, 8_dpy, 8_dpx, 8_dpy);
        auto* const left = new QHBoxLayout;
        left->setSpacing(8_dpx);
        left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        left->addWidget(icon);
        auto* const texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        texts->addWidget(name);
        // The label and the expand button are made together or not at all, so a check of one
        // pointer answers for both.
        if (expandable) {
            description = new ui::controls::PlainText(header);
            description->setObjectName(QStringLiteral("descriptionLabel"));
            expandButton = new ui::controls::IconedButton(QStringLiteral("common_dropdown_accent"), header);
            expandButton->setObjectName(QStringLiteral("expandButton"));
            expandButton->setCursor(Qt::PointingHandCursor);
            connect(expandButton, &ui::controls::IconedButton::clicked, this, &Impl::onExpandClicked);
            auto* const expand = new QHBoxLayout;
            expand->setSpacing(0);
            expand->addWidget(description, 0, Qt::AlignLeft | Qt::AlignVCenter);
            expand->addWidget(expandButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
            expand->addStretch();
            texts->addLayout(expand);
        }
        left->addLayout(texts);
        auto* const right = new QHBoxLayout;
        right->setSpacing(0);
        right->setAlignment(Qt::AlignRight);
        right->addWidget(streamButton, 0, Qt::AlignRight | Qt::AlignVCenter);
        right->addSpacing(7_dpx);
        // Empty until setRightWidget() fills it.
        rightLayout = new QHBoxLayout;
        rightLayout->setContentsMargins(0, 0, 0, 0);
        right->addLayout(rightLayout);
        headerLayout->addLayout(left, 1);
        headerLayout->addLayout(right);

        // Takes no room until transToEditForm() puts a widget into it below the header.
        editArea = new QVBoxLayout;
        editArea->setContentsMargins(0, 0, 0, 0);
        auto* const frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(header);
        frameLayout->addLayout(editArea);
        frame->setBorderEnabled(false);
        frame->setBorderRadius(0);
        frame->setTransitionDuration(200);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(frame);

        // Applied directly and not through refresh(), which would call the row's virtual
        // stateChanged() too early. With all flags false, the stream button starts hidden.
        applyVisibility();
        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override
    {
        if (description)
            description->setText(QCoreApplication::translate("SharingDialog", "Description"));
        // Sets the button's text again, so a default "Stream" follows the language while a status
        // set by the row is kept.
        showStatus();
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        // Without a theme the present colours and fonts stay.
        if (!theme)
            return;
        ui::common::ColorTable ground;
        QColor const light = theme->backgroundLight();
        QColor const hover = theme->second().hover(0);
        // State 0, the normal form, reacts to the pointer; state 1, the edit form, has a single
        // colour. The numbers are those setFormState() activates.
        ground.setStateColors(0, light, hover, hover, light);
        ground.setStateColors(1, theme->controls().normal(0));
        frame->setBackgroundColors(ground);
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        name->setFont(font);
        name->setTextColor(theme->text().pressed(0));
        if (description) {
            description->setFont(font);
            description->setTextColor(theme->accent().normal(0));
        }
    }

    void showStatus()
    {
        streamButton->setText(status.isEmpty() ? QCoreApplication::translate("VideoWindow", "Stream") : status);
    }

    // When streaming is possible and running with the pointer elsewhere, shown is true and both
    // widgets are visible. If streaming then becomes impossible, the button hides, and the
    // right-hand widget follows hovered alone and hides as well.
    void applyVisibility()
    {
        bool const shown = streaming || hovered;
        streamButton->setVisible(streamingPossible && shown);
        if (rightWidget)
            rightWidget->setVisible(streamingPossible ? shown : hovered);
    }

    // Tells the derived row its new state first and sets the visibility afterwards, so for the
    // stream button and the right-hand widget the rules of applyVisibility() win over what the
    // hook did. The state object is local, and changes the hook makes to it are not read back.
    void refresh()
    {
        int const id = editWidget ? 1 : 0;
        ui::common::State state(id, hovered ? ui::common::VisualState::hover : ui::common::VisualState::normal);
        owner->stateChanged(state);
        applyVisibility();
    }

    // Moves the frame's colours and the expand button together. The stream button is left out,
    // since its state stands for streaming and not for editing.
    void setFormState(int id)
    {
        frame->activateState(id);
        if (expandButton)
            expandButton->activateState(id);
    }

    void onStreamButtonClicked()
    {
        // Goes by the state the button shows, which setStreamingState() sets: 0 asks for a start,
        // 1 for a stop. Nothing is switched here, so the button keeps its state until the row
        // reports the new one.
        switch (streamButton->activatedStateId()) {
        case 0:
            owner->startStreaming();
            break;
        case 1:
            owner->stopStreaming();
            break;
        default:
            break;
        }
    }

    void onExpandClicked()
    {
        if (editWidget)
            owner->transtoNormalForm();
        else
            emit owner->transToEditRequired();
    }

    ServerItemBase* const owner;
    bool const hideHeader;
    // The declaration order matters from here on: members are initialised in this order, and
    // frame, header and the widgets in it each need their parent, as styleApplier needs
    // streamButton.
    ui::controls::Frame* const frame;
    QWidget* const header;
    ui::controls::SvgIconWidget* const icon;
    ui::controls::PlainText* const name;
    ui::controls::PlainText* description = nullptr;
    ui::controls::IconedButton* expandButton = nullptr;
    ui::controls::FlatButton* const streamButton;
    ui::video::StreamButtonStyleApplier styleApplier;
    QHBoxLayout* rightLayout = nullptr;
    // Becomes null by itself if the widget is deleted elsewhere, so the null checks stay valid.
    QPointer<QWidget> rightWidget;
    QVBoxLayout* editArea = nullptr;
    // Set while the row is in its edit form; isEditForm(), refresh() and the expand button all go
    // by it.
    QPointer<QWidget> editWidget;
    QString status;
    bool hovered = false;
    bool streaming = false;
    bool streamingPossible = false;
};

ServerItemBase::ServerItemBase(bool hideHeaderWhileEditing, bool expandable)
    : d(std::make_unique<Impl>(this, hideHeaderWhileEditing, expandable))
{}

ServerItemBase::~ServerItemBase() = default;

// Does nothing on a row already in its normal form, so the signal is emitted once for each
// closing.
void ServerItemBase::transtoNormalForm()
{
    if (!d->editWidget)
        return;
    d->header->show();
    QWidget* const widget = d->editWidget;
    d->editArea->removeWidget(widget);
    widget->hide();
    // Deleted later, because the call may come from a signal of this very widget. It is hidden
    // first so that it doesn't stay on screen until then.
    widget->deleteLater();
    // Cleared before refresh(), which would otherwise still report state 1.
    d->editWidget = nullptr;
    d->setFormState(0);
    d->refresh();
    emit transormedToNormalForm();
}

void ServerItemBase::transToEditForm()
{
    if (d->editWidget)
        return;
    QWidget* const widget = createEditWidget();
    // A row without an editor stays as it was: no state change and no signal.
    if (!widget)
        return;
    d->editWidget = widget;
    widget->setParent(d->frame);
    d->editArea->addWidget(widget);
    // Setting a parent hides a widget in Qt, so it has to be shown explicitly.
    widget->show();
    if (d->hideHeader)
        d->header->hide();
    d->setFormState(1);
    d->refresh();
    emit transormedToEditForm();
}

bool ServerItemBase::isEditForm() const
{
    return d->editWidget != nullptr;
}

void ServerItemBase::stateChanged(ui::common::State&) {}

void ServerItemBase::setIcon(QString const& icon)
{
    d->icon->setPath(icon);
}

void ServerItemBase::setServiceName(QString const& name)
{
    d->name->setText(name);
}

void ServerItemBase::setStatusText(QString const& text)
{
    d->status = text;
    d->showStatus();
}

// Hours are counted separately because QTime wraps at a day. For 90061000 ms, hours is 25, the
// remainder after a day is 3661000 ms, or 01:01:01, and the text is "25:01:01". Hours up to 9 get
// a leading zero, and a negative duration counts as 0 and gives "00:00:00". The remainder also
// keeps the value within the int that addMSecs() takes.
QString ServerItemBase::durationText(std::chrono::milliseconds duration)
{
    qint64 const ms = std::max<qint64>(0, duration.count());
    qint64 const hours = ms / 3600000;
    QString const hoursText = hours <= 9 ? QStringLiteral("0%1").arg(hours) : QString::number(hours);
    return hoursText + QTime(0, 0).addMSecs(ms % 86400000).toString(QStringLiteral(":mm:ss"));
}

void ServerItemBase::setStatusDuration(std::chrono::milliseconds duration)
{
    setStatusText(durationText(duration));
}

void ServerItemBase::setRightWidget(QWidget* widget)
{
    // Setting the same widget again must stop here, or it would be scheduled for deletion as the
    // old one while still in use.
    if (d->rightWidget == widget)
        return;
    if (QWidget* const old = d->rightWidget) {
        d->rightLayout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    d->rightWidget = widget;
    if (widget) {
        widget->setParent(d->header);
        d->rightLayout->addWidget(widget, 0, Qt::AlignRight);
    }
    // The new widget takes its visibility from the current flags at once, without waiting for the
    // next hover.
    d->applyVisibility();
}

void ServerItemBase::setExpandButtonVisibility(bool visible)
{
    // Covers description too, as the two exist together.
    if (!d->expandButton)
        return;
    d->expandButton->setVisible(visible);
    d->description->setVisible(visible);
}

void ServerItemBase::setStreamingState(bool streaming)
{
    // A repeated report changes nothing, so a row may call this on each update.
    if (d->streaming == streaming)
        return;
    d->streaming = streaming;
    d->streamButton->activateState(streaming ? 1 : 0);
    // A started stream makes the button visible even without the pointer over the row.
    d->applyVisibility();
}

void ServerItemBase::setStreamingPossible(bool possible)
{
    if (d->streamingPossible == possible)
        return;
    d->streamingPossible = possible;
    d->applyVisibility();
}

// Qt sends no leave event when the pointer moves from the row onto one of its children, so hovered
// stays true over the buttons.
void ServerItemBase::enterEvent(QEvent* event)
{
    IListItem::enterEvent(event);
    d->hovered = true;
    d->refresh();
}

void ServerItemBase::leaveEvent(QEvent* event)
{
    IListItem::leaveEvent(event);
    d->hovered = false;
    d->refresh();
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_server_item_base.cpp"
