#include "ui/tools/window_tool_frame.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/switcher.h"
#include "ui/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools {

class WindowToolFrame::Impl : public QObject
{
public:
    Impl(WindowToolFrame* owner, bool withEnableSwitch) : owner(owner)
    {
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto* const header = new QWidget(owner);
        header->setFixedHeight(int(46_dpy));
        auto* const row = new QHBoxLayout(header);
        row->setContentsMargins(int(16_dpx), 0, int(10_dpx), 0);
        row->setSpacing(int(10_dpx));
        title = new QLabel(header);
        title->setObjectName(QStringLiteral("toolFrameTitle"));
        title->setFont(ui::fonts::widgetTitle(12));
        row->addWidget(title, 1);
        if (withEnableSwitch) {
            enableSwitch = new controls::Switcher(header);
            enableSwitch->setObjectName(QStringLiteral("toolFrameEnableSwitch"));
            enableSwitch->setFixedSize(int(27_dpx), int(16_dpy));
            enableSwitch->setThumbWidth(double(10_dpx));
            enableSwitch->activateState(1);
            // The switch flips itself on the click; the panel's object follows through the owner.
            connect(enableSwitch, &controls::BaseButton::clicked, owner,
                    [this] { emit this->owner->requestChangeEnabled(enableSwitch->activatedStateId() == 1); });
            row->addWidget(enableSwitch, 0, Qt::AlignVCenter);
        }
        closeButton = new controls::IconedButton(QStringLiteral(":images/different/close"), header);
        closeButton->setObjectName(QStringLiteral("toolFrameCloseButton"));
        connect(closeButton, &controls::BaseButton::clicked, owner, [this] { emit this->owner->requestClose(); });
        row->addWidget(closeButton, 0, Qt::AlignVCenter);
        column->addWidget(header);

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
        scroll->setWidget(holder);
        column->addWidget(scroll, 1);

        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(
                manager, &common::theme::ThemeManager::themeChanged, this, [this] { updateTheme(); },
                Qt::QueuedConnection);
        updateTheme();
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, theme->text().normal(0));
        title->setPalette(palette);
        if (enableSwitch) {
            enableSwitch->setBackgroundColor(controls::Switcher::themeBackgroundColors(*theme));
            enableSwitch->setThumbColor(controls::Switcher::themeThumbColors(*theme));
        }
    }

    WindowToolFrame* const owner;
    QLabel* title = nullptr;
    controls::Switcher* enableSwitch = nullptr;
    controls::IconedButton* closeButton = nullptr;
    containers::scrolling::ScrollArea* scroll = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QPointer<QWidget> content;
};

WindowToolFrame::WindowToolFrame(bool withEnableSwitch, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, withEnableSwitch))
{}

WindowToolFrame::~WindowToolFrame() = default;

void WindowToolFrame::setContent(QWidget* content)
{
    if (content == d->content)
        return;
    if (QWidget* const previous = d->content) {
        d->contentLayout->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    d->content = content;
    if (content) {
        d->contentLayout->addWidget(content, 1);
        content->show();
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
        d->scroll->setMinimumHeight(0);
        d->scroll->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

int WindowToolFrame::panelHeight() const
{
    return d->scroll->height();
}

int WindowToolFrame::leastPanelHeight() const
{
    QWidget const* const panel = d->content;
    if (!panel)
        return 0;
    return std::max(panel->minimumSizeHint().height(), panel->minimumHeight());
}

int WindowToolFrame::preferredPanelHeight() const
{
    QWidget const* const panel = d->content;
    return panel ? std::max(panel->sizeHint().height(), leastPanelHeight()) : 0;
}

bool WindowToolFrame::hasEnableSwitch() const
{
    return d->enableSwitch != nullptr;
}

void WindowToolFrame::setEnabledState(bool enabled)
{
    if (d->enableSwitch)
        d->enableSwitch->activateState(enabled ? 1 : 0);
}

bool WindowToolFrame::enabledState() const
{
    return d->enableSwitch ? d->enableSwitch->activatedStateId() == 1 : true;
}

} // namespace ui::tools

#include "moc_window_tool_frame.cpp"
