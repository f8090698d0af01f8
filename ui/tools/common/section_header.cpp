#include "ui/tools/common/section_header.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/frame_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::tools::common {

using ui::common::State;
using ui::common::VisualState;

class SectionHeader::Impl : public QObject
{
public:
    explicit Impl(SectionHeader* owner)
        : owner(owner), button(new ui::controls::FrameButton()), title(new ui::controls::PlainText(button)),
          arrow(new ui::controls::SvgIconWidget(QStringLiteral("common_dropdown"), button))
    {}

    void turnArrow()
    {
        arrow->transToState(State(expanded ? 1 : 0, VisualState::normal));
        emit owner->expandedChanged();
    }

    void onClicked()
    {
        expanded = !expanded;
        turnArrow();
    }

    void onStateChanged()
    {
        arrow->transToState(State(arrow->state().id(), button->currentState().visualState()));
        updateTitleColor();
    }

    void updateTheme()
    {
        if (auto const theme = ui::common::currentTheme())
            button->setBackgroundColors(theme->controls());
        updateTitleColor();
    }

    void updateTitleColor()
    {
        if (auto const theme = ui::common::currentTheme())
            title->setTextColor(theme->text().color(button->currentState()));
    }

    SectionHeader* const owner;
    ui::controls::FrameButton* const button;
    ui::controls::PlainText* const title;
    ui::controls::SvgIconWidget* const arrow;
    bool expanded = false;
};

SectionHeader::SectionHeader() : d(std::make_unique<Impl>(this))
{
    d->button->setEnabledBorder(false);
    d->button->setCornerRadius(0, ui::controls::FrameButton::All);
    auto* const row = new QHBoxLayout(d->button);
    row->setContentsMargins(16_dpx, 7_dpy, 16_dpx, 7_dpy);
    row->addWidget(d->title);
    row->addStretch();
    row->addWidget(d->arrow);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->button);
    d->arrow->setState(State(0, VisualState::normal));

    connect(
        d->button, &ui::controls::BaseButton::clicked, d.get(), [this] { d->onClicked(); }, Qt::QueuedConnection);
    connect(d->button, &ui::controls::BaseButton::stateChanged, d.get(), [this] { d->onStateChanged(); });
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();
}

SectionHeader::~SectionHeader() = default;

void SectionHeader::setText(QString const& text)
{
    d->title->setText(text);
}

QString SectionHeader::text() const
{
    return d->title->text();
}

void SectionHeader::setExpanded(bool expanded)
{
    if (expanded == d->expanded)
        return;
    d->expanded = expanded;
    d->turnArrow();
}

bool SectionHeader::isExpanded() const
{
    return d->expanded;
}

} // namespace ui::tools::common

#include "moc_section_header.cpp"
