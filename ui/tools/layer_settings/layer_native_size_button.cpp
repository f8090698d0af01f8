/*
 * Shows an icon that opens a balloon with a message and one button, and turns a press of that
 * button into fitButtonClick. The icon exists from construction on; the balloon and what it holds
 * are built together on the first click and reused afterwards, so code that touches them has to
 * allow for null. Theme and language updates may come before or after that click, and the first
 * click runs both updates itself.
 */
#include "ui/tools/layer_settings/layer_native_size_button.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/dpi.h"

#include <QBrush>
#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QVBoxLayout>

namespace ui::tools::layer_settings {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class LayerNativeSizeButton::Impl
{
public:
    controls::FlatButton* icon = nullptr;
    // Made on the first click.
    std::unique_ptr<controls::Balloon> balloon;
    // Null until the first click, like the message and the button below; onClicked sets them in
    // one go.
    QWidget* content = nullptr;
    controls::PlainText* message = nullptr;
    controls::FlatButton* fit = nullptr;
};

LayerNativeSizeButton::LayerNativeSizeButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->icon = new controls::FlatButton(this, controls::FlatButton::Transparent);
    d->icon->setIconPath(QStringLiteral("tools/layer_settings/layer_native_size_button"));
    d->icon->setFixedSize(helpers::considerDpi(QSize(30, 30)));
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->icon);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden, the icon keeps its room: the header does not jump when it comes and goes.
    QSizePolicy policy = d->icon->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    d->icon->setSizePolicy(policy);
    // Queued, so the icon has finished handling its click before the balloon is built and shown.
    connect(d->icon, &controls::BaseButton::clicked, this, &LayerNativeSizeButton::onClicked, Qt::QueuedConnection);
    // Without a theme manager the icon still works; the balloon then takes the theme current when
    // it is made and does not follow later changes.
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &LayerNativeSizeButton::updateTheme,
                Qt::QueuedConnection);
    updateTheme();
    retranslateUI();
}

LayerNativeSizeButton::~LayerNativeSizeButton() = default;

void LayerNativeSizeButton::setNativeSizeVisibility(bool visible)
{
    d->icon->setVisible(visible);
    // An open balloon must not outlive the icon it is anchored to. Showing the icon again does not
    // bring the balloon back; that takes another click.
    if (!visible && d->balloon && d->balloon->isVisible())
        d->balloon->hide();
}

bool LayerNativeSizeButton::isBalloonShown() const
{
    return d->balloon && d->balloon->isVisible();
}

void LayerNativeSizeButton::changeEvent(QEvent* event)
{
    // Qt sends LanguageChange when a translator is installed or removed. The base class gets the
    // event in either case.
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    QWidget::changeEvent(event);
}

void LayerNativeSizeButton::retranslateUI()
{
    if (d->message)
        d->message->setText(QCoreApplication::translate("LayerSettings", "Layer and source don't match in size"));
    if (d->fit)
        d->fit->setText(QCoreApplication::translate("LayerSettings", "Scale to source size"));
}

void LayerNativeSizeButton::updateTheme()
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    // With no theme the colours already set stay as they are.
    if (!theme)
        return;
    if (d->balloon)
        d->balloon->setBackground(QBrush(theme->header().normal(0)));
    // The balloon lies on the header's colour, which is dark in every theme: its text is the one that reads there.
    if (d->message)
        d->message->setTextColor(theme->textAccent().normal(0));
}

void LayerNativeSizeButton::onClicked()
{
    // The null balloon marks the first click; later clicks skip the building and only show it.
    if (!d->balloon) {
        d->content = new QWidget;
        d->content->setMinimumWidth(DPIX(240));
        auto* const column = new QVBoxLayout(d->content);
        column->setContentsMargins(DPIX(12), DPIY(16), DPIX(12), DPIY(12));
        column->setSpacing(DPIY(16));
        d->message = new controls::PlainText(d->content);
        d->message->setAlignment(Qt::AlignCenter);
        column->addWidget(d->message, 0, Qt::AlignCenter);
        d->fit = new controls::FlatButton(QString(), d->content, controls::FlatButton::Second);
        d->fit->setFixedHeight(DPIY(30));
        column->addWidget(d->fit);
        connect(d->fit, &controls::BaseButton::clicked, this, &LayerNativeSizeButton::onFitClicked,
                Qt::QueuedConnection);
        d->balloon = std::make_unique<controls::Balloon>(false);
        d->balloon->setContentWidget(d->content);
        // Both calls need the members set above: made earlier, they would skip the null pointers,
        // and the balloon would open with an empty button and message and without the theme's
        // colours.
        updateTheme();
        retranslateUI();
    }
    d->balloon->show(d->icon, Qt::BottomEdge, QRect(), false);
}

void LayerNativeSizeButton::onFitClicked()
{
    // The balloon is told to close before the signal goes out, so the offer is withdrawn by the
    // time receivers rescale the layer.
    if (d->balloon)
        d->balloon->hide();
    emit fitButtonClick();
}

} // namespace ui::tools::layer_settings

#include "moc_layer_native_size_button.cpp"
