/*
 * Builds the header, separator and scrolling panel area of a tool window and keeps them in a
 * private helper object. Clicks leave as signals only, while titles, the switch state and the
 * panel come in through setters that forward to the helper's widgets. The panel sits in a holder
 * inside the scroll area, so it can be exchanged without touching the area itself. The height
 * getters combine the panel's hints and its set minimum for an owner that sizes the window.
 */
#include "ui/tools/window_tool_frame.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/switcher.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools {

class WindowToolFrame::Impl : public QObject
{
public:
    // The widgets become children of the frame, not of this object, which keeps plain pointers to
    // them. The optional switch leaves enableSwitch and switcher null when it is not asked for, so
    // later code must test them first.
    Impl(WindowToolFrame* owner, bool withEnableSwitch) : owner(owner)
    {
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        header = new controls::SimpleColoredWidget(owner);
        header->setObjectName(QStringLiteral("toolFrameHeader"));
        auto* const row = new QHBoxLayout(header);
        row->setContentsMargins(int(16_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
        row->setSpacing(int(16_dpx));
        auto* const titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(0, int(7_dpy), 0, int(7_dpy));
        titleRow->setSpacing(0);
        title = new controls::PlainText(owner);
        title->setObjectName(QStringLiteral("toolFrameTitle"));
        title->setElidedText(true);
        titleRow->addWidget(title, 1, Qt::AlignVCenter);
        if (withEnableSwitch) {
            // The switch is the check box's own indicator, so that the box's click flips exactly what is shown.
            switcher = new controls::Switcher(nullptr);
            switcher->setObjectName(QStringLiteral("toolFrameEnableSwitch"));
            switcher->setFixedSize(int(27_dpx), int(16_dpy));
            switcher->setThumbWidth(double(10_dpx));
            enableSwitch = new controls::CheckBox(switcher, owner);
            enableSwitch->setObjectName(QStringLiteral("toolFrameEnableCheckBox"));
            enableSwitch->setFixedSize(int(27_dpx), int(16_dpy));
            enableSwitch->setChecked(false);
            // Bound to the click, not to a change of the checked state, so setChecked() from
            // setContent() or setEnabledState() is not reported back as a request.
            connect(enableSwitch, &controls::BaseButton::clicked, this, &Impl::enableButtonClicked);
            titleRow->addWidget(enableSwitch, 0, Qt::AlignVCenter);
        }
        row->addLayout(titleRow, 1);
        closeButton = new controls::IconedButton(QStringLiteral("header_close"), owner);
        closeButton->setObjectName(QStringLiteral("toolFrameCloseButton"));
        closeButton->setCursor(Qt::PointingHandCursor);
        closeButton->setFixedSize(int(30_dpx), int(30_dpy));
        closeButton->setIconSize(QSize(int(12_dpx), int(12_dpy)));
        closeButton->setBackgroundColor(common::ColorTable(Qt::transparent));
        // Signal to signal: the click is passed on and the frame itself stays open until its owner
        // acts.
        connect(closeButton, &controls::BaseButton::clicked, owner, &WindowToolFrame::requestClose);
        row->addWidget(closeButton, 0, Qt::AlignVCenter);
        column->addWidget(header);

        separator = new controls::Separator(owner);
        separator->setObjectName(QStringLiteral("toolFrameSeparator"));
        separator->setFixedHeight(int(1_dpy));
        column->addWidget(separator);

        // The panel scrolls under the header when the frame is given less height than the panel asks for; a
        // panel shorter than the room fills it.
        scroll = containers::scrolling::ScrollArea::createWithThinSlider(owner);
        scroll->setObjectName(QStringLiteral("toolFramePanelScroll"));
        scroll->setStretchingWidget(true);
        scroll->setScrollBarHiddable(true);
        // The panels come and go in a holder of the frame's own: the area deletes its content at once, and a
        // panel that is replaced goes only later, once whatever it is doing now is over.
        auto* const holder = new QWidget;
        contentLayout = new QVBoxLayout(holder);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
        // The holder is handed over once, with its layout already in place; from then on only the
        // layout's content changes.
        scroll->setWidget(holder);
        column->addWidget(scroll, 1);

        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        // The signal tells only of later changes, so the first colours are set by a direct call,
        // after all widgets exist.
        updateTheme();
    }

    // By the time of the click the box has already flipped, so the value sent is the state the
    // user wants, not the one before.
    void enableButtonClicked() { emit owner->requestChangeEnabled(enableSwitch->isChecked()); }

    void updateTheme()
    {
        // The theme is read when the queued call runs, so several quick changes all end with the
        // latest one. Without a theme the widgets keep the look they have.
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        header->setColor(theme->backgroundLight());
        separator->setFillColor(theme->backgroundDark());
        separator->update();
        title->setFont(theme->textFont());
        title->setTextColor(theme->text().pressed(0));
        if (switcher) {
            switcher->setBackgroundColor(controls::Switcher::themeBackgroundColors(*theme));
            switcher->setThumbColor(controls::Switcher::themeThumbColors(*theme));
        }
    }

    WindowToolFrame* const owner;
    controls::SimpleColoredWidget* header = nullptr;
    controls::Separator* separator = nullptr;
    controls::PlainText* title = nullptr;
    controls::IconedButton* closeButton = nullptr;
    controls::CheckBox* enableSwitch = nullptr;
    controls::Switcher* switcher = nullptr;
    containers::scrolling::ScrollArea* scroll = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    // Becomes null by itself when the panel is deleted elsewhere; content() then gives null and
    // the height getters give 0 instead of reading a dead widget.
    QPointer<QWidget> content;
};

WindowToolFrame::WindowToolFrame(bool withEnableSwitch, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, withEnableSwitch))
{}

// Defined here because the unique_ptr needs the complete Impl to delete it. Impl goes before the
// QWidget base deletes the child widgets, so its pointers stay good for its whole life.
WindowToolFrame::~WindowToolFrame() = default;

void WindowToolFrame::setContent(QWidget* content)
{
    // Setting the same panel again must do nothing: otherwise the code below would schedule for
    // deletion the very panel it then shows.
    if (content == d->content)
        return;
    if (QWidget* const previous = d->content) {
        // Leaving the layout and hiding take effect now, so the old panel takes no room and is not
        // seen beside the new one while its deletion is still pending.
        d->contentLayout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    d->content = content;
    if (content) {
        // Adding the panel makes it a child of the holder, and Qt hides a widget when it is
        // reparented, so it is shown explicitly below.
        d->contentLayout->addWidget(content, 1);
        content->show();
        // What the panel edits is on exactly when the panel is enabled as it comes; later changes are the owner's.
        if (d->enableSwitch)
            d->enableSwitch->setChecked(content->isEnabled());
    }
}

QWidget* WindowToolFrame::content() const
{
    return d->content;
}

void WindowToolFrame::setTitle(QString const& title)
{
    d->title->setText(title);
}

QString WindowToolFrame::title() const
{
    return d->title->text();
}

void WindowToolFrame::setPanelHeight(int height)
{
    // Fixed, so that the panel's own size hint neither raises the frame's above it nor leaves it lower.
    if (height > 0) {
        d->scroll->setFixedHeight(height);
    } else {
        // A fixed height sets both the minimum and the maximum, so both have to be lifted;
        // QWIDGETSIZE_MAX is Qt's default maximum. After setPanelHeight(200), a call with 0 or a
        // negative height ends here.
        d->scroll->setMinimumHeight(0);
        d->scroll->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

int WindowToolFrame::panelHeight() const
{
    // The real height of the area, so without a fixed height it is whatever room the frame's
    // layout leaves.
    return d->scroll->height();
}

int WindowToolFrame::leastPanelHeight() const
{
    QWidget const* const panel = d->content;
    if (!panel)
        return 0;
    // A plain QWidget without a layout gives a hint of -1, which the set minimum of at least 0
    // overrides. A hint of 120 with a set minimum of 150 gives 150.
    return std::max(panel->minimumSizeHint().height(), panel->minimumHeight());
}

int WindowToolFrame::preferredPanelHeight() const
{
    QWidget const* const panel = d->content;
    // With a least height of 150, a size hint of 300 gives 300 and a hint of 100 gives 150.
    return panel ? std::max(panel->sizeHint().height(), leastPanelHeight()) : 0;
}

bool WindowToolFrame::hasEnableSwitch() const
{
    return d->enableSwitch != nullptr;
}

void WindowToolFrame::setEnabledState(bool enabled)
{
    if (d->enableSwitch)
        d->enableSwitch->setChecked(enabled);
}

bool WindowToolFrame::enabledState() const
{
    // A frame without a switch counts as on, since nothing in it could turn the panel off.
    return d->enableSwitch ? d->enableSwitch->isChecked() : true;
}

} // namespace ui::tools

#include "moc_window_tool_frame.cpp"
