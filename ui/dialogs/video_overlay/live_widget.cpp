/*
 * Shows a camera, a preset scene or the live scene as a picture fitted into the widget, optionally
 * cut to a circle. Settings signals choose the source and the background removal on an
 * OverlayPicture; rendered live frames only request a repaint. Each paint then asks that picture
 * for an image of the widget's size, masks it if wanted and draws it. Without facades or a picture
 * the widget paints a transparent image.
 */
#include "ui/dialogs/video_overlay/live_widget.h"

#include "core/facade/facades.h"
#include "core/facade/overlay_picture.h"
#include "core/facade/scenes.h"
#include "ui/dialogs/video_overlay/render_settings.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace ui::dialogs::video_overlay {

class LiveWidget::Impl : public QObject
{
public:
    // The member order matters: scenes is declared before picture, so it is already set when
    // picture is made from it.
    Impl(LiveWidget* owner, core::facade::Facades* facades, RenderSettings* settings)
        : owner(owner), settings(settings), scenes(facades ? &facades->scenes() : nullptr),
          picture(scenes ? scenes->overlayPicture() : nullptr)
    {}

    void updateVideoSource()
    {
        if (!picture || !settings)
            return;
        switch (settings->videoSourceType()) {
        case VideoSourceType::CameraSource:
            picture->showCamera(settings->cameraName());
            break;
        case VideoSourceType::PresetSource:
            picture->showScene(settings->selectedPresetID());
            break;
        case VideoSourceType::LiveSource:
            // Needs no check of scenes, because a picture exists only if scenes does.
            picture->showScene(scenes->liveID());
            break;
        }
        owner->update();
    }

    void onLiveVideoBoxChanged()
    {
        // A new live scene concerns only the live source; a camera or a chosen preset stays as it
        // is.
        if (settings && settings->videoSourceType() == VideoSourceType::LiveSource)
            updateVideoSource();
    }

    void updateRemoveBackground()
    {
        if (picture && settings)
            picture->setBackgroundRemoved(settings->isReplaceBGEnabled());
        owner->update();
    }

    // A circle of diameter 2k centred in the widget, k from the picture's shorter side.
    void rebuildMask(QSize const& size, QRect const& rect)
    {
        maskRect = rect;
        mask = QPixmap(size);
        mask.fill(QColor(255, 255, 255, 0));
        int const cx = (size.width() - 1) / 2;
        int const cy = (size.height() - 1) / 2;
        // Example: a 200 by 100 widget with a 160 by 90 picture gives cx 99, cy 49 and k 44. The
        // circle's rectangle runs from (55, 5) to (142, 92), both corners included, so it is 88
        // wide, which is 2k.
        int const k = (std::min(rect.width(), rect.height()) - 1) / 2;
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(QPoint(cx - k, cy - k), QPoint(cx + k - 1, cy + k - 1)));
        ++maskBuilds;
    }

    void paint()
    {
        QSize const size = owner->size();
        if (size.isEmpty())
            return;
        QSize const frame = picture ? picture->frameSize() : QSize();
        // The largest size with the frame's proportions that fits: a 1920 by 1080 frame in a 400
        // by 400 widget becomes 400 by 225, placed 87 from the top. With no frame size known the
        // whole widget counts as the picture.
        QSize const fitted = frame.isEmpty() ? size : frame.scaled(size, Qt::KeepAspectRatio);
        QRect const rect((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2, fitted.width(),
                         fitted.height());
        pictureRect = rect;

        std::shared_ptr<core::media::ImageSample> const sample = picture ? picture->render(size, rect) : nullptr;
        QImage own;
        // With nothing rendered, a transparent image stands in, so the masking and drawing below
        // need no case of their own.
        if (!sample) {
            own = QImage(size, QImage::Format_ARGB32_Premultiplied);
            own.fill(QColor(255, 255, 255, 0));
        }
        QImage& image = sample ? sample->image() : own;
        if (roundMask) {
            // The mask is kept between paints, since frames come far more often than size changes.
            // It depends on both the widget's size and the picture's rectangle, so a change in
            // either rebuilds it.
            if (rect != maskRect || mask.size() != size)
                rebuildMask(size, rect);
            QPainter masking(&image);
            masking.setRenderHint(QPainter::Antialiasing);
            // Keeps the image only where the mask is opaque: its alpha is multiplied by the
            // mask's, which clears everything outside the circle and softens the edge.
            masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            masking.drawPixmap(0, 0, mask);
        }
        QPainter painter(owner);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(0, 0, image);
    }

    LiveWidget* const owner;
    RenderSettings* const settings;
    core::facade::Scenes* const scenes;
    std::unique_ptr<core::facade::OverlayPicture> const picture;
    // Starts with a width and height of -1, which no computed rectangle has, so the first masked
    // paint builds the mask.
    QRect maskRect{0, 0, -1, -1};
    QPixmap mask;
    QRect pictureRect;
    bool roundMask = false;
    bool highlighting = false;
    int maskBuilds = 0;
};

LiveWidget::LiveWidget(core::facade::Facades* facades, RenderSettings* settings, QWidget*)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, facades, settings))
{
    if (settings) {
        // The Impl is the receiver, so these connections end when it is destroyed.
        connect(settings, &RenderSettings::videoSourceChanged, d.get(), &Impl::updateVideoSource);
        connect(settings, &RenderSettings::replaceBGEnabledChanged, d.get(), &Impl::updateRemoveBackground,
                Qt::QueuedConnection);
    }
    if (d->scenes) {
        connect(d->scenes, &core::facade::Scenes::liveChanged, d.get(), &Impl::onLiveVideoBoxChanged);
        // Every composed frame asks for a repaint; the facade delivers it on this thread, and Qt merges repaints.
        connect(d->scenes, &core::facade::Scenes::liveFrameRendered, this, qOverload<>(&QWidget::update));
    }
    // Selects the first source, since the signals above only report later changes.
    d->updateVideoSource();
}

LiveWidget::~LiveWidget() = default;

void LiveWidget::setUseRoundMask(bool use)
{
    if (use == d->roundMask)
        return;
    d->roundMask = use;
    update();
}

bool LiveWidget::useRoundMask() const
{
    return d->roundMask;
}

void LiveWidget::setHighlightingEnabled(bool enabled)
{
    d->highlighting = enabled;
}

// The rectangle of the last paint that had a size to work with; a null rectangle before the first
// one, and out of date between a resize and the next paint.
QRect LiveWidget::pictureRect() const
{
    return d->pictureRect;
}

int LiveWidget::maskBuilds() const
{
    return d->maskBuilds;
}

void LiveWidget::paintEvent(QPaintEvent*)
{
    d->paint();
}

} // namespace ui::dialogs::video_overlay

#include "moc_live_widget.cpp"
