/*
 * Paints a time text with a skin and keeps its place, size, colour and hidden flag in the settings
 * store. Skins are built on the global thread pool: rebuildSkin starts a task, the task leaves its
 * result in a SkinJob, and the future watcher calls onSkinCreated to swap it in. draw runs on the
 * video thread, copies what it needs under m_mutex and paints after releasing it. updateRect,
 * which both threads run, measures the text outside the mutex and discards its result if
 * m_layoutVersion moved meanwhile. Positions and sizes are fractions of the frame, and the
 * position is the dial's centre.
 */
#include "libcore/video/time/dial.h"

#include "libcore/metrics/action.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"

#include <QFileInfo>
#include <QFutureInterface>
#include <QPainter>
#include <QPainterPath>
#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>

namespace core::video::time {

namespace {

// The dial's height is 0.2 * scale of the frame, so these limits keep it between 0.06 and 0.4 of
// the frame's height.
constexpr float minScale = 0.3f;
constexpr float maxScale = 2.0f;
// How far outside the rectangle a press still counts, in frame fractions: on a 1920x1080 frame
// about 29 pixels sideways and 16 up or down.
constexpr float grabMargin = 0.015f;

QString const hiddenKey = QStringLiteral("hidden");
QString const scaleKey = QStringLiteral("scale");
QString const positionKey = QStringLiteral("position");
QString const skinKey = QStringLiteral("skin");
QString const timeKey = QStringLiteral("time");
QString const colorKey = QStringLiteral("color");
QString const opacityKey = QStringLiteral("opacity");

// Maps a stored skin path to the path and colour that replace it. A stored
// ":plugins/clocks/clock_3.svg", for example, becomes clock1.svg in #46D133, whatever colour was
// stored with it.
struct OldSkin
{
    char const* stored;
    char const* skin;
    char const* color;
};

// Skins of earlier versions, folded onto the built-in skins in the colours they used to have.
constexpr OldSkin oldSkins[] = {
    {":plugins/clocks/clock_2.svg", ":plugins/clocks/clock1.svg", "#1C1C16"},
    {":plugins/clocks/clock_3.svg", ":plugins/clocks/clock1.svg", "#46D133"},
    {":plugins/clocks/clock_4.svg", ":plugins/clocks/clock2.svg", "#F7D823"},
    {":plugins/clocks/clock_5.svg", ":plugins/clocks/clock2.svg", "#DB52BE"},
    {":plugins/clocks/clock_6.svg", ":plugins/clocks/clock2.svg", "#DD4B40"},
    {":plugins/clocks/clock_7.svg", ":plugins/clocks/clock2.svg", "#9BD647"},
    {":plugins/clocks/clock_8.svg", ":plugins/clocks/clock2.svg", "#387DE0"},
    {":plugins/clocks/clock_9.svg", ":plugins/clocks/clock2.svg", "#FFFFFF"},
    {":plugins/clocks/clock_10.svg", ":plugins/clocks/clock2.svg", "#000000"},
};

float clampScale(float scale)
{
    return std::clamp(scale, minScale, maxScale);
}

QPointF clampPosition(QPointF const& position)
{
    // A NaN or infinite coordinate goes to the middle of the frame; std::clamp alone would let NaN
    // through.
    auto clampOne = [](qreal v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.5; };
    return {clampOne(position.x()), clampOne(position.y())};
}

// Runs on a pool thread, where an escaping exception would have nobody to catch it. A failure
// becomes a null skin, which updateRect gives an empty rectangle and draw skips.
QSharedPointer<ISkin const> buildSkin(QString const& path, QColor const& color)
{
    try {
        return createSkin(path, color);
    } catch (std::exception const&) {
        return {};
    }
}

} // namespace

// The meeting point of one skin build, shared by the dial and the task so that either may go
// first. Each rebuild makes a new one, so a slow earlier task writes into a job that the dial no
// longer reads.
struct Dial::SkinJob
{
    std::mutex mutex;
    QSharedPointer<ISkin const> skin;
};

namespace {

// Publishes a task's members to its pool thread: taken after construction and first thing in run(), so the
// hand-over does not rely on the pool's internal locking alone. Held only while copying.
std::mutex handOverMutex;

// One skin creation on the pool. The result goes back through the job's mutex, and the future tells the watcher
// it is done.
class SkinTask : public QRunnable
{
public:
    SkinTask(std::shared_ptr<Dial::SkinJob> job, QString path, QColor colour)
        : m_job(std::move(job)), m_path(std::move(path)), m_colour(colour)
    {
        // Marked as started here, so the future given to the watcher is already running before the
        // pool picks up the task.
        m_promise.reportStarted();
    }

    QFuture<void> future() { return m_promise.future(); }

    void run() override
    {
        std::shared_ptr<Dial::SkinJob> job;
        QString path;
        QColor colour;
        {
            std::lock_guard lock(handOverMutex);
            job = m_job;
            path = m_path;
            colour = m_colour;
        }
        // Built with no lock held, since creating a skin may take long and would block the
        // hand-over of other tasks.
        QSharedPointer<ISkin const> skin = buildSkin(path, colour);
        {
            std::lock_guard lock(job->mutex);
            job->skin = std::move(skin);
        }
        // Reported only after the skin is in the job, because onSkinCreated reads the job as soon
        // as the watcher hears of it.
        m_promise.reportFinished();
    }

private:
    std::shared_ptr<Dial::SkinJob> m_job;
    QString m_path;
    QColor m_colour;
    QFutureInterface<void> m_promise;
};

} // namespace

QString Dial::defaultSkin(DialMode mode)
{
    return mode == DialMode::Clock ? QStringLiteral(":plugins/clocks/clock1.svg")
                                   : QStringLiteral(":plugins/clocks/clock2.svg");
}

QColor Dial::defaultColor(DialMode mode)
{
    switch (mode) {
    case DialMode::Stopwatch:
        return QColor(QStringLiteral("#808080"));
    case DialMode::Timer:
        return QColor(QStringLiteral("#ef5350"));
    case DialMode::Clock:
    default:
        return QColor(QStringLiteral("#707070"));
    }
}

Dial::Dial(DialMode mode)
    : m_mode(mode), m_skinPath(defaultSkin(mode)), m_cursorShape(misc::CursorShape::Arrow), m_color(defaultColor(mode))
{
    // The initialisers already hold the mode's skin and colour, so this finds both unchanged and
    // fills in the remaining defaults without reading the store.
    loadValues(false);
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &Dial::onSkinCreated);
}

// A running skin creation is not waited for: it holds only copies of the path and colour.
Dial::~Dial() = default;

void Dial::loadFromSettings()
{
    loadValues(true);
}

// Brings the dial to the stored values, or to the defaults when fromStore is false. Each value is
// compared with the current one before it is applied, so signals and skin rebuilds come only from
// real differences. The values are applied through the variants that do not store, so loading does
// not write back what it has just read.
void Dial::loadValues(bool fromStore)
{
    QColor const defaultColour = defaultColor(m_mode);
    auto read = [&](QString const& key, QVariant const& fallback) {
        return fromStore ? getValue(key, fallback) : fallback;
    };
    bool const hidden = read(hiddenKey, true).toBool();
    bool scaleOk = false;
    float scale = read(scaleKey, 0.6f).toFloat(&scaleOk);
    QVariant const positionValue = read(positionKey, QPointF(0.5, 0.5));
    QPointF const position = positionValue.canConvert<QPointF>() ? positionValue.toPointF() : QPointF(0.5, 0.5);
    QString skin = read(skinKey, defaultSkin(m_mode)).toString();
    QString const timeText = read(timeKey, QStringLiteral("00:00:00")).toString();
    QVariant const colorValue = read(colorKey, defaultColour);
    QColor color = colorValue.canConvert<QColor>() ? colorValue.value<QColor>() : QColor();

    // Goes before the opacity step, because the replacement colour is opaque and would wipe out an
    // alpha set earlier.
    for (auto const& old : oldSkins) {
        if (skin == QLatin1String(old.stored)) {
            skin = QString::fromLatin1(old.skin);
            color = QColor(QString::fromLatin1(old.color));
            break;
        }
    }

    if (fromStore) {
        bool found = false;
        QVariant const opacityValue = getValue(opacityKey, 1.0f, &found);
        // A separately stored opacity is folded into the colour's alpha: 0.5 gives a
        // half-transparent colour, 3 is cut to 1, and an unreadable value counts as opaque. Once
        // the key is deleted, later loads skip this block.
        if (found) {
            bool ok = false;
            double opacity = opacityValue.toDouble(&ok);
            if (!ok || !std::isfinite(opacity))
                opacity = 1.0;
            color.setAlphaF(std::clamp(opacity, 0.0, 1.0));
            setValue(colorKey, color);
            deleteValue(opacityKey);
        }
    }

    applyTime(timeText);
    if (color != this->color()) {
        applyColor(color);
        if (fromStore)
            rebuildSkin();
    }
    // Written straight to the member: setSkin would store the path again.
    if (skin != m_skinPath) {
        m_skinPath = skin;
        emit skinChanged();
        rebuildSkin();
    }
    // A stored scale of 0 (or a broken value) would make the dial vanish; the full size is the sensible default.
    if (!scaleOk || !std::isfinite(scale) || scale <= 0.0f)
        scale = 1.0f;
    setScaleValue(scale, false);
    setPositionValue(position, false);
    if (hidden && !m_hidden) {
        m_hidden = true;
        // The local variable named hidden covers the signal, hence the explicit this.
        emit this->hidden();
        rebuildSkin();
    } else if (!hidden && m_hidden) {
        m_hidden = false;
        emit shown();
        rebuildSkin();
    }
    updateRect();
}

bool Dial::saveToSettings(bool full)
{
    if (!full)
        return true;
    TransactionGuard guard;
    bool const own = guard.isOpen();
    // The first failed write ends the chain and returns before the commit.
    if (!setValue(hiddenKey, m_hidden.load()) || !setValue(scaleKey, m_scale) || !setValue(positionKey, m_position) ||
        !setValue(skinKey, m_skinPath) || !setValue(colorKey, color()) || !setValue(timeKey, time()))
        return false;
    // Inside an outer transaction its owner commits.
    return own ? guard.commit() : true;
}

void Dial::show()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    setValue(hiddenKey, false);
    emit shown();
    // Hiding dropped the skin, so showing has to build one again.
    rebuildSkin();
}

void Dial::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    setValue(hiddenKey, true);
    emit hidden();
    // With the hidden flag set this builds nothing; it releases the skin and ends the metrics
    // action.
    rebuildSkin();
}

void Dial::setScale(float scale)
{
    setScaleValue(scale, true);
}

void Dial::setScaleValue(float scale, bool store)
{
    // Must precede the clamp: std::clamp returns NaN unchanged, and NaN never equals the current
    // scale, so it would be stored and signalled.
    if (!std::isfinite(scale))
        return;
    scale = clampScale(scale);
    // Compared after clamping, so asking for 5 when the scale is already 2 writes and signals
    // nothing.
    if (scale == m_scale)
        return;
    m_scale = scale;
    {
        // m_scale serves the owning thread without a lock; m_layoutScale is its copy for
        // updateRect, which the video thread also runs.
        std::lock_guard lock(m_mutex);
        m_layoutScale = scale;
        ++m_layoutVersion;
    }
    if (store)
        setValue(scaleKey, scale);
    updateRect();
    emit scaleChanged();
}

void Dial::setPosition(QPointF const& position)
{
    setPositionValue(position, true);
}

void Dial::setPositionValue(QPointF const& position, bool store)
{
    QPointF const clamped = clampPosition(position);
    if (clamped == m_position)
        return;
    m_position = clamped;
    {
        std::lock_guard lock(m_mutex);
        m_layoutPosition = clamped;
        ++m_layoutVersion;
    }
    if (store)
        setValue(positionKey, clamped);
    updateRect();
    emit positionChanged();
}

void Dial::setSkin(QString const& skin)
{
    if (skin == m_skinPath)
        return;
    m_skinPath = skin;
    setValue(skinKey, skin);
    emit skinChanged();
    rebuildSkin();
}

void Dial::setColor(QColor const& color)
{
    if (color == this->color())
        return;
    applyColor(color);
    setValue(colorKey, color);
    // The colour is given to the skin when it is created, so a new colour needs a new skin. The
    // old one stays in use until that is ready.
    rebuildSkin();
}

void Dial::applyColor(QColor const& color)
{
    {
        std::lock_guard lock(m_mutex);
        m_color = color;
    }
    emit colorChanged();
}

void Dial::setTime(QString const& time)
{
    // A tick that yields the same text costs no store write and no new layout.
    if (time == this->time())
        return;
    applyTime(time);
    setValue(timeKey, time);
}

void Dial::applyTime(QString const& time)
{
    {
        std::lock_guard lock(m_mutex);
        // Checked again here because loadValues calls this without going through setTime.
        if (m_time == time)
            return;
        m_time = time;
        // The text's proportions set the dial's width, so an updateRect already measuring the old
        // text must start over.
        ++m_layoutVersion;
    }
    updateRect();
    emit positionChanged();
}

void Dial::setRect(QRectF const& rect)
{
    m_position = rect.topLeft();
    std::lock_guard lock(m_mutex);
    m_layoutPosition = m_position;
}

bool Dial::isHidden() const
{
    return m_hidden;
}

float Dial::scale() const
{
    return m_scale;
}

QPointF Dial::position() const
{
    return m_position;
}

QString Dial::skin() const
{
    return m_skinPath;
}

QColor Dial::color() const
{
    std::lock_guard lock(m_mutex);
    return m_color;
}

QString Dial::time() const
{
    std::lock_guard lock(m_mutex);
    return m_time;
}

QRectF Dial::rect() const
{
    return QRectF(m_position, QPointF(0.0, 0.0));
}

// The measured rectangle around the centre, as last worked out by updateRect; it is empty while
// there is no skin or no frame has been drawn.
QRectF Dial::layoutRect() const
{
    std::lock_guard lock(m_mutex);
    return m_rect;
}

void Dial::updateRect()
{
    // Repeats until the inputs stay unchanged during a measurement. If the version was 7 when
    // copied and the other thread raised it to 8 meanwhile, the result belongs to old inputs and
    // is thrown away.
    for (;;) {
        QSharedPointer<ISkin const> skin;
        QString text;
        QSize frame;
        float scale;
        QPointF position;
        quint64 version;
        {
            std::lock_guard lock(m_mutex);
            skin = m_skin;
            text = m_time;
            frame = m_frameSize;
            scale = m_layoutScale;
            position = m_layoutPosition;
            version = m_layoutVersion;
        }
        // Measured outside the mutex: the skin takes a lock of its own.
        qreal h = 0.2 * scale;
        qreal w = 0.0;
        QSizeF const size = skin ? skin->size(text) : QSizeF();
        // A glyph run with no height (or a degenerate frame) has no finite width: such a skin draws nothing.
        if (skin && size.height() > 0.0 && size.width() > 0.0 && std::isfinite(size.width()) &&
            std::isfinite(size.height()) && frame.width() > 0 && frame.height() > 0) {
            // Width and height are fractions of different lengths, so the text's proportions are
            // corrected by the frame's. At scale 0.6 h is 0.12; a 400x100 text on a 1920x1080
            // frame gives w = 0.12 * 4 * 0.5625 = 0.27.
            w = h * (size.width() / size.height()) * (qreal(frame.height()) / frame.width());
            if (!std::isfinite(w))
                w = h = 0.0;
        } else {
            h = 0.0;
        }
        // The position is the centre: (0.5, 0.5) with the size 0.27 x 0.12 starts at (0.365,
        // 0.44).
        QRectF const rect(position.x() - w / 2, position.y() - h / 2, w, h);
        std::lock_guard lock(m_mutex);
        if (version == m_layoutVersion) {
            m_rect = rect;
            return;
        }
    }
}

void Dial::draw(QImage* image)
{
    if (m_hidden || !image || image->isNull())
        return;
    bool resized = false;
    {
        std::lock_guard lock(m_mutex);
        // The frame size is known only here, so the first frame, and each one of a new size,
        // triggers a layout before painting.
        if (image->size() != m_frameSize) {
            m_frameSize = image->size();
            ++m_layoutVersion;
            resized = true;
        }
    }
    if (resized)
        updateRect();

    QSharedPointer<ISkin const> skin;
    qreal opacity;
    QRect pixels;
    QString text;
    {
        std::lock_guard lock(m_mutex);
        // The shared pointer keeps this skin alive while it paints, even if the owning thread
        // swaps or drops it meanwhile.
        skin = m_skin;
        opacity = m_color.alphaF();
        pixels = misc::relativePositionToGlobal(m_rect, image->rect());
        text = m_time;
    }
    if (!skin || pixels.isEmpty())
        return;
    QPainter painter(image);
    painter.setOpacity(opacity);
    skin->draw(&painter, QRectF(pixels), text);
}

void Dial::drawForUser(QPainter* painter, QRectF const& target) const
{
    if (m_hidden || !(m_hovered || m_selected) || !painter)
        return;
    QRectF const rect = layoutRect();
    QRectF const mapped(rect.x() * target.width() + target.x(), rect.y() * target.height() + target.y(),
                        rect.width() * target.width(), rect.height() * target.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath ring;
    // With the odd-even rule the area inside both rectangles stays unfilled, which leaves a frame
    // two units thick drawn inwards.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(mapped);
    ring.addRect(mapped.adjusted(2, 2, -2, -2));
    painter->fillPath(ring, QBrush(QColor(QStringLiteral("#4094F7"))));
    painter->restore();
}

bool Dial::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (m_hidden)
        return false;
    QRectF const rect = layoutRect();
    if (!rect.adjusted(-grabMargin, -grabMargin, grabMargin, grabMargin).contains(point))
        return false;
    m_dragPortion = mouse::portionAtPoint(rect, point);
    // Keeps the grabbed spot under the pointer. With the centre at (0.5, 0.5) and a press at
    // (0.45, 0.52) the offset is (0.05, -0.02), so a move to (0.6, 0.52) puts the centre at (0.65,
    // 0.5).
    m_dragOffset = m_position - point;
    return true;
}

bool Dial::mouseMoveEvent(QPointF const& point)
{
    if (m_hidden)
        return false;
    QRectF const rect = layoutRect();
    // No drag is running, so this move only updates the cursor and the hover state. The event is
    // claimed only when the pointer is over the dial.
    if (m_dragPortion == mouse::Portion::Outside) {
        mouse::Portion const portion = mouse::portionAtPoint(rect, point);
        m_cursorShape = mouse::cursorShapeAtPortion(portion);
        m_hovered = portion != mouse::Portion::Outside;
        return m_hovered;
    }

    qreal const mx = point.x();
    qreal const my = point.y();
    qreal const right = rect.x() + rect.width();
    qreal const bottom = rect.y() + rect.height();
    // The width and height the dial would have at scale 1; dividing a dragged length by them gives
    // the new scale. For an empty rectangle they are 0, and the quotient then fails the range test
    // below.
    qreal const g = rect.width() / m_scale;
    qreal const k = rect.height() / m_scale;
    float l = 0.0f;
    QPointF centre;
    switch (m_dragPortion) {
    case mouse::Portion::Inside:
        setPosition(point + m_dragOffset);
        return true;
    case mouse::Portion::Left:
        // The right edge stays fixed. With a width of 0.27 at scale 0.6, g is 0.45; with the right
        // edge at 0.635, dragging the left one to 0.275 gives 0.36 / 0.45 = 0.8 and a centre at x
        // = 0.455.
        l = float((right - mx) / g);
        centre = {right - (right - mx) / 2, m_position.y()};
        break;
    case mouse::Portion::Right:
        l = float((mx - rect.x()) / g);
        centre = {rect.x() + (mx - rect.x()) / 2, m_position.y()};
        break;
    case mouse::Portion::Top:
        l = float((bottom - my) / k);
        centre = {m_position.x(), bottom - (bottom - my) / 2};
        break;
    case mouse::Portion::Bottom:
        l = float((my - rect.y()) / k);
        centre = {m_position.x(), rect.y() + (my - rect.y()) / 2};
        break;
    case mouse::Portion::TopLeft:
        // At a corner only the vertical movement sets the scale, and the width follows from it, so
        // the proportions hold. The opposite corner stays fixed: the centre lies half the new
        // width and height away from it.
        l = float((bottom - my) / k);
        centre = {right - g * l / 2, bottom - (bottom - my) / 2};
        break;
    case mouse::Portion::TopRight:
        l = float((bottom - my) / k);
        centre = {rect.x() + g * l / 2, bottom - (bottom - my) / 2};
        break;
    case mouse::Portion::BottomLeft:
        l = float((my - rect.y()) / k);
        centre = {right - g * l / 2, rect.y() + (my - rect.y()) / 2};
        break;
    case mouse::Portion::BottomRight:
        l = float((my - rect.y()) / k);
        centre = {rect.x() + g * l / 2, rect.y() + (my - rect.y()) / 2};
        break;
    default:
        return true;
    }
    // Outside the range the drag leaves the dial as it is (it does not stop at the limit); NaN fails both tests.
    if (l >= minScale && l <= maxScale) {
        // The scale change lays the dial out around the old centre; the position change that
        // follows puts the fixed edge or corner back in its place.
        setScaleValue(l, true);
        setPositionValue(centre, false);
    }
    return true;
}

void Dial::mouseLeftButtonReleaseEvent(QPointF const&)
{
    // Outside doubles as the mark for no drag, so moves go back to hovering.
    m_dragPortion = mouse::Portion::Outside;
}

void Dial::mouseLeaveEvent()
{
    if (!m_hidden && m_hovered)
        m_hovered = false;
}

misc::CursorShape Dial::cursorShape() const
{
    return m_cursorShape;
}

bool Dial::isFocused() const
{
    return !m_hidden && m_dragPortion != mouse::Portion::Outside;
}

void Dial::setSelect(bool select)
{
    // Selecting takes effect only during a drag on a shown dial; passing false clears the
    // selection at any time.
    m_selected = !m_hidden && m_dragPortion != mouse::Portion::Outside && select;
}

bool Dial::isSkinBuilding() const
{
    return m_building;
}

// Replaces the skin to match the current path, colour and hidden flag. A hidden dial gives up its
// skin at once; a shown one keeps the old skin until the new one arrives in onSkinCreated.
void Dial::rebuildSkin()
{
    if (m_hidden) {
        m_action.reset();
        {
            std::lock_guard lock(m_mutex);
            m_skin.reset();
            ++m_layoutVersion;
        }
        updateRect();
        return;
    }
    // Named after the skin file without its extension, such as "clock1", and held until the dial
    // is hidden or the skin is rebuilt.
    m_action = std::make_shared<metrics::Action>(QFileInfo(m_skinPath).completeBaseName(),
                                                 metrics::ActionTrackingType::Duration, QStringLiteral("video_time"));
    QString const path = m_skinPath;
    QColor const colour = color();
    m_building = true;
    auto job = std::make_shared<SkinJob>();
    m_job = job;
    auto* task = new SkinTask(job, path, colour);
    // The future has to be taken before the start: the pool deletes the task after run(), so the
    // pointer must not be used once it is handed over.
    m_watcher.setFuture(task->future());
    {
        // Publishes the task's members to the pool thread, which takes this mutex before reading them.
        std::lock_guard lock(handOverMutex);
    }
    QThreadPool::globalInstance()->start(task);
}

void Dial::onSkinCreated()
{
    QSharedPointer<ISkin const> skin;
    if (m_job) {
        std::lock_guard lock(m_job->mutex);
        skin = m_job->skin;
    }
    m_building = false;
    {
        std::lock_guard lock(m_mutex);
        // The swap leaves the old skin in the local variable, so this function lets go of it only
        // after the mutex is released. A failed build swaps in null, and the dial then draws
        // nothing.
        m_skin.swap(skin);
        ++m_layoutVersion;
    }
    // The new skin may measure the same text differently, so the rectangle is worked out again.
    updateRect();
}

} // namespace core::video::time

#include "moc_dial.cpp"
