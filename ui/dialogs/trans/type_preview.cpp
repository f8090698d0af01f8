#include "ui/dialogs/trans/type_preview.h"

#include "libcore/video/transition/engine.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>

static void initTransImages()
{
    // The pictures live in this library, which a program links statically: without a reference the linker would
    // drop the registration with the object that holds it.
    Q_INIT_RESOURCE(trans_images);
}

namespace ui::dialogs::trans {

namespace {

QImage renderPicture(QString const& resource)
{
    QImage image(ui::helpers::considerDpi(QSize(268, 158)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    return image;
}

} // namespace

class TypePreview::Impl
{
public:
    explicit Impl(TypePreview* owner) : owner(owner), timer(owner) { timer.setInterval(25); }

    // A new run starts only when the last one has ended, and only on screen; it always moves from A to B, so the
    // pictures change places for the next one and the preview plays back and forth.
    void restartIfIdle()
    {
        if (!owner->isVisible() || !engine.isFinished())
            return;
        engine.start(type, duration);
        a.swap(b);
    }

    TypePreview* const owner;
    QTimer timer;
    QImage a;
    QImage b;
    std::chrono::milliseconds duration{2000};
    core::video::transition::Type type = core::video::transition::Type::Crossfade;
    core::video::transition::Engine engine;
};

TypePreview::TypePreview(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    initTransImages();
    setFixedSize(268_dpx, 158_dpy);
    setAttribute(Qt::WA_OpaquePaintEvent);
    d->a = renderPicture(QStringLiteral(":images/dialogs/trans/preview1.svg"));
    d->b = renderPicture(QStringLiteral(":images/dialogs/trans/preview2.svg"));
    connect(&d->timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

TypePreview::~TypePreview() = default;

void TypePreview::setType(core::video::transition::Type type)
{
    if (type == d->type)
        return;
    d->type = type;
    d->restartIfIdle();
}

core::video::transition::Type TypePreview::type() const
{
    return d->type;
}

void TypePreview::setDuration(std::chrono::milliseconds const& duration)
{
    if (duration == d->duration)
        return;
    d->duration = duration;
    d->restartIfIdle();
}

std::chrono::milliseconds TypePreview::duration() const
{
    return d->duration;
}

void TypePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    d->engine.draw(&painter, rect(), d->b, d->a);
    painter.end();
    d->restartIfIdle();
}

void TypePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->restartIfIdle();
    d->timer.start();
}

void TypePreview::hideEvent(QHideEvent* event)
{
    d->timer.stop();
    QWidget::hideEvent(event);
}

} // namespace ui::dialogs::trans

#include "moc_type_preview.cpp"
