/*
 * Draws two text labels over the live picture. Each text is rendered into an image on construction
 * and again by retranslateUI(), so draw() only places a finished image when the streams call for
 * it. The paused label follows a flag kept current by a signal, while the starting label looks
 * through the streams on every draw.
 */
#include "ui/video/stream_posters.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>

#include <memory>

namespace ui::video {

namespace {

// A half-transparent black box with a half-transparent white outline and the text knocked into it in white.
QImage renderPoster(QString const& text)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPointSize(18);
    font.setWeight(75);
    font.setItalic(false);
    // The box grows with the translated text: bounds of 100 by 24 and an allowance of 50 by 16
    // give an image of 150 by 40.
    QRect const bounds = QFontMetrics(font).boundingRect(text);
    QSize const allowance = ui::helpers::considerDpi(QSize(50, 16));
    QImage image(bounds.width() + allowance.width(), bounds.height() + allowance.height(),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the rounded box are never
    // painted.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.setOpacity(0.5);
    // One pixel less each way, as the outline is drawn one pixel beyond the rectangle's right and
    // bottom.
    painter.drawRoundedRect(QRect(0, 0, image.width() - 1, image.height() - 1), 5.0, 5.0, Qt::AbsoluteSize);
    // From here on the letters replace the black beneath them instead of blending with it. Set
    // only after the box is drawn; the opacity of 0.5 still applies.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

int centredLeft(QRect const& rect, QImage const& image)
{
    // QRect::right() is left + width - 1, hence the width - 1 as well. For a rectangle from 0 to
    // 639 and an image 150 wide: 319 - 74 = 245. An image wider than the rectangle sticks out on
    // both sides.
    return (rect.left() + rect.right()) / 2 - (image.width() - 1) / 2;
}

} // namespace

struct PauseStreamPoster::Impl
{
    QImage poster;
    // Stays true without a facade, so that poster is never drawn.
    bool streamingEnabled = true;
    // Context of the connection: it goes when the poster does, or with the facade.
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
};

PauseStreamPoster::PauseStreamPoster(core::facade::Facades* core) : d(std::make_unique<Impl>())
{
    if (core) {
        core::facade::Outputs* const outputs = &core->outputs();
        // The signal tells only of later changes, so the starting value has to be read here.
        d->streamingEnabled = outputs->isBroadcastEnabled();
        Impl* const impl = d.get();
        QObject::connect(
            outputs, &core::facade::Outputs::broadcastEnabledChanged, impl->guard.get(),
            [impl](bool enabled) { impl->streamingEnabled = enabled; }, Qt::DirectConnection);
    }
    retranslateUI();
}

PauseStreamPoster::~PauseStreamPoster() = default;

void PauseStreamPoster::draw(QPainter* painter, QRect const& rect) const
{
    if (d->streamingEnabled || d->poster.isNull())
        return;
    int const top = (rect.top() + rect.bottom()) / 2 - (d->poster.height() - 1) / 2;
    painter->drawImage(QPoint(centredLeft(rect, d->poster), top), d->poster);
}

void PauseStreamPoster::retranslateUI()
{
    // Text and DPI scale are both fixed into the image here; a change of either shows only after
    // another call.
    d->poster = renderPoster(QCoreApplication::translate("Mix", "PAUSED"));
}

struct BroadcastStreamPoster::Impl
{
    QImage poster;
    // Turns null by itself when the outputs are destroyed, and draw() then does nothing.
    QPointer<core::facade::Outputs> outputs;
};

BroadcastStreamPoster::BroadcastStreamPoster(core::facade::Facades* core) : d(std::make_unique<Impl>())
{
    if (core)
        d->outputs = &core->outputs();
    retranslateUI();
}

BroadcastStreamPoster::~BroadcastStreamPoster() = default;

void BroadcastStreamPoster::draw(QPainter* painter, QRect const& rect) const
{
    if (!d->outputs || d->poster.isNull())
        return;
    bool opening = false;
    // One opening stream is enough, even if others are already live.
    for (core::facade::BroadcastStreamInfo const& stream : d->outputs->broadcastStreams()) {
        if (stream.state == core::facade::BroadcastState::Opening) {
            opening = true;
            break;
        }
    }
    if (!opening)
        return;
    // 79 pixels whatever the scale: the poster sits just above the output buttons over the picture.
    int const top = rect.bottom() - (d->poster.height() - 1) / 2 - 79;
    // The poster's middle, not its lower edge, lies 79 above the bottom: with a bottom of 359 and
    // a height of 40, the top is 359 - 19 - 79 = 261.
    painter->drawImage(QPoint(centredLeft(rect, d->poster), top), d->poster);
}

void BroadcastStreamPoster::retranslateUI()
{
    d->poster = renderPoster(QCoreApplication::translate("Mix", "Starting"));
}

} // namespace ui::video
