/*
 * Builds and drives the alert button, its balloon and the strip of readings, and reports clicks
 * and pointer-over changes as signals. The alert state is held only as the button's activated
 * state ID; the state setters change that ID and then call retranslateUI(), which derives the
 * balloon's message from it. Showing or hiding the strip also switches the button's background.
 * The widgets are held through guarded pointers, since whichever widget adopts them may destroy
 * them before the view.
 */
#include "ui/main/info_panel_view.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/info_panel_widget.h"
#include "ui/main/window_header.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRectF>

namespace ui::main {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::helpers::mac::CocoaFlatButton;
using ui::helpers::mac::CocoaTooltipedView;

namespace {

// The strip is two points lower than the header row, as the alert button is.
constexpr int stripHeight = 38;

} // namespace

class InfoPanelView::Impl : public QObject
{
public:
    Impl(InfoPanelView* owner, std::shared_ptr<ui::common::theme::Theme> theme, QWidget* mainWindow)
        : theme(std::move(theme)), view(owner), mainWindow(mainWindow)
    {
        using namespace ui::common::types;

        // The balloon view carries the alert button; the header places the two together.
        tooltipView = new CocoaTooltipedView();
        tooltipView->setTheme(this->theme);
        tooltipView->setFixedSize(40_dpx, 38_dpy);

        // A child of the balloon view, so it is destroyed along with it and the destructor does
        // not delete it separately.
        alertButton = new CocoaFlatButton(tooltipView);
        alertButton->setTheme(this->theme);
        alertButton->setIconPath(QStringLiteral("info"));
        alertButton->setGeometry(0, 0, 40_dpx, 38_dpy);
        alertButton->setBackgroundEnabled(true);
        alertButton->setSvgRasterOptions(headerButtonSVGRasterOptions());
        alertButton->setClickHandler([this] { emit view->clicked(); });
        alertButton->setStateChanged([this] { trackHover(); });

        strip = new InfoPanelWidget(this->theme, mainWindow, stripHeight);
        strip->update();
        strip->hideInfoPanel();

        tooltipView->setTooltipMessage(QString());
        tooltipView->setWordWrap(true);
        tooltipView->setFixedWidth(215_dpx);
        // QWidget's own width setter: the message's width above is the balloon's.
        tooltipView->QWidget::setFixedWidth(40_dpx);
        // The delegate holds its own guarded copy, so it returns an empty rectangle once the
        // button is gone.
        QPointer<CocoaFlatButton> const button = alertButton;
        tooltipView->setAnchorRectDelegate([button] { return button ? QRectF(button->iconViewFrame()) : QRectF(); });
    }

    ~Impl() override
    {
        // Owned by whichever widget adopted them, or by nobody when the view was never placed.
        if (tooltipView && !tooltipView->parentWidget())
            delete tooltipView.data();
        // A strip still parented to the main window was never adopted by another widget, so it is
        // deleted here; any other parent owns it. The guarded pointer is already null if the strip
        // was destroyed earlier.
        if (strip && (!strip->parentWidget() || strip->parentWidget() == mainWindow))
            delete strip.data();
    }

    // Turns the button's visual states into a plain over or not-over flag and emits only when it
    // flips. Pressed counts as over, so going from hover to pressed and back to hover during a
    // click emits nothing.
    void trackHover()
    {
        VisualState const visual = alertButton->calculateVisualState();
        bool const over = visual == VisualState::hover || visual == VisualState::pressed;
        if (over == lastHovered)
            return;
        lastHovered = over;
        emit view->hovered(over);
    }

    // Every alert state shows the same background; lit while the strip shows.
    void applyBackground(bool lit)
    {
        ColorTable colors;
        // Being lit only swaps the resting colour for the hover colour; the hover, pressed and
        // disabled colours stay the same. The source colours are those of ID 0.
        QColor const normal = lit ? buttonColors.hover(0) : buttonColors.normal(0);
        // Covers the IDs 0 to 2 that the state setters use, so a change of alert state leaves the
        // background as it is. A further state needs this range extended.
        for (int id = 0; id <= 2; ++id) {
            colors.setStateColors(id, normal, buttonColors.hover(0), buttonColors.pressed(0), buttonColors.disabled(0));
        }
        alertButton->setBackgroundColors(colors);
    }

    // Default-made until updateTheme() copies the theme's header colours into it;
    // applyBackground() reads it on each call.
    ColorTable buttonColors;
    std::shared_ptr<ui::common::theme::Theme> theme;
    InfoPanelView* view;
    QPointer<QWidget> mainWindow;
    QPointer<CocoaFlatButton> alertButton;
    QPointer<InfoPanelWidget> strip;
    QPointer<CocoaTooltipedView> tooltipView;
    bool stateShown = false;
    bool lastHovered = false;
};

InfoPanelView::InfoPanelView(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* mainWindow)
    : d(new Impl(this, std::move(theme), mainWindow))
{}

InfoPanelView::~InfoPanelView()
{
    delete d;
}

void InfoPanelView::setNormalState()
{
    // The ID must be set before retranslateUI(), which reads it back to choose the message. The
    // other two setters depend on the same order.
    d->alertButton->setActivatedStateID(0);
    retranslateUI();
}

void InfoPanelView::setAlarmState()
{
    d->alertButton->setActivatedStateID(1);
    retranslateUI();
}

void InfoPanelView::setCriticalState()
{
    d->alertButton->setActivatedStateID(2);
    retranslateUI();
}

void InfoPanelView::updateInfo(QString const& fps, QString const& cpu, QString const& ram)
{
    if (!d->strip)
        return;
    d->strip->updateInfo(fps, cpu, ram);
    // The strip's frame follows its texts, as wide as they need.
    d->strip->resize(d->strip->recomendedSize());
}

bool InfoPanelView::isShownState() const
{
    return d->stateShown;
}

void InfoPanelView::showState()
{
    // Only records the flag for isShownState(); no widget is touched.
    d->stateShown = true;
}

void InfoPanelView::hideState()
{
    d->stateShown = false;
}

bool InfoPanelView::isShownInfoPanel() const
{
    // A strip that has been destroyed counts as not shown.
    return d->strip && d->strip->isShownInfoPanel();
}

void InfoPanelView::showInfoPanel()
{
    if (d->strip) {
        d->strip->showInfoPanel();
        // The size is taken again after showing, as updateInfo() does after new texts, so the
        // frame fits what the strip holds now.
        d->strip->resize(d->strip->recomendedSize());
    }
    d->applyBackground(true);
}

void InfoPanelView::hideInfoPanel()
{
    if (d->strip)
        d->strip->hideInfoPanel();
    d->applyBackground(false);
}

void InfoPanelView::updateTheme()
{
    // The button colours come from the application's current theme, not from the one given to the
    // constructor. Without an application, theme manager or current theme, the earlier colours
    // stay. They are fetched first because applyBackground() builds its table from them.
    ui::Application const* const application = ui::app();
    if (application && application->themeManager()) {
        if (std::shared_ptr<ui::common::theme::Theme> const current = application->themeManager()->currentTheme())
            d->buttonColors = current->header();
    }
    d->applyBackground(false);
    d->tooltipView->updateTheme();
    if (d->strip)
        d->strip->updateTheme();
}

// Serves both a language change and a change of alert state. State 0 has no case of its own and
// leaves the message empty.
void InfoPanelView::retranslateUI()
{
    if (d->strip)
        d->strip->retranslateUI();
    QString message;
    switch (d->alertButton->activatedStateID()) {
    case 1:
        message = QCoreApplication::translate("VideoWindow", "RTMP buffer has exceeded the\nthreshold value. Try "
                                                             "reducing\nthe resolution, FPS or video bitrate.");
        break;
    case 2:
        message = QCoreApplication::translate("VideoWindow", "RTMP buffer is reaching the\nthreshold value. Try "
                                                             "reducing\nthe resolution, FPS or video bitrate.");
        break;
    default:
        break;
    }
    d->tooltipView->setTooltipMessage(message);
    // A balloon open with the old message would keep showing it.
    d->tooltipView->hideTooltip();
    // Opened again only if there is a message and the pointer is still over the view. Going from
    // state 1 to 0 with the balloon open therefore closes it for good, while going from 1 to 2
    // brings it back with the new text.
    if (!message.isEmpty() && d->tooltipView->underMouse())
        d->tooltipView->tryShowTooltip();
}

int InfoPanelView::getCurrentState() const
{
    return d->alertButton->activatedStateID();
}

ui::helpers::mac::CocoaFlatButton* InfoPanelView::getInfoPanelButton() const
{
    return d->alertButton;
}

InfoPanelWidget* InfoPanelView::getInfoPanelWidget() const
{
    // Null once the strip has been destroyed, so callers must check it.
    return d->strip;
}

ui::helpers::mac::CocoaTooltipedView* InfoPanelView::getAlertBalloonWidget() const
{
    return d->tooltipView;
}

void InfoPanelView::updateSvgRasterOptions()
{
    // Asks for the options anew, as those set in the constructor are not refreshed by themselves.
    d->alertButton->setSvgRasterOptions(headerButtonSVGRasterOptions());
}

} // namespace ui::main

#include "moc_info_panel_view.cpp"
