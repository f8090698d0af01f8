#include "ui/tools/templates/templates_filter_control.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace ui::tools::templates {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

int const scrollMs = 250;

} // namespace

TemplatesFilterControl::FilterButton::FilterButton(QWidget* parent) : FlatButton(parent, FlatButton::Custom)
{
    setContentsMargins(ui::helpers::considerDpi(QMargins(10, 7, 10, 7)));
}

TemplatesFilterControl::ChevronButton::ChevronButton(bool forward, QWidget* parent)
    : IconedButton(forward ? QStringLiteral("common_front") : QStringLiteral("common_back"), parent), m_forward(forward)
{
    setFixedSize(ui::helpers::considerDpi(QSize(32, 32)));
    setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
    setBackgroundColor(ui::common::ColorTable(Qt::transparent));
}

bool TemplatesFilterControl::ChevronButton::isForward() const
{
    return m_forward;
}

void TemplatesFilterControl::ChevronButton::setFadeColor(QColor const& color)
{
    m_fade = color;
    update();
}

void TemplatesFilterControl::ChevronButton::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        QColor translucent = m_fade;
        translucent.setAlpha(30);
        QLinearGradient gradient(0, 0, width(), 0);
        if (m_forward) {
            gradient.setColorAt(0, translucent);
            gradient.setColorAt(0.45, m_fade);
        } else {
            gradient.setColorAt(0.55, m_fade);
            gradient.setColorAt(1.0, translucent);
        }
        painter.fillRect(rect(), gradient);
    }
    IconedButton::paintEvent(event);
}

class TemplatesFilterControl::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(TemplatesFilterControl* owner)
        : owner(owner), all(new FilterButton), scroll(new QScrollArea(owner)),
          backward(new ChevronButton(false, owner)), forward(new ChevronButton(true, owner))
    {
        owner->setAutoFillBackground(true);
        owner->setFixedHeight(int(DPIY(46)));

        scroll->setWidgetResizable(true);
        scroll->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("border: 0px; background: transparent;"));
        auto* const content = new QWidget;
        rowLayout = new QHBoxLayout(content);
        rowLayout->setSpacing(int(DPIX(4)));
        rowLayout->setContentsMargins(ui::helpers::considerDpi(QMargins(16, 8, 16, 8)));
        rowLayout->addWidget(all, 0, Qt::AlignLeft | Qt::AlignVCenter);
        rowLayout->addStretch();
        scroll->setWidget(content);

        auto* const grid = new QGridLayout(owner);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(scroll, 0, 0);
        grid->addWidget(backward, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(forward, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

        connect(all, &FilterButton::clicked, owner, [owner] { emit owner->filterTriggered(QString()); });
        connect(forward, &ChevronButton::clicked, this, [this] { scrollBy(scroll->width() / 2); });
        connect(backward, &ChevronButton::clicked, this, [this] { scrollBy(-(scroll->width() / 2)); });
        QScrollBar* const bar = scroll->horizontalScrollBar();
        connect(bar, &QScrollBar::rangeChanged, this, &Impl::updateControlsVisibility);
        connect(bar, &QScrollBar::valueChanged, this, &Impl::updateControlsVisibility);
        updateControlsVisibility();
        updateTheme();
        retranslateUI();
        refreshMarks();
    }

    void retranslateUI() override
    {
        all->setText(QCoreApplication::translate("TemplatesPanel", "All", "Filter name to show all templates"));
    }

    // Every button, the ones made before this theme included, takes the new colours.
    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        QPalette palette = owner->palette();
        palette.setBrush(QPalette::Window, theme->backgroundLight());
        owner->setPalette(palette);
        backward->setFadeColor(theme->backgroundLight());
        forward->setFadeColor(theme->backgroundLight());
        style(all, *theme);
        for (FilterButton* const button : buttons)
            style(button, *theme);
    }

    static void style(FilterButton* button, ui::common::theme::Theme const& theme)
    {
        QColor const hover = theme.controls().hover(0);
        QColor clear = hover;
        clear.setAlpha(0);
        ui::common::ColorTable background;
        background.setStateColors(0, clear, hover, hover, clear);
        background.setStateColors(1, hover, hover, hover, clear);
        ui::common::ColorTable border;
        border.setStateColors(0, clear);
        border.setStateColors(1, theme.accent().normal(0));
        button->setEnabledBackground(true);
        button->setEnabledBorder(true);
        button->setBackgroundColors(background);
        button->setBorderColors(border);
        button->setTextColors(ui::common::ColorTable(theme.text().hover(0)));
        button->setFont(theme.titleFont());
        button->update();
    }

    FilterButton* createFilterButton()
    {
        auto* const button = new FilterButton;
        connect(button, &FilterButton::clicked, owner, [this, button] { emit owner->filterTriggered(button->text()); });
        if (auto const theme = currentTheme())
            style(button, *theme);
        return button;
    }

    void refreshMarks()
    {
        using State = ui::controls::FlatButton::StandardState;
        all->activate(State(selected.isEmpty() ? 1 : 0));
        for (FilterButton* const button : buttons)
            button->activate(State(button->text() == selected ? 1 : 0));
    }

    void updateControlsVisibility()
    {
        QScrollBar const* const bar = scroll->horizontalScrollBar();
        backward->setVisible(bar->value() != bar->minimum());
        forward->setVisible(bar->value() != bar->maximum());
    }

    void scrollBy(int shift) { animateTo(scroll->horizontalScrollBar()->value() + shift); }

    void animateTo(int target)
    {
        QScrollBar* const bar = scroll->horizontalScrollBar();
        auto* const animation = new QPropertyAnimation(bar, "value", this);
        animation->setStartValue(bar->value());
        animation->setEndValue(std::clamp(target, bar->minimum(), bar->maximum()));
        animation->setDuration(scrollMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // Scrolls just far enough that the active button lies clear of the chevrons.
    void revealActive()
    {
        FilterButton* active = all->currentState().id() != 0 ? all : nullptr;
        for (int i = 0; !active && i < buttons.size(); ++i)
            if (buttons[i]->currentState().id() != 0)
                active = buttons[i];
        if (!active)
            return;
        int const left = backward->isVisible() ? backward->width() : 0;
        int const right = scroll->width() - (forward->isVisible() ? forward->width() : 0);
        int const x0 = active->mapTo(scroll, QPoint(0, 0)).x();
        int const x1 = active->mapTo(scroll, QPoint(active->width(), 0)).x();
        int shift = 0;
        if (x0 < left)
            shift = x0 - left;
        else if (x1 > right)
            shift = x1 - right;
        scrollBy(shift);
    }

    TemplatesFilterControl* const owner;
    FilterButton* const all;
    QList<FilterButton*> buttons;
    QHBoxLayout* rowLayout = nullptr;
    QScrollArea* const scroll;
    ChevronButton* const backward;
    ChevronButton* const forward;
    QString selected;
};

TemplatesFilterControl::TemplatesFilterControl(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

TemplatesFilterControl::~TemplatesFilterControl() = default;

void TemplatesFilterControl::setKnownFilters(QStringList const& names)
{
    for (int i = 0; i < names.size(); ++i) {
        if (i >= d->buttons.size()) {
            FilterButton* const button = d->createFilterButton();
            d->buttons.append(button);
            d->rowLayout->insertWidget(i + 1, button, 0, Qt::AlignLeft | Qt::AlignVCenter);
        }
        d->buttons[i]->setText(names[i]);
    }
    while (d->buttons.size() > names.size())
        delete d->buttons.takeLast();
    d->refreshMarks();
}

void TemplatesFilterControl::setSelectedFilter(QString const& name)
{
    if (name == d->selected)
        return;
    d->selected = name;
    d->refreshMarks();
    d->revealActive();
}

QString TemplatesFilterControl::selectedFilter() const
{
    return d->selected;
}

TemplatesFilterControl::FilterButton* TemplatesFilterControl::allButton() const
{
    return d->all;
}

QList<TemplatesFilterControl::FilterButton*> TemplatesFilterControl::filterButtons() const
{
    return d->buttons;
}

TemplatesFilterControl::ChevronButton* TemplatesFilterControl::backwardChevron() const
{
    return d->backward;
}

TemplatesFilterControl::ChevronButton* TemplatesFilterControl::forwardChevron() const
{
    return d->forward;
}

QScrollArea* TemplatesFilterControl::row() const
{
    return d->scroll;
}

} // namespace ui::tools::templates

#include "moc_templates_filter_control.cpp"
