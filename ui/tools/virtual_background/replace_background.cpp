/*
 * Builds the panel's widget tree and ties it to a presenter, with Impl standing between them as
 * the presenter's view. What the user changes in the body travels through queued connections to
 * the presenter; what the presenter reports comes back through the view overrides and goes on to
 * the body. The layer comes from a watcher whose changes are queued to the presenter, and the
 * first one is passed on at the end of construction. The header, when there is one, works apart
 * from this path with its own presenter. Showing and hiding the panel is passed to the presenter
 * too, which turns the layer's colour picker on and off.
 */
#include "ui/tools/virtual_background/replace_background.h"

#include "core/facade/facades.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/rounded_corners.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/tools/virtual_background/background_selection_tab.h"
#include "ui/tools/virtual_background/error_router.h"
#include "ui/tools/virtual_background/i_replace_background_view.h"
#include "ui/tools/virtual_background/replace_background_header.h"
#include "ui/tools/virtual_background/replace_background_presenter.h"
#include "ui/tools/virtual_background/replace_background_widget.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace ui::tools::virtual_background {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// The height a floating panel has on the screen, its window's shadow and frame taken off.
int screenRoom()
{
    // Without a screen the result is the largest int, so the caller's std::min falls back to its
    // own height. Otherwise it is the usable height less 48, but at least 200: with DPI scaling of
    // 1, a height of 1040 gives 992, and a height of 240 gives 200 instead of 192.
    QScreen const* const screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::numeric_limits<int>::max();
    return std::max<int>(DPIY(200), screen->availableGeometry().height() - DPIY(48));
}

} // namespace

// A QObject so that it can be the context of the connections: they end with it, and queued calls
// still waiting for it are dropped. It is the view as well, which is why the presenter is given
// this.
class ReplaceBackground::Impl : public QObject, public IReplaceBackgroundView
{
public:
    // The order of the steps matters: the body has to exist before the presenter, and the
    // presenter before connectBody(). Without facades the router gets a null keying and the
    // presenter is still made.
    Impl(ReplaceBackground* owner, core::facade::Facades* facades, Config const& config)
        : owner(owner), facades(facades), config(config), watcher(facades),
          router(facades ? &facades->keying() : nullptr), frame(new ui::controls::SimpleColoredWidget(owner))
    {
        // The width is fixed, while only a minimum is set for the height, so the panel can be made
        // taller but not wider.
        frame->setFixedWidth(DPIX(300));
        // As high as the settings and a first row of backgrounds need, but never higher than the screen: the area
        // below the header scrolls.
        frame->setMinimumHeight(std::min<int>(DPIY(833), screenRoom()));
        if (config.roundedCorners) {
            auto* const corners = new ui::common::widget_effects::RoundedCorners();
            // The frame takes ownership of the effect, so nothing here keeps or deletes it.
            corners->setRadii(DPIX(8), DPIY(8));
            frame->setGraphicsEffect(corners);
        }
        auto* const frameColumn = new QVBoxLayout(frame);
        frameColumn->setContentsMargins(0, 0, 0, 0);
        frameColumn->setSpacing(0);
        // Without a header both pointers stay null, and the later users, updateTheme() and
        // activate(), test for that.
        if (config.showHeader) {
            header = new ReplaceBackgroundHeader(facades, owner);
            connect(header, &ReplaceBackgroundHeader::requestClose, owner, &ReplaceBackground::requestClose);
            separator = new ui::controls::Separator(owner);
            separator->setFixedHeight(DPIY(1));
            frameColumn->addWidget(header);
            frameColumn->addWidget(separator);
        }
        auto* const scrollArea = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        // The scroll area asks for the whole height of what it holds, the whole library of backgrounds among it; the
        // frame's own minimum height decides instead, and the area scrolls through the rest.
        scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        // The stretch of 1 gives the scroll area the height that the header and the separator
        // leave.
        frameColumn->addWidget(scrollArea, 1);

        auto* const content = new QWidget;
        auto* const contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        contentColumn->setSpacing(0);
        // The owner is only the first parent: adding the body to the content's column moves it
        // under the content widget.
        body = new ReplaceBackgroundWidget(ReplaceBackgroundWidget::Config{false}, owner);
        contentColumn->addWidget(body);
        // Under the body, the library to pick the background from.
        selectionTab =
            new BackgroundSelectionTab(&router, facades, BackgroundSelectionTab::Config{true, false, false}, nullptr);
        contentColumn->addWidget(selectionTab);
        // What the two leave of the area stays empty below them.
        contentColumn->addStretch(1);
        scrollArea->setStretchingWidget(true);
        scrollArea->setWidget(content);

        // The frame fills the panel without margins, so the frame's fixed width and minimum height
        // become those of the panel.
        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(frame);

        // Its constructor already calls back into this view, for example to hide the blur slider,
        // and those calls land in the body. The body therefore has to be there by now.
        presenter = std::make_unique<ReplaceBackgroundPresenter>(this, &router, facades);
        connectBody();
        connect(body, &ReplaceBackgroundWidget::revealWidgetRequested, owner,
                &ReplaceBackground::revealWidgetRequested);
        // The layer is read when the call is delivered, not when the signal is sent. Several quick
        // changes thus end on the newest layer, and setLayer() ignores the repeats.
        connect(
            &watcher, &ui::helpers::VideoLayerWatcher::activeLayerChanged, this,
            [this] { presenter->setLayer(watcher.activeLayer()); }, Qt::QueuedConnection);
        // There may be no theme manager; the panel then keeps the colours set by the call below.
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        // The signal reports later changes only, so a layer selected before the panel was made is
        // taken over here. With none selected this is 0, which the presenter already holds, and
        // nothing happens.
        presenter->setLayer(watcher.activeLayer());
    }
    ~Impl() override
    {
        // The presenter first: it holds the view and the router.
        presenter.reset();
    }

    // Each request of the body becomes the presenter's call, from the event loop.
    void connectBody()
    {
        // The lambdas keep plain pointers. That holds because the presenter is made once and reset
        // only in the destructor, and the connections, with this as their context, end together
        // with Impl.
        ReplaceBackgroundPresenter* const p = presenter.get();
        ReplaceBackgroundWidget* const b = body;
        auto const queued = Qt::QueuedConnection;
        connect(
            b, &ReplaceBackgroundWidget::blurSelectedImageChangeRequest, this,
            [p](bool on) { p->setBlurSelectedImageEnabled(on); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::IHaveGreenScreenChangeRequest, this,
            [p](bool on) { p->setIHaveGreenScreen(on); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::chromakeySetupPicked, this,
            [p](core::facade::KeySetupMode mode) { p->setChromakeySetup(mode); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::resetChromakeyClicked, this, [p] { p->resetChromakey(); }, queued);
        // This signal and the ones below carry no value, so it is read from the body on delivery.
        // If a slider passes 3, 4 and 5 before the event loop runs, the presenter is called three
        // times, each time with 5.
        connect(
            b, &ReplaceBackgroundWidget::onPortraitMattingQualityPicked, this,
            [p, b] { p->setPortraitMattingQuality(b->portraitMattingQuality()); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::PortraitMattingBlurPowerChanged, this,
            [p, b] { p->setPortraitMattingBlurPower(b->portraitMattingBlurPower()); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::PortraitMattingForegroundAreaChanged, this,
            [p, b] { p->setPortraitMattingForegroundArea(b->portraitMattingForegroundArea()); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::chromakeyBlurContourChanged, this,
            [p, b] { p->setChromakeyBlurContour(b->chromakeyBlurContour()); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::chromakeyAlgorithmPicked, this,
            [p, b] { p->setChromakeyAlgorithm(b->chromakeyAlgorithm()); }, queued);
        // The presenter drops these settings until it has shown the layer's own HSL settings once;
        // the YUV settings below are treated alike.
        connect(
            b, &ReplaceBackgroundWidget::chromakeyHSLSettingsChanged, this,
            [p, b] { p->setChromakeyHSLSettings(b->chromakeyHSLSettings()); }, queued);
        connect(
            b, &ReplaceBackgroundWidget::chromakeyYUVSettingsChanged, this,
            [p, b] { p->setChromakeyYUVSettings(b->chromakeyYUVSettings()); }, queued);
    }

    // Called once by hand during construction and then, queued, after each change of theme.
    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        // With no theme at hand the colours stay as they are.
        if (!theme)
            return;
        frame->setColor(theme->backgroundLight());
        frame->update();
        if (separator)
            separator->setFillColor(theme->backgroundMiddle());
    }

    // The view: everything goes to the body.
    void setBackgroundName(QString const& name) override { body->setBackgroundName(name); }
    void setThumbnail(QPixmap const& thumbnail) override { body->setThumbnail(thumbnail); }
    // The only view call that hands something back: the presenter asks for it through
    // ShownBackground, to learn how large a picture the body wants.
    QSize thumbnailSize() const override { return body->thumbnailSize(); }
    void setPortraitMattingQuality(portrait_matting::ModelType quality) override
    {
        body->setPortraitMattingQuality(quality);
    }
    void setPortraitMattingBlurPower(int power) override { body->setPortraitMattingBlurPower(power); }
    void setPortraitMattingBlurPowerRange(int minimum, int maximum) override
    {
        body->setPortraitMattingBlurPowerRange(minimum, maximum);
    }
    void setPortraitMattingBlurPowerVisible(bool visible) override
    {
        body->setPortraitMattingBlurPowerVisible(visible);
    }
    void setPortraitMattingForegroundArea(int area) override { body->setPortraitMattingForegroundArea(area); }
    void setPortraitMattingForegroundAreaRange(int minimum, int maximum) override
    {
        body->setPortraitMattingForegroundAreaRange(minimum, maximum);
    }
    void setBlurSelectedImageEnabled(bool enabled) override { body->setBlurSelectedImageEnabled(enabled); }
    void setBlurSelectedImageVisible(bool visible) override { body->setBlurSelectedImageVisible(visible); }
    void setIHaveGreenScreen(bool enabled) override { body->setIHaveGreenScreen(enabled); }
    void setIHaveGreenScreenVisible(bool visible) override { body->setIHaveGreenScreenVisible(visible); }
    // The chroma-key types of the view are passed on unchanged; converting the facade's settings
    // to them is the presenter's work.
    void setChromakeySetup(chromakey::SetupMode mode) override { body->setChromakeySetup(mode); }
    // The slider counts whole steps: a fraction is cut off.
    void setChromakeyBlurContour(double radius) override { body->setChromakeyBlurContour(int(radius)); }
    void setChromakeyAlgorithm(chromakey::AlgorithmType algorithm) override { body->setChromakeyAlgorithm(algorithm); }
    void setChromakeyHSLSettings(chromakey::hsl::Settings const& settings) override
    {
        body->setChromakeyHSLSettings(settings);
    }
    void setChromakeyYUVSettings(chromakey::yuv::Settings const& settings) override
    {
        body->setChromakeyYUVSettings(settings);
    }

    ReplaceBackground* const owner;
    core::facade::Facades* const facades;
    Config const config;
    ui::helpers::VideoLayerWatcher watcher;
    // Shared by address between the presenter and the selection tab, and declared before the
    // presenter so that it is there first.
    ErrorRouter router;
    ui::controls::SimpleColoredWidget* const frame;
    ReplaceBackgroundHeader* header = nullptr;
    ui::controls::Separator* separator = nullptr;
    ReplaceBackgroundWidget* body = nullptr;
    BackgroundSelectionTab* selectionTab = nullptr;
    // Declared last, hence made after everything it refers to.
    std::unique_ptr<ReplaceBackgroundPresenter> presenter;
};

// While Impl's constructor runs, d is still empty, so nothing called from there may use a method
// of this class that reads d.
ReplaceBackground::ReplaceBackground(core::facade::Facades* facades, Config const& config)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, facades, config))
{}

// Defined here because the unique_ptr needs the complete Impl to delete it. Impl goes before the
// QWidget base deletes the child widgets, so the body is still alive while the presenter is torn
// down.
ReplaceBackground::~ReplaceBackground() = default;

// The on/off state belongs to the header's own presenter, not to the one in Impl, so the call goes
// there.
void ReplaceBackground::activate(bool active)
{
    if (d->header)
        d->header->setActive(active);
}

ReplaceBackgroundHeader* ReplaceBackground::header() const
{
    return d->header;
}

ReplaceBackgroundWidget* ReplaceBackground::body() const
{
    return d->body;
}

ReplaceBackgroundPresenter* ReplaceBackground::presenter() const
{
    return d->presenter.get();
}

// Impl itself is the view, so the pointer is valid as long as the panel.
IReplaceBackgroundView* ReplaceBackground::view() const
{
    return d.get();
}

void ReplaceBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The presenter ignores a repeated value, so further show events while the panel is visible do
    // no harm.
    d->presenter->setViewIsVisible(true);
}

// Qt can also send this when the window is minimised, and the colour picker is switched off then
// as well.
void ReplaceBackground::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    d->presenter->setViewIsVisible(false);
}

} // namespace ui::tools::virtual_background

#include "moc_replace_background.cpp"
