#include "libcore/video/titles/animation_painter_abstract.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/drawn_form.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/loader.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <limits>

namespace core::video::lower_third {

namespace {

double clampedProgress(double value)
{
    // A reversed run's offset plus a progress measured against the full time can pass 1; the frame lists are
    // indexed by this value.
    return std::clamp(value, 0.0, 1.0);
}

// The smallest rectangle outside which the premultiplied image is fully transparent.
QRect paintedBounds(QImage const& image)
{
    int const width = image.width();
    int const height = image.height();
    auto const row = [&](int y) { return reinterpret_cast<QRgb const*>(image.constScanLine(y)); };
    auto const rowIsEmpty = [&](int y) {
        QRgb const* pixels = row(y);
        for (int x = 0; x < width; ++x)
            if (pixels[x] != 0)
                return false;
        return true;
    };
    int top = 0;
    while (top < height && rowIsEmpty(top))
        ++top;
    if (top == height)
        return {};
    int bottom = height - 1;
    while (bottom > top && rowIsEmpty(bottom))
        --bottom;
    int left = width;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        QRgb const* pixels = row(y);
        for (int x = 0; x < left; ++x)
            if (pixels[x] != 0) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (pixels[x] != 0) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

AnimationPainterAbstract::AnimationPainterAbstract(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                                   std::shared_ptr<IAnimationClock> clock)
    : m_clock(clock ? std::move(clock) : steadyAnimationClock()), m_renderer(std::make_shared<QSvgRenderer>()),
      m_type(static_cast<int>(metaInfo.animationType)), m_id(metaInfo.id)
{
    initLowerThird(metaInfo, animationFiles);
}

AnimationPainterAbstract::~AnimationPainterAbstract() = default;

int AnimationPainterAbstract::getType() const
{
    return m_type;
}

int AnimationPainterAbstract::getLowerThirdId() const
{
    return m_id;
}

RectPosition const& AnimationPainterAbstract::getLowerThirdRectPosition() const
{
    // The video thread writes the drawn height while it draws and the interface thread replaces the title, so
    // the caller gets a copy taken under the lock (for writing: the drawing writes under the lock for reading).
    // It is the calling thread's own, valid until that thread asks a painter again.
    thread_local RectPosition copy;
    core::misc::WriteLocker locker(m_lock);
    copy = m_title.rectPosition;
    return copy;
}

void AnimationPainterAbstract::initLowerThird(MetaInfo const& metaInfo, AnimationFiles const& /*animationFiles*/)
{
    core::misc::WriteLocker locker(m_lock);
    if (m_titleScrolledBefore) {
        m_titlePosition = 0.5f;
        m_titleScrolledBefore = false;
    }
    if (m_subtitleScrolledBefore) {
        m_subtitlePosition = 0.5f;
        m_subtitleScrolledBefore = false;
    }
    m_title = metaInfo;
    // The colours of the title decide the SVG's placeholders, so the SVG follows a colour change.
    processSvgPlaceholders(m_title, m_title.generalSvgFile);
    m_restingImage = QImage();
    if (!m_renderer->load(m_title.generalSvgFile.data))
        VZ_LOG(P7::Error, vz::log::Channel::Titles) << "Can not load bytes of SVG file";
    // A title that is animating or hidden is not drawn at rest, which is where the drawn height is written; it
    // must not report the height its package stored until then.
    refreshDrawnHeight();
}

void AnimationPainterAbstract::refreshDrawnHeight()
{
    QSize const svgSize = m_renderer->defaultSize();
    if (m_frameSize.width() > 0 && m_frameSize.height() > 0 && svgSize.width() > 0 && svgSize.height() > 0) {
        double const aspect = static_cast<double>(svgSize.width()) / svgSize.height();
        m_title.rectPosition.height = m_frameSize.width() * m_title.rectPosition.width / aspect / m_frameSize.height();
    }
}

void AnimationPainterAbstract::updateLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
{
    if (metaInfo.id != m_id)
        return;
    initLowerThird(metaInfo, animationFiles);
    updateAnimationLowerThird(metaInfo, animationFiles);
    // The frame lists may have taken the title copy anew.
    core::misc::WriteLocker locker(m_lock);
    refreshDrawnHeight();
}

void AnimationPainterAbstract::playAnimation()
{
    startRun(true);
}

void AnimationPainterAbstract::playBackAnimation()
{
    startRun(false);
}

void AnimationPainterAbstract::startRun(bool entrance)
{
    core::misc::WriteLocker locker(m_lock);
    if (entrance)
        m_hidden = false;
    if (entrance ? m_entranceRunning : m_exitRunning)
        return;

    // Where a run that is still going has got to, in its own direction (its start until it has drawn a frame).
    double position = 0.0;
    if ((m_entranceRunning || m_exitRunning) && m_elapsedMs <= m_runLengthMs)
        position = clampedProgress(m_progress + m_progressOffset);

    // A title that has already left has nothing to show on its way out: that exit ends at its first frame.
    bool const alreadyGone = !entrance && m_hidden && !m_entranceRunning && !m_exitRunning;
    m_entranceRunning = entrance;
    m_exitRunning = !entrance;
    int const total = getAnimationTimeMs();
    if (alreadyGone) {
        m_progressOffset = 0.0;
        m_runLengthMs = 0;
    } else if (total > 0 && position > 0.0 && position < 1.0) {
        m_progressOffset = 1.0 - position;
        m_runLengthMs = std::max(1, qRound(position * total));
    } else {
        m_progressOffset = 0.0;
        m_runLengthMs = std::max(0, total);
    }
    m_progress = 0.0;
    m_elapsedMs = 0;
    m_restartClock = true;
}

int AnimationPainterAbstract::advanceRun()
{
    qint64 const now = m_clock->nowMs();
    if (m_restartClock) {
        m_runStartMs = now;
        m_restartClock = false;
    }
    qint64 const elapsed = std::max<qint64>(0, now - m_runStartMs);
    m_elapsedMs = static_cast<int>(std::min<qint64>(elapsed, std::numeric_limits<int>::max()));
    return m_elapsedMs;
}

void AnimationPainterAbstract::endRun()
{
    m_progress = 0.0;
    m_progressOffset = 0.0;
    m_runLengthMs = 0;
    m_elapsedMs = 0;
    m_restartClock = false;
    m_entranceRunning = false;
    m_exitRunning = false;
}

void AnimationPainterAbstract::drawLowerThird(QImage* image)
{
    enum class Shown
    {
        Rest,
        Entrance,
        Exit,
        Nothing
    };
    Shown shown = Shown::Rest;
    double position = 0.0;
    bool exitEnded = false;
    {
        core::misc::ReadLocker locker(m_lock);
        if (image && image->size() != m_frameSize) {
            m_frameSize = image->size();
            refreshDrawnHeight();
        }
        if (m_entranceRunning || m_exitRunning) {
            int const total = getAnimationTimeMs();
            int const elapsed = advanceRun();
            // A title without animation time has nothing to play: its runs end at their first frame, so that
            // an exit still reports its end to whoever waits for it.
            if (total <= 0 || m_runLengthMs <= 0 || elapsed > m_runLengthMs) {
                bool const wasExit = m_exitRunning;
                endRun();
                if (wasExit) {
                    m_hidden = true;
                    exitEnded = true;
                    shown = Shown::Nothing;
                }
            } else {
                m_progress = static_cast<double>(elapsed) / total;
                position = clampedProgress(m_progress + m_progressOffset);
                shown = m_entranceRunning ? Shown::Entrance : Shown::Exit;
            }
        }
    }

    if (exitEnded)
        emit finishedBackAnimation(m_id);
    switch (shown) {
    case Shown::Rest:
        drawLowerThirdWithoutAnimation(image);
        break;
    case Shown::Entrance:
        drawAnimation(image, position);
        break;
    case Shown::Exit:
        drawBackAnimation(image, position);
        break;
    case Shown::Nothing:
        break;
    }
}

void AnimationPainterAbstract::drawLowerThirdWithoutAnimation(QImage* image)
{
    if (!image || image->isNull())
        return;
    core::misc::ReadLocker locker(m_lock);
    if (m_hidden)
        return;
    if (image->size() != m_restingSize) {
        m_restingImage = QImage();
        m_restingSize = image->size();
    }
    if (m_redrawAtRest)
        m_restingImage = QImage();
    if (m_restingImage.isNull()) {
        m_restingImage = QImage(image->size(), QImage::Format_ARGB32_Premultiplied);
        m_restingImage.fill(Qt::transparent);
        AnimationNonePainter::drawLowerThirdOnImage(&m_restingImage, m_title, m_renderer, 0.0, Qt::ZAxis, m_rtlEnabled,
                                                    m_title.rectPosition, true, true, m_titlePosition, m_titleScrolling,
                                                    m_titleScrolledBefore, m_subtitlePosition, m_subtitleScrolling,
                                                    m_subtitleScrolledBefore);
        m_redrawAtRest = m_titleScrolling || m_subtitleScrolling;
        // A title kept for the frames to come is settled in its drawn form once: one whose design covers the frame
        // with opaque pixels is then copied onto the frame rather than blended. A scrolling title is drawn again
        // for every frame, and its pixels are not looked at.
        if (!m_redrawAtRest)
            m_restingImage = helpers::drawnForm(m_restingImage);
        m_restingBounds = m_restingImage.hasAlphaChannel() ? paintedBounds(m_restingImage) : m_restingImage.rect();
    }
    if (m_restingBounds.isEmpty())
        return;
    // Outside the bounds the image is fully transparent, so composing only them gives the same pixels. On a large
    // frame the rows are shared out over the software back-end's band threads, as the layers below were.
    QPainter painter(image);
    auto const compose = [this](QPainter* band, bool) {
        band->drawImage(m_restingBounds.topLeft(), m_restingImage, m_restingBounds);
    };
    helpers::BandedFrame banded(&painter, &helpers::BandPool::shared());
    if (!banded.paint(QRectF(m_restingBounds), compose))
        compose(&painter, true);
}

void AnimationPainterAbstract::playLowerThird()
{
    // The video thread reads the flag under the lock on every frame.
    core::misc::WriteLocker locker(m_lock);
    m_hidden = false;
}

void AnimationPainterAbstract::setIsRtlEnabled(bool enabled)
{
    core::misc::WriteLocker locker(m_lock);
    if (m_rtlEnabled == enabled)
        return;
    m_rtlEnabled = enabled;
    // Otherwise the title at rest would keep its old direction until its content or the frame size changed.
    m_restingImage = QImage();
}

void AnimationPainterAbstract::deletePainter()
{
    bool exiting = false;
    {
        core::misc::WriteLocker locker(m_lock);
        exiting = m_exitRunning;
        m_exitRunning = false;
    }
    // Whoever waits for the exit would otherwise wait for a painter that no longer draws.
    if (exiting)
        emit finishedBackAnimation(m_id);
    deleteLater();
}

void AnimationPainterAbstract::processSvgPlaceholders(MetaInfo const& metaInfo, SvgFile& svg)
{
    if (!svg.hasPlaceholders())
        return;
    Loader::processSvgPlaceholders(svg.hasTitleBackgroundColor, svg.hasTitleBackgroundOpacity,
                                   svg.hasSubtitleBackgroundColor, svg.hasSubtitleBackgroundOpacity, metaInfo, svg);
}

} // namespace core::video::lower_third

#include "moc_animation_painter_abstract.cpp"
