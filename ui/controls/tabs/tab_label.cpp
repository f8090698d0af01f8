#include "ui/controls/tabs/tab_label.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"

#include <QHBoxLayout>
#include <QMap>

namespace ui::controls::tabs {

using common::types::DPIX;

namespace {

int const unselectedStateId = 0;
int const selectedStateId = 1;

common::theme::ThemeManager* themeManager()
{
    Application const* const application = app();
    return application ? application->themeManager() : nullptr;
}

// How much of its colour an unselected label keeps when disabled where the theme's disabled text is no dimmer.
double const disabledOpacity = 0.5;

} // namespace

TabLabel::TabLabel(int id, QWidget* parent) : FlatButton(parent, FlatButton::Custom), m_id(id)
{
    setContentsMargins(DPIX(8), 0, DPIX(16), 0);
    // A tab is as wide as its text; the stretches of the button's own layout would widen it in the bar.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    updateStyle();
    if (common::theme::ThemeManager* const themes = themeManager())
        connect(themes, &common::theme::ThemeManager::themeChanged, this, [this] { updateStyle(); });
}

TabLabel::~TabLabel() = default;

int TabLabel::id() const
{
    return m_id;
}

void TabLabel::setSelected(bool selected)
{
    activate(selected ? FlatButton::StandardState(selectedStateId) : FlatButton::StandardState(unselectedStateId));
}

bool TabLabel::isSelected() const
{
    return activatedStateId() == selectedStateId;
}

// An unselected label reads dimmed and lights up under the pointer; the selected one keeps the pressed colour.
// The dimmed colour is the theme's disabled text where that reads on the window, else its normal text: on a pale
// ground the disabled text is too faint to read. A disabled label is always dimmer than an enabled one, so an
// unselected label whose resting colour already is the disabled text fades that further.
void TabLabel::updateStyle()
{
    common::theme::ThemeManager const* const themes = themeManager();
    std::shared_ptr<common::theme::Theme> const theme = themes ? themes->currentTheme() : nullptr;
    if (!theme)
        return;
    common::ColorTable const text = theme->text();
    QColor const ground = theme->backgroundMiddle();
    QColor const dimmed = common::firstReadableOn({ground}, {text.disabled(0), text.normal(0)});
    QColor unselectedDisabled = text.disabled(0);
    if (common::contrastRatio(unselectedDisabled, ground) >= common::contrastRatio(dimmed, ground))
        unselectedDisabled = common::over(text.disabled(0), disabledOpacity, ground);
    common::ColorTable colors;
    colors.setStateColors(unselectedStateId, dimmed, text.hover(0), text.pressed(0), unselectedDisabled);
    colors.setStateColors(selectedStateId, text.pressed(0), text.pressed(0), text.pressed(0), text.disabled(0));
    setTextColors(colors);
    setFont(theme->titleFont());
    setEnabledBorder(false);
    setEnabledBackground(false);
}

struct TabLabelBar::Impl
{
    explicit Impl(TabLabelBar* bar) : bar(bar), layout(new QHBoxLayout(bar))
    {
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
    }

    void select(int id)
    {
        TabLabel* const label = labelsById.value(id, nullptr);
        if (id == selectedId || !label)
            return;
        TabLabel* const previous = labelsById.value(selectedId, nullptr);
        if (previous)
            previous->setSelected(false);
        selectedId = id;
        label->setSelected(true);
        emit bar->selectedTabChanged(previous, label);
    }

    TabLabelBar* bar;
    QVector<TabLabel*> labels;
    QMap<int, TabLabel*> labelsById;
    int selectedId = -1;
    QHBoxLayout* layout;
};

TabLabelBar::TabLabelBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

TabLabelBar::~TabLabelBar() = default;

bool TabLabelBar::addTab(TabLabel* label)
{
    if (!label || label->id() == -1 || d->labelsById.contains(label->id()))
        return false;
    d->labels.append(label);
    d->labelsById.insert(label->id(), label);
    // After the other labels, before the closing stretch.
    d->layout->insertWidget(d->labels.size() - 1, label);
    int const id = label->id();
    connect(label, &BaseButton::clicked, this, [this, id] { d->select(id); });
    return true;
}

void TabLabelBar::selectFirstTab()
{
    if (!d->labels.isEmpty())
        d->select(d->labels.first()->id());
}

void TabLabelBar::selectTabById(int id)
{
    d->select(id);
}

void TabLabelBar::selectTab(TabLabel const* label)
{
    if (label)
        d->select(label->id());
}

int TabLabelBar::selectedTabId() const
{
    return d->selectedId;
}

TabLabel* TabLabelBar::selectedTab() const
{
    return d->labelsById.value(d->selectedId, nullptr);
}

TabLabel* TabLabelBar::findTabById(int id) const
{
    return d->labelsById.value(id, nullptr);
}

QVector<TabLabel*> TabLabelBar::tabs() const
{
    return d->labels;
}

} // namespace ui::controls::tabs

#include "moc_tab_label.cpp"
