/*
 * Shows three readings as text, each behind a dot, in a fixed-height strip. The constructor builds
 * the dot and label pairs once; after that updateInfo() stores new strings and retranslateUI()
 * rebuilds the label texts from them, so a language change can reuse the last readings. Colours
 * come separately, through updateTheme(). draw() paints the same strip into a given rectangle by
 * repeating the layout's spacing by hand, so the spacings in the constructor and in draw() have to
 * change together.
 */
#include "ui/main/info_panel_widget.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <array>

namespace ui::main {

using ui::common::State;
using ui::common::VisualState;

namespace {

QString const dotIconPath = QStringLiteral("ellipse_6_6_disable");

} // namespace

struct InfoPanelWidget::Impl
{
    std::shared_ptr<ui::common::theme::Theme> theme;
    QString fps;
    QString cpu;
    QString ram;
    // Dots and labels pair up by index. The widget owns them as its Qt children, so these are
    // plain pointers.
    std::array<ui::controls::SvgIconWidget*, 3> dots{};
    std::array<ui::controls::PlainText*, 3> labels{};
    // The state last asked for, kept apart from isVisible(), which is also false while a parent is
    // hidden.
    bool shown = false;
};

InfoPanelWidget::InfoPanelWidget(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, int height)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>())
{
    using namespace ui::common::types;
    d->theme = std::move(theme);
    setFixedHeight(ui::helpers::considerDpiY(height));

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < d->dots.size(); ++i) {
        d->dots[i] = new ui::controls::SvgIconWidget(dotIconPath, d->theme, this);
        d->labels[i] = new ui::controls::PlainText(this);
        layout->addSpacing(i == 0 ? int(8_dpx) : int(16_dpx));
        layout->addWidget(d->dots[i], 0, Qt::AlignVCenter);
        layout->addSpacing(8_dpx);
        layout->addWidget(d->labels[i], 0, Qt::AlignVCenter);
    }
    layout->addSpacing(16_dpx);

    // Needs the labels made above; until the first updateInfo() the readings are empty, so the
    // texts carry no numbers.
    retranslateUI();
    updateTheme();
}

InfoPanelWidget::~InfoPanelWidget() = default;

void InfoPanelWidget::updateInfo(QString const& fps, QString const& cpu, QString const& ram)
{
    d->fps = fps;
    d->cpu = cpu;
    d->ram = ram;
    retranslateUI();
    update();
}

void InfoPanelWidget::showInfoPanel()
{
    setVisible(true);
    d->shown = true;
}

void InfoPanelWidget::hideInfoPanel()
{
    setVisible(false);
    d->shown = false;
}

bool InfoPanelWidget::isShownInfoPanel() const
{
    return d->shown;
}

void InfoPanelWidget::updateVisibilityOnCreation()
{
    d->shown = false;
    // An explicit hide() keeps the strip hidden when its parent is shown later.
    hide();
}

QSize InfoPanelWidget::recomendedSize() const
{
    QSize const hint = sizeHint();
    return QSize(hint.width(), std::max(hint.height(), height()));
}

void InfoPanelWidget::draw(QPainter* painter, QRect const& rect)
{
    using namespace ui::common::types;
    painter->save();
    painter->fillRect(rect, color);

    // All dots use one icon path, so the first one's size serves for all three.
    QSize const iconSize = d->dots[0]->sizeHint();
    double const c = rect.height() / 2.0;
    // Centres the icon: in a rect 46 high, an icon 6 high starts 23 - 3 = 20 below the top.
    int const iconTop = rect.top() + int(c - iconSize.height() / 2.0);
    int left = rect.left() + int(8_dpx);
    for (std::size_t i = 0; i < d->dots.size(); ++i) {
        if (i > 0)
            left += int(16_dpx);
        // Without an icon nothing is painted, but its room is still skipped, so the labels keep
        // their places.
        if (ui::common::SvgIcon* const icon = d->dots[i]->icon())
            icon->draw(painter, QRect(QPoint(left, iconTop), iconSize));
        left += iconSize.width() + int(8_dpx);
        QSize const labelSize = d->labels[i]->sizeHint();
        int const labelTop = rect.top() + int(c - (labelSize.height() - 1) / 2.0);
        d->labels[i]->draw(painter, QRect(QPoint(left, labelTop), labelSize));
        left += labelSize.width();
    }
    painter->restore();
}

void InfoPanelWidget::retranslateUI()
{
    d->labels[0]->setText(QCoreApplication::translate("InfoPanel", "FPS %1").arg(d->fps));
    d->labels[1]->setText(QCoreApplication::translate("InfoPanel", "CPU %1%").arg(d->cpu));
    d->labels[2]->setText(QCoreApplication::translate("InfoPanel", "RAM %1").arg(d->ram));
}

void InfoPanelWidget::updateTheme()
{
    // The fallback stays in this local copy, so each call looks up the current theme anew. With no
    // theme at all the colours remain as they were.
    std::shared_ptr<ui::common::theme::Theme> theme = d->theme;
    if (!theme && ui::app() && ui::app()->themeManager())
        theme = ui::app()->themeManager()->currentTheme();
    if (theme) {
        color = theme->header().color(State(0, VisualState::hover));
        QColor const text = theme->icon().color(State(0, VisualState::disabled));
        for (ui::controls::PlainText* const label : d->labels)
            label->setTextColor(text);
    }
    update();
}

} // namespace ui::main

#include "moc_info_panel_widget.cpp"
