/*
 * Paints a horizontal progress bar that can be dragged, and ties it to the playback position of a
 * layer. The slider turns pointer positions into fractions from 0 to 1 and announces them by
 * signals, knowing nothing of layers. The presenter writes the fraction to the layer when the
 * slider moves, and reads the layer's position back when the layer reports a change or the button
 * is released. Setting the progress from code emits no signal, so reading back does not cause
 * another seek. The balloon's text comes through a function that the presenter installs while it
 * has a layer.
 */
#include "ui/tools/common/progress_slider.h"

#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/plain_text.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools::common {

using ui::common::State;
using ui::common::VisualState;

class ProgressSlider::Impl : public QObject
{
public:
    Impl(ProgressSlider* owner, std::shared_ptr<ui::common::theme::Theme> theme)
        : owner(owner), fixedTheme(std::move(theme))
    {}

    // Balloon and content are both null until a text is first shown; both steps then do nothing.
    ~Impl() override
    {
        // The balloon hands its content back without a parent when it goes.
        balloon.reset();
        delete balloonContent;
    }

    // A theme given at construction takes precedence, so such a slider keeps it when the
    // application's theme changes.
    std::shared_ptr<ui::common::theme::Theme> theme() const
    {
        return fixedTheme ? fixedTheme : ui::common::currentTheme();
    }

    // With contents starting at 0 and 200 wide, x = 50 gives 0.25, and x = 250, reached by
    // dragging past the end, is held at 1. An empty width gives 0 instead of a division by zero.
    double fractionAt(int x) const
    {
        QRect const contents = owner->contentsRect();
        if (contents.width() <= 0)
            return 0.0;
        return std::clamp(double(x - contents.left()) / contents.width(), 0.0, 1.0);
    }

    void onThemeChanged();
    void stroke(QPainter& painter, double length, QColor const& color) const;
    void updateBalloon(double fraction);
    void hideBalloon()
    {
        if (balloon)
            balloon->hide();
    }

    ProgressSlider* owner;
    std::shared_ptr<ui::common::theme::Theme> fixedTheme;
    double progress = 0.0;
    TooltipFunc tooltipFunc;
    bool pressed = false;
    double thickness = 2_dpy;
    QColor trackColor;
    QColor hoverColor;
    QColor progressColor;
    // Where the pointer was last seen over the bar; the preview stroke shows only while it is there.
    bool hovered = false;
    double hoverFraction = 0.0;
    ui::controls::PlainText* label = nullptr;
    QWidget* balloonContent = nullptr;
    std::unique_ptr<ui::controls::Balloon> balloon;
};

// Also runs right after the balloon is created. The label is made together with the balloon, so
// testing the balloon covers both; without a theme the previous colours remain.
void ProgressSlider::Impl::onThemeChanged()
{
    if (auto const current = theme()) {
        trackColor = current->icon().color(State(0, VisualState::hover));
        trackColor.setAlphaF(0.3);
        hoverColor = trackColor;
        hoverColor.setAlphaF(0.5);
        progressColor = current->accent().color(State(0, VisualState::normal));
        if (balloon) {
            balloon->setBackground(QBrush(current->header().color(State(0, VisualState::normal))));
            label->setFont(current->textFont());
            label->setTextColor(current->textAccent().color(State(0, VisualState::normal)));
        }
    }
    owner->update();
}

void ProgressSlider::Impl::stroke(QPainter& painter, double length, QColor const& color) const
{
    // Below one pixel nothing is drawn, since the round caps alone would still leave a dot.
    if (length < 1)
        return;
    QRect const contents = owner->contentsRect();
    // The round caps stand half the thickness out at either end, so the line is that much shorter and the visible
    // stroke stays inside the length.
    painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    int const y = int(contents.top() + contents.height() * 0.5);
    int const x1 = int(contents.left() + thickness / 2);
    // For length 100, thickness 2 and a left edge of 0 the line runs from 1 to 99, and the caps
    // fill it out to 0 and 100.
    int const x2 = int(std::max(0.0, length - thickness) + contents.left() + thickness / 2);
    painter.drawLine(x1, y, x2, y);
}

// Shows the text for the given fraction above the bar, or hides the balloon when the text is
// empty. The balloon is built at the first text that is not empty and reused from then on.
void ProgressSlider::Impl::updateBalloon(double fraction)
{
    if (!tooltipFunc)
        return;
    QString const text = tooltipFunc(fraction);
    if (text.isEmpty()) {
        hideBalloon();
        return;
    }
    if (!balloon) {
        balloonContent = new QWidget();
        label = new ui::controls::PlainText(balloonContent);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        auto* const layout = new QVBoxLayout(balloonContent);
        layout->setContentsMargins(10_dpx, 7_dpy, 10_dpx, 6_dpy);
        layout->addWidget(label);
        balloon = std::make_unique<ui::controls::Balloon>(true);
        balloon->setShadowEnabled(true);
        // The balloon stands close to the pointer; if it took input, it could draw mouse events
        // away from the bar.
        balloon->setTransparentForInput(true);
        balloon->setContentWidget(balloonContent);
        // The constructor's call came before the balloon existed, so its background, font and text
        // colour are set here.
        onThemeChanged();
    }
    label->setText(text);
    QRect const contents = owner->contentsRect();
    int const anchorWidth = 4_dpx;
    int const anchorHeight = 4_dpy;
    QPoint const centre(contents.left() + int(contents.width() * fraction), contents.top());
    // With contents 200 wide from 0 and a fraction of 0.5, the centre is 100 and a 4 wide anchor
    // covers pixels 99 to 102.
    QRect const anchor(centre.x() - (anchorWidth - 1) / 2, centre.y() - (anchorHeight - 1) / 2, anchorWidth,
                       anchorHeight);
    balloon->show(owner, Qt::TopEdge, anchor, false);
}

ProgressSlider::ProgressSlider(QWidget* parent) : ProgressSlider(nullptr, parent) {}

ProgressSlider::ProgressSlider(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent)
    : IProgressSlider(parent), d(std::make_unique<Impl>(this, std::move(theme)))
{
    // The margins above and below enlarge the area that takes the mouse beyond the thin stroke,
    // and sizeHint() counts them in.
    setContentsMargins(0, 8_dpy, 0, 8_dpy);
    // Without tracking, Qt sends moves only while a button is held, and the preview and balloon
    // would not follow a hovering pointer.
    setAttribute(Qt::WA_MouseTracking);
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->onThemeChanged(); },
            Qt::QueuedConnection);
    d->onThemeChanged();
}

ProgressSlider::~ProgressSlider() = default;

double ProgressSlider::progress() const
{
    return d->progress;
}

// Values outside 0 to 1 are clamped, and an unchanged value causes no repaint.
void ProgressSlider::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == d->progress)
        return;
    d->progress = progress;
    update();
}

void ProgressSlider::setTrackThickness(double thickness)
{
    d->thickness = thickness;
}

void ProgressSlider::setTooltipFunc(TooltipFunc const& func)
{
    d->tooltipFunc = func;
    d->hideBalloon();
}

bool ProgressSlider::isPressed() const
{
    return d->pressed;
}

QSize ProgressSlider::sizeHint() const
{
    QMargins const margins = contentsMargins();
    // The width of -1 states no preference. At scale 1 the default height is 2 for the stroke plus
    // 8 and 8 for the margins, 18 in all.
    return QSize(-1, int(d->thickness) + margins.top() + margins.bottom());
}

QSize ProgressSlider::minimumSizeHint() const
{
    return sizeHint();
}

void ProgressSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    d->pressed = true;
    // Written directly, not through setProgress(), so sliderMoved follows even when the press
    // lands on the current position.
    d->progress = d->fractionAt(qRound(event->localPos().x()));
    update();
    emit sliderMoved();
}

void ProgressSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before the signal, so a directly connected slot already finds isPressed() false. The
    // progress stays where the last press or move put it.
    d->pressed = false;
    emit sliderReleased();
}

void ProgressSlider::mouseMoveEvent(QMouseEvent* event)
{
    double const fraction = d->fractionAt(qRound(event->localPos().x()));
    d->hovered = true;
    d->hoverFraction = fraction;
    d->updateBalloon(fraction);
    update();
    // The preview and balloon are already updated for any move; only one with the left button held
    // goes on to change the progress.
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    d->progress = fraction;
    update();
    emit sliderMoved();
}

void ProgressSlider::leaveEvent(QEvent* event)
{
    d->hovered = false;
    d->hideBalloon();
    update();
    IProgressSlider::leaveEvent(event);
}

void ProgressSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double const width = contentsRect().width();
    // The order matters: the progress is painted last, over track and preview, so the preview
    // stands out only beyond it.
    d->stroke(painter, width, d->trackColor);
    if (d->hovered)
        d->stroke(painter, d->hoverFraction * width, d->hoverColor);
    if (d->progress > 0)
        d->stroke(painter, d->progress * width, d->progressColor);
}

ProgressSliderPresenter::ProgressSliderPresenter(QPointer<IProgressSlider> slider, QObject* parent)
    : QObject(parent), m_slider(std::move(slider))
{
    if (!m_slider)
        return;
    // Queued, so the seek runs after the mouse handler has returned and uses the progress the
    // slider has by then. The release is queued as well and is handled after the moves before it,
    // so the position is read back after the last seek.
    connect(m_slider, &IProgressSlider::sliderMoved, this, &ProgressSliderPresenter::onSliderMoved,
            Qt::QueuedConnection);
    connect(m_slider, &IProgressSlider::sliderReleased, this, &ProgressSliderPresenter::setSliderProgress,
            Qt::QueuedConnection);
    installTooltipFunc();
}

ProgressSliderPresenter::~ProgressSliderPresenter()
{
    if (m_layers)
        m_layers->disconnect(this);
    if (m_slider)
        m_slider->disconnect(this);
}

// An id of 0 or null layers means no layer, and m_layerId is 0 whenever m_layers is null. The old
// connections are dropped first, so repeated calls do not stack up handlers; the slider's own
// connections are not touched.
void ProgressSliderPresenter::setLayer(core::facade::Layers* layers, int layerId)
{
    if (m_layers)
        m_layers->disconnect(this);
    m_layers = layerId ? layers : nullptr;
    m_layerId = m_layers ? layerId : 0;
    if (!m_layers) {
        if (m_slider)
            m_slider->setTooltipFunc({});
        return;
    }
    connect(m_layers, &core::facade::Layers::layerGone, this, &ProgressSliderPresenter::onLayerGone);
    // Loss of the facade is treated as loss of the current layer: passing the current id gets past
    // the comparison in onLayerGone().
    connect(m_layers, &QObject::destroyed, this, [this] { onLayerGone(m_layerId); });
    connect(
        m_layers, &core::facade::Layers::playbackPositionChanged, this,
        [this](int layerId) {
            // The signal names the layer it concerns. Comparing on delivery also drops a notice
            // that was queued for another layer before the switch.
            if (layerId == m_layerId)
                setSliderProgress();
        },
        Qt::QueuedConnection);
    // A layer set after none, or after one that went, would otherwise stay without the time balloon.
    installTooltipFunc();
}

int ProgressSliderPresenter::layer() const
{
    return m_layerId;
}

void ProgressSliderPresenter::installTooltipFunc()
{
    if (!m_slider)
        return;
    // The slider keeps this function and may outlive the presenter; the guarded pointer then
    // yields an empty text, which hides the balloon.
    QPointer<ProgressSliderPresenter> const self(this);
    m_slider->setTooltipFunc([self](double position) { return self ? self->tooltipFromPos(position) : QString(); });
}

QString ProgressSliderPresenter::tooltipFromPos(double position) const
{
    std::optional<qint64> const duration = m_layers ? m_layers->activeItemDuration(m_layerId) : std::nullopt;
    if (!duration)
        return QString();
    // For 125000 ms and position 0.5 this is 62500, shown as 01:02. Minutes are not wrapped into
    // hours, so two hours read 120:00.
    auto const ms = static_cast<quint64>(double(*duration) * position);
    return QStringLiteral("%1:%2")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'));
}

void ProgressSliderPresenter::onSliderMoved()
{
    if (m_layers && m_slider)
        m_layers->setPlaybackPosition(m_layerId, m_slider->progress());
}

void ProgressSliderPresenter::setSliderProgress()
{
    if (!m_layers || !m_slider)
        return;
    // When the layer has no position to give, the bar stays where it was.
    if (std::optional<double> const position = m_layers->playbackPosition(m_layerId))
        m_slider->setProgress(*position);
}

// Another layer's id is ignored. Otherwise the presenter lets go of the layer and the time
// balloon, but keeps its slider connections, so a later setLayer() can put it back to work.
void ProgressSliderPresenter::onLayerGone(int layerId)
{
    if (layerId != m_layerId)
        return;
    if (m_layers)
        m_layers->disconnect(this);
    m_layers = nullptr;
    m_layerId = 0;
    if (m_slider)
        m_slider->setTooltipFunc({});
}

} // namespace ui::tools::common

#include "moc_progress_slider.cpp"
