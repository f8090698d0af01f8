#include "ui/dialogs/trans/type_preview.h"

#include "core/facade/preview.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <QVector>

#include <cstdlib>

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

    // A run has ended once its length has passed; before the first one nothing runs.
    bool runFinished() const { return !clock.isValid() || clock.elapsed() >= runDuration.count(); }

    // 0 to 1 with the time the run has taken; 1 once it has ended.
    double progress() const
    {
        if (runFinished() || runDuration.count() <= 0)
            return 1.0;
        return double(clock.elapsed()) / double(runDuration.count());
    }

    // A new run starts only when the last one has ended, and only on screen; it always moves from A to B, so the
    // pictures change places for the next one and the preview plays back and forth. Random plays one of the drawn
    // types in each run, as a cut with Random does.
    void restartIfIdle()
    {
        if (!owner->isVisible() || !runFinished())
            return;
        runType = type;
        if (runType == core::video::transition::Type::Random) {
            QVector<core::video::transition::Type> candidates = core::video::transition::typeList();
            candidates.removeOne(core::video::transition::Type::Cut);
            candidates.removeOne(core::video::transition::Type::Random);
            runType = candidates.at(std::rand() % candidates.size());
        }
        runDuration = duration;
        clock.start();
        a.swap(b);
    }

    TypePreview* const owner;
    QTimer timer;
    QImage a;
    QImage b;
    std::chrono::milliseconds duration{2000};
    core::video::transition::Type type = core::video::transition::Type::Crossfade;
    // The run under way or the last one: its type (Random resolved), its length and its clock.
    core::video::transition::Type runType = core::video::transition::Type::Crossfade;
    std::chrono::milliseconds runDuration{0};
    QElapsedTimer clock;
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
    painter.drawImage(0, 0,
                      core::facade::Preview::transitionFrame(d->runType, d->progress(), d->b, d->a, size(), Qt::white));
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
