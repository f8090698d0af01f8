#include "ui/controls/running_text_label.h"

#include "ui/common/text_renderers/running_text_renderer.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/number.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace ui::controls {

class RunningTextLabel::Impl : public QObject
{
public:
    explicit Impl(RunningTextLabel* owner) : QObject(owner), owner(owner), position(0.0, this), pauseTimer(this)
    {
        renderer.setFont(fonts::widgetTitle(9));
        renderer.setTextColor(QColor(0x80, 0x80, 0x80));
        pauseTimer.setObjectName(QStringLiteral("pauseTimer"));
        pauseTimer.setSingleShot(true);
        pauseTimer.setInterval(pause);
        connect(&pauseTimer, &QTimer::timeout, this, [this] { nextPass(); });
        // Queued, so that a step shows the position as it is when the step is handled.
        connect(
            &position, &helpers::animation::Number::valueChanged, this, [this] { onPositionChanged(); },
            Qt::QueuedConnection);
        connect(
            &position, &helpers::animation::Number::finished, this, [this] { onPassFinished(); }, Qt::QueuedConnection);
    }

    // A pass takes as long as the whole text would need to cross at the speed, however little of it overflows.
    int passDuration() const { return renderer.boundingSize().width() * 1000 / std::max(speed, 1); }

    void glide(double from, double to)
    {
        position.setValue(from);
        position.transToValue(to, passDuration());
    }

    void onPassFinished()
    {
        // A pass ended by stop(), whose news arrives queued after the label may already be running again, is not
        // the end of the pass now under way.
        if (!running || position.isAnimationRunning())
            return;
        pauseTimer.start();
    }

    void nextPass()
    {
        if (!running)
            return;
        if (!backwards) {
            backwards = true;
            glide(1.0, 0.0);
        } else {
            backwards = false;
            glide(0.0, 1.0);
        }
    }

    void onPositionChanged()
    {
        if (owner->parentWidget() && !owner->isVisibleTo(owner->parentWidget()))
            return;
        renderer.setValue(position.currentValue());
        owner->update();
    }

    RunningTextLabel* owner;
    common::RunningTextRenderer renderer;
    helpers::animation::Number position;
    int speed = 48_dpx;
    int pause = 1500;
    bool backwards = false;
    bool running = false;
    QTimer pauseTimer;
};

RunningTextLabel::RunningTextLabel(QWidget* parent) : QWidget(parent), d(new Impl(this)) {}

RunningTextLabel::~RunningTextLabel()
{
    delete d;
}

void RunningTextLabel::setText(QString const& text)
{
    d->renderer.setText(text);
    QWidget::setToolTip(text);
    updateGeometry();
    update();
}

void RunningTextLabel::setFont(QFont const& font)
{
    d->renderer.setFont(font);
    // The height asked for is that of a line in the font.
    updateGeometry();
    update();
}

void RunningTextLabel::setTextColor(QColor const& color)
{
    d->renderer.setTextColor(color);
    update();
}

void RunningTextLabel::run()
{
    if (d->running)
        return;
    d->backwards = false;
    d->running = true;
    d->glide(0.0, 1.0);
}

void RunningTextLabel::stop()
{
    if (!d->running)
        return;
    d->running = false;
    // A pause in progress leads nowhere now; a later run() starts its own first pass.
    d->pauseTimer.stop();
    d->position.stop();
    d->position.setValue(0.0);
    // A label hidden inside its parent skips the position's steps, and none follows a stop: the text is brought
    // to its beginning here, so that it shows there when the label is shown again.
    d->renderer.setValue(0.0);
    update();
}

QSize RunningTextLabel::sizeHint() const
{
    return QSize(-1, d->renderer.boundingSize().height());
}

QSize RunningTextLabel::minimumSizeHint() const
{
    return sizeHint();
}

void RunningTextLabel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    d->renderer.render(painter, contentsRect());
}

} // namespace ui::controls
