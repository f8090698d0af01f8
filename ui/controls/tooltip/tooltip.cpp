#include "ui/controls/tooltip/tooltip.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/controls/balloon.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tooltip/message_widget.h"

#include <QBrush>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ui::controls {

class Tooltip::Impl : public QObject
{
public:
    Impl(Qt::Edge edge, QWidget* widget);
    ~Impl() override;

    void place();
    void updateTheme();

    QWidget* widget;
    Qt::Edge edge;
    QPointer<PlainText> label;
    std::unique_ptr<Balloon> balloon;
    QMargins margins;
    QRect anchor;
};

Tooltip::Impl::Impl(Qt::Edge edge, QWidget* widget)
    : widget(widget), edge(edge), label(tooltip::createMessageWidget()), balloon(std::make_unique<Balloon>(true))
{
    balloon->setTransparentForInput(true);
    balloon->setContentWidget(label);
    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme, Qt::QueuedConnection);
    updateTheme();
}

Tooltip::Impl::~Impl()
{
    // The balloon hands its content back when it goes; the label is ours.
    balloon.reset();
    delete label.data();
}

void Tooltip::Impl::place()
{
    QRect local = anchor;
    if (local.right() < local.left() || local.bottom() < local.top())
        local = QRect(QPoint(0, 0), QPoint(widget->width() - 1, widget->height() - 1));
    QRect const global(widget->mapToGlobal(local.topLeft()), local.size());
    balloon->show(nullptr, edge, global.marginsAdded(margins), false);
}

void Tooltip::Impl::updateTheme()
{
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    if (!theme)
        return;
    common::State const state(0, common::VisualState::normal);
    balloon->setBackground(QBrush(theme->header().color(state)));
    label->setTextColor(theme->textAccent().color(state));
}

Tooltip::Tooltip(Qt::Edge const& edge, QWidget* widget) : QObject(widget), d(std::make_unique<Impl>(edge, widget)) {}

Tooltip::~Tooltip() = default;

Qt::Edge Tooltip::edge() const
{
    return d->edge;
}

void Tooltip::setTooltip(QString const& text)
{
    d->label->setText(text);
    d->widget->update();
}

QString Tooltip::tooltip() const
{
    return d->label->text();
}

void Tooltip::setFont(QFont const& font)
{
    d->label->setFont(font);
}

void Tooltip::setMargins(QMargins const& margins)
{
    if (margins == d->margins)
        return;
    d->margins = margins;
    if (d->balloon->isVisible())
        d->place();
}

void Tooltip::setAnchor(QRect const& anchor)
{
    if (anchor == d->anchor)
        return;
    d->anchor = anchor;
    if (d->balloon->isVisible())
        d->place();
}

void Tooltip::setVisible(bool visible)
{
    if (!visible || d->label->text().isEmpty()) {
        d->balloon->hide();
        return;
    }
    if (!d->balloon->isVisible())
        d->place();
}

} // namespace ui::controls

#include "moc_tooltip.cpp"
