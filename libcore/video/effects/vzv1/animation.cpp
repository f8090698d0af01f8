/*
 * Parses an animation script line by line into loops of timed frames, then walks them with a loop
 * index and a frame index. The constructor keeps only loops that hold frames and throws when there
 * are none, which is what lets the accessors index without checks. Nothing here locks, so stepping
 * and reading must not overlap between threads.
 */
#include "libcore/video/effects/vzv1/animation.h"

#include <QRegExp>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace core::video::effects::vzv1 {

struct Animation::Impl
{
    struct Frame
    {
        QString file;
        // Milliseconds, never negative, as millisecondsOf limits it.
        std::int32_t duration = 0;
    };

    // Anchors and position belong to the loop and hold for all its frames.
    struct ActionLoop
    {
        bool left = false;
        bool top = false;
        bool right = false;
        bool bottom = false;
        QPointF position;
        QVector<QSharedPointer<Frame>> frames;
    };

    ActionLoop const& currentLoop() const { return *loops.at(loopIndex); }
    Frame const& currentFrame() const { return *currentLoop().frames.at(frameIndex); }

    std::int32_t frameIndex = 0;
    std::int32_t loopIndex = 0;
    QVector<QSharedPointer<ActionLoop>> loops;
};

namespace {

// A value that is not a number counts as 0.
double numberOf(QString const& text)
{
    bool ok = false;
    double const value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Seconds to milliseconds, truncated toward zero. Values beyond the 32-bit range are held at its ends instead of
// being converted with undefined behaviour; a negative delay is taken as 0, as compared unsigned it would keep
// the animation on that frame for good.
std::int32_t millisecondsOf(QString const& text)
{
    // "0.0625" gives 62.5 and so 62 ms.
    double const milliseconds = std::trunc(numberOf(text) * 1000.0);
    if (milliseconds <= 0.0)
        return 0;
    if (milliseconds >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(milliseconds);
}

} // namespace

Animation::Animation(QString const& script) : d(std::make_unique<Impl>())
{
    // Both attributes must stand side by side in this order; otherwise the loop's position stays
    // (0, 0).
    QRegExp const positionPattern(QStringLiteral("PositionX=\"([^\"]+)\" PositionY=\"([^\"]+)\""));
    QRegExp const framePattern(QStringLiteral("<Frame FileName=\"([^\"]+)\" Delay=\"([^\"]+)\"/>"));

    auto current = QSharedPointer<Impl::ActionLoop>::create();
    for (QString const& rawLine : script.split(QLatin1Char('\n'))) {
        // Trimming drops indentation and a carriage return, either of which would defeat the
        // whole-line match of a frame.
        QString const line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("<MainLoop ")) || line.startsWith(QLatin1String("<ActionLoop "))) {
            current = QSharedPointer<Impl::ActionLoop>::create();
            current->left = line.contains(QLatin1String("LEFT"));
            current->top = line.contains(QLatin1String("TOP"));
            current->right = line.contains(QLatin1String("RIGHT"));
            current->bottom = line.contains(QLatin1String("BOTTOM"));
            if (positionPattern.indexIn(line) >= 0)
                current->position = QPointF(numberOf(positionPattern.cap(1)), numberOf(positionPattern.cap(2)));
        } else if (line.startsWith(QLatin1String("</MainLoop>")) || line.startsWith(QLatin1String("</ActionLoop>"))) {
            // A loop is stored only at its closing tag, so one that is empty or never closed is
            // left out.
            if (!current->frames.isEmpty())
                d->loops.append(current);
        } else if (framePattern.exactMatch(line)) {
            auto frame = QSharedPointer<Impl::Frame>::create();
            frame->file = framePattern.cap(1);
            frame->duration = millisecondsOf(framePattern.cap(2));
            current->frames.append(frame);
        }
    }
    if (d->loops.isEmpty())
        throw std::runtime_error("Failed to parse animation script");
}

Animation::~Animation() = default;

QString Animation::currentFrameFile() const
{
    return d->currentFrame().file;
}

std::uint32_t Animation::currentFrameDuration() const
{
    // Loses nothing, since a stored duration is at least 0.
    return static_cast<std::uint32_t>(d->currentFrame().duration);
}

QPointF Animation::currentFramePosition() const
{
    return d->currentLoop().position;
}

void Animation::currentFrameAnchors(bool* left, bool* top, bool* right, bool* bottom) const
{
    auto const& loop = d->currentLoop();
    *left = loop.left;
    *top = loop.top;
    *right = loop.right;
    *bottom = loop.bottom;
}

void Animation::gotoNextFrame()
{
    ++d->frameIndex;
    // Tested before loopIndex changes, so the length is that of the loop just played.
    if (d->frameIndex == d->currentLoop().frames.size()) {
        d->frameIndex = 0;
        // The first loop is followed by a random pick that may be itself again: with 3 loops, a
        // random 7 gives loop 1 and a 6 gives loop 0. Any other loop leads back to the first.
        if (d->loopIndex == 0)
            d->loopIndex = std::rand() % d->loops.size();
        else
            d->loopIndex = 0;
    }
}

} // namespace core::video::effects::vzv1
