/*
 * Keeps one text overlay, paints it into video frames and lets the user move and resize it on the
 * preview. Setters run on the UI thread: they change the state under the mutex, release it, and
 * then store the value and signal it. draw runs on the video thread, copies what it needs under
 * the same mutex and paints from the copies, stepping the ticker by the time since the last drawn
 * frame. Mouse handlers work in shares of the frame and pass from hover through press and drag to
 * release, which stores the rectangle. Loading fills the state from the store with fallbacks, and
 * a full save writes it back in one transaction.
 */
#include "libcore/video/text/text.h"

#include "libcore/metrics/action.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/interfaces/overlay_clock.h"
#include "libcore/video/mouse/portion.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QSharedPointer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

namespace core::video::text {

// Shares of the frame, not pixels: on an image of 1000 x 400 a new text covers 430 x 100.
QSizeF const Text::rectSizeRelative(0.43, 0.25);

namespace {

QColor const defaultBackground(255, 255, 255, 50);
float const defaultScrollingSpeed = 0.2f;
// Taken when the store holds no readable speed; a text that was never loaded starts with the
// default above instead. The two font scale factors below differ in the same way.
float const loadedScrollingSpeed = 0.3f;
int const defaultFontScaleFactor = 360;
int const loadedFontScaleFactor = 240;
// Ends at 0.99 across and 0.999 down, so it lies inside the frame, and its height of 0.099 is just
// above the smallest size a drag allows.
QRectF const bottomBand(0.01, 0.9, 0.98, 0.099);
// The smallest share of the frame a text keeps while resized, and how far an edge may be dragged in.
double const minimumSize = 0.098;
// 1 - 0.098: a left or top edge held at this limit still leaves the smallest share of the overlay
// inside the frame, where it can be grabbed again.
double const farthestEdge = 0.902;

// Below 0 takes the usual speed back, above 1 the fastest; NaN is no speed at all.
float clampedSpeed(float speed)
{
    if (std::isnan(speed) || speed < 0.0f)
        return defaultScrollingSpeed;
    return std::min(speed, 1.0f);
}

// lo when v < lo, else the smaller of hi and v.
double clampEdge(double v, double lo, double hi)
{
    // If hi were below lo, a large v would come back smaller than lo, so the callers first raise
    // hi to at least lo.
    return v < lo ? lo : std::min(hi, v);
}

bool isFiniteRect(QRectF const& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// The point size the user chose is meant for the preview: scaled to the frame's height against the preview's DPI.
// A factor that leaves no reference size, a DPI of 0 or a font without a point size keep the font's own size.
std::optional<int> frameFontSize(int pointSize, int imageHeight, float dpi, int scaleFactor)
{
    // Whole-number division: 360 gives 270, 240 gives 180, 2 gives 1, and 1 gives 0, which the
    // next test turns away before it could become a divisor.
    std::int64_t const q = (std::int64_t(scaleFactor) * 72) / 96;
    if (q <= 0 || pointSize <= 0 || !(dpi > 0.0f) || !std::isfinite(dpi))
        return std::nullopt;
    // 20 points on an image 1080 high with factor 360 give 21600 / 270 = 80 at 72 DPI and 21600 /
    // 360 = 60 at 96 DPI. The product is formed in 64 bits so that a large font on a tall image
    // does not overflow.
    float const size = float(std::int64_t(pointSize) * imageHeight) / (dpi * float(q) / 72.0f);
    // The bounds also keep the conversion to int below defined, and a size under 1 would truncate
    // to 0.
    if (!std::isfinite(size) || size < 1.0f || size > 100000.0f)
        return std::nullopt;
    return int(size);
}

// Registering the enums by their full names lets signals that carry them be delivered through
// queued connections.
int registerTypes()
{
    qRegisterMetaType<ScrollingType>("core::video::text::ScrollingType");
    qRegisterMetaType<Alignment>("core::video::text::Alignment");
    return 0;
}

} // namespace

// State shared by the UI and the video thread, in three groups: fields under the mutex, atomics,
// and fields that belong to one thread. A new field has to join one of these groups, and one that
// draw reads cannot be a plain UI field.
struct Text::Impl
{
    // Lets the first drawForUser call alone set previewDpi; until then draw scales fonts against
    // 72.
    std::once_flag dpiOnce;
    std::atomic<float> previewDpi{72.0f};
    // Guards what the video thread reads; a standard mutex, so that the race checker sees it.
    mutable std::mutex mutex;
    // Raised by a reset from the UI thread; draw starts the ticker again when it sees it.
    bool restartScroll = false;
    QString text;
    bool enabled = true;
    ScrollingType scrollingType = ScrollingType::None;
    float scrollingSpeed = defaultScrollingSpeed;
    QFont font;
    int fontScaleFactor = defaultFontScaleFactor;
    Alignment alignment = Alignment::Center;
    QColor textColor = Qt::black;
    QColor backgroundColor = defaultBackground;
    QRectF rect;
    // UI thread only.
    misc::CursorShape cursorShape = misc::CursorShape::Arrow;
    // Outside means that no drag is running; any other value tells mouseMoveEvent which edges to
    // move, or to move the whole rectangle.
    mouse::Portion pressedPortion = mouse::Portion::Outside;
    // Distance from the rectangle's top left corner to the pointer at the press, so that a moved
    // overlay keeps the grabbed point under the pointer.
    QPointF pressOffset;
    QSharedPointer<metrics::Action> usageAction;
    bool hovered = false;
    bool selected = false;
    // Read by the video thread without the mutex.
    std::atomic<bool> visible{true};
    // Video thread only: what times the ticker's steps between frames (the system's overlay clock unless one is
    // handed in).
    std::shared_ptr<IOverlayClock> clock;
    std::optional<qint64> lastFrameMs;
    float scrollPosition = 0.0f;
    TextLayoutCache layout;
    // A copy of the cache's own counter, published by draw so that other threads need not touch
    // the layout.
    std::atomic<int> layoutCount{0};

    // Releases the previous action before making the next, so at most one is held here; a disabled
    // text holds none.
    void startUsage(bool enabled)
    {
        usageAction.reset();
        if (enabled)
            usageAction = QSharedPointer<metrics::Action>::create(
                QStringLiteral("videoText"), metrics::ActionTrackingType::Duration, QStringLiteral("common"));
    }
};

Text::Text(QPointF const& topLeft, std::shared_ptr<IOverlayClock> clock) : d(std::make_unique<Impl>())
{
    // A static local runs the registration once per process, even if several texts are created at
    // the same time.
    static int const registered = registerTypes();
    Q_UNUSED(registered);
    d->rect = QRectF(topLeft, rectSizeRelative);
    // A null clock selects the system's one, so draw can use the pointer without a test.
    d->clock = clock ? std::move(clock) : systemOverlayClock();
    // A new text is on from the start, so its use counts from here.
    d->startUsage(true);
}

Text::~Text() = default;

void Text::setText(QString const& text)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->text == text)
            return;
        d->text = text;
    }
    // The mutex is free again here. A directly connected slot may call text(), and locking a
    // std::mutex twice on one thread would deadlock; the other setters keep the same order.
    setValue(QStringLiteral("text"), text);
    emit textChanged(text);
}

QString Text::text() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->text;
}

void Text::setEnabled(bool enabled)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->enabled == enabled)
            return;
        d->enabled = enabled;
        // The position belongs to the video thread, so a flag is left for draw instead of
        // resetting it from here.
        d->restartScroll = true;
    }
    d->startUsage(enabled);
    setValue(QStringLiteral("enabled"), enabled);
    emit enableChanged(enabled);
}

bool Text::isEnabled() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->enabled;
}

void Text::setScrollingType(ScrollingType type)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->scrollingType == type)
            return;
        // No restart is asked for: the ticker goes on in the new direction from the position it
        // has.
        d->scrollingType = type;
    }
    setValue(QStringLiteral("scrolling_type"), scrollingTypeToInt(type));
    emit scrollingTypeChanged(type);
}

ScrollingType Text::scrollingType() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->scrollingType;
}

void Text::setScrollingSpeed(float speed)
{
    // The bounded value is what gets stored and signalled, so listeners may receive something else
    // than was passed in: -1 becomes 0.2 and 3 becomes 1.
    float const stored = clampedSpeed(speed);
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->scrollingSpeed = stored;
    }
    setValue(QStringLiteral("scrolling_speed"), stored);
    emit scrollingSpeedChanged(stored);
}

float Text::scrollingSpeed() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->scrollingSpeed;
}

void Text::setFont(QFont const& font)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->font = font;
        // Changed under the same lock as the font, so that a frame cannot combine the new font
        // with the old factor.
        d->fontScaleFactor = defaultFontScaleFactor;
    }
    setValue(QStringLiteral("font"), font);
    setValue(QStringLiteral("font_scale_factor"), defaultFontScaleFactor);
    emit fontChanged(font);
}

QFont Text::font() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->font;
}

void Text::setFontScaleFactor(std::optional<int> factor)
{
    int const stored = factor.value_or(loadedFontScaleFactor);
    QFont font;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->fontScaleFactor = stored;
        font = d->font;
    }
    setValue(QStringLiteral("font_scale_factor"), stored);
    // The interface has no signal for the factor, so listeners learn of the new size through
    // fontChanged, with the font copied under the lock.
    emit fontChanged(font);
}

int Text::fontScaleFactor() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->fontScaleFactor;
}

void Text::setAlignment(Alignment alignment)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->alignment = alignment;
    }
    setValue(QStringLiteral("alignment"), static_cast<int>(alignment));
    emit alignmentChanged(alignment);
}

Alignment Text::alignment() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->alignment;
}

void Text::setTextColor(QColor const& color)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->textColor == color)
            return;
        d->textColor = color;
    }
    setValue(QStringLiteral("text_color"), color);
    emit textColorChanged(color);
}

QColor Text::textColor() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->textColor;
}

void Text::setBackgroundColor(QColor const& color)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->backgroundColor == color)
            return;
        d->backgroundColor = color;
    }
    setValue(QStringLiteral("background_color"), color);
    emit backgroundColorChanged(color);
}

QColor Text::backgroundColor() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->backgroundColor;
}

// Goes through the setters, so each value is stored and signalled. They lock the mutex themselves
// and must not be called while it is held; a frame drawn in between may show a mix of old and new
// formatting.
void Text::resetFormatting()
{
    setScrollingSpeed(defaultScrollingSpeed);
    setScrollingType(ScrollingType::None);
    setTextColor(QColor(Qt::black));
    setBackgroundColor(defaultBackground);
    setAlignment(Alignment::Center);
    setFont(QFont());
    setFontScaleFactor(defaultFontScaleFactor);
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->rect = bottomBand;
    }
    setValue(QStringLiteral("rect"), bottomBand);
}

// Changes the live rectangle without storing it, so a drag does not write to the store on every
// move. It can be const because the state sits behind the pointer.
void Text::setRect(QRectF const& rect) const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->rect = rect;
}

QRectF Text::rect() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->rect;
}

void Text::setVisible(bool visible)
{
    // exchange sets the value and returns the old one in a single step, so a call that changes
    // nothing neither saves nor signals.
    if (d->visible.exchange(visible) == visible)
        return;
    save(true);
    emit visibleChanged(visible);
}

bool Text::isVisible() const
{
    return d->visible;
}

int Text::layoutCount() const
{
    return d->layoutCount;
}

void Text::draw(QImage* image)
{
    if (!image || image->isNull() || !d->visible)
        return;
    // Held just long enough to copy the settings. Painting happens after the unlock, so setters on
    // the UI thread do not wait for a frame to be drawn.
    std::unique_lock<std::mutex> lock(d->mutex);
    bool const enabled = d->enabled;
    QRectF const area = misc::relativePositionToGlobal(d->rect, QRectF(0, 0, image->width(), image->height()));
    QColor const background = d->backgroundColor;
    QFont font = d->font;
    int const scaleFactor = d->fontScaleFactor;
    Alignment const alignment = d->alignment;
    QColor const color = d->textColor;
    ScrollingType const type = d->scrollingType;
    float const speedSetting = d->scrollingSpeed;
    QString const text = d->text;
    // The flag is taken and cleared under the mutex, so a restart requested during painting stays
    // set for the next frame.
    if (d->restartScroll) {
        d->restartScroll = false;
        d->scrollPosition = 0.0f;
    }
    lock.unlock();

    if (!enabled)
        return;
    // The step spans the time since the previous drawn frame; the first frame after creation does not move.
    qint64 const now = d->clock->nowMs();
    // A clock that steps back counts as no time passed; otherwise the speed would turn negative
    // and the ticker would run the wrong way.
    qint64 const elapsed = d->lastFrameMs ? std::max<qint64>(0, now - *d->lastFrameMs) : 0;
    d->lastFrameMs = now;

    QPainter painter(image);
    // Without a pen the background gets no outline. The pen is set to the text colour further
    // down, since text is drawn with the pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRect(area);
    // Only the local copy is resized; the font the user chose stays as it is, and later frames are
    // scaled from it afresh.
    if (auto const size = frameFontSize(font.pointSize(), image->height(), d->previewDpi.load(), scaleFactor))
        font.setPointSize(*size);
    painter.setFont(font);
    painter.setPen(color);
    // A stored speed is bounded to 0..1 on load, so only a long pause makes a large product; keep it an int.
    float const product = clampedSpeed(speedSetting) * float(elapsed) * 10.0f;
    // A speed of 0.2 and 40 ms since the last frame give 0.2 * 40 * 10 = 80. The limit is the
    // largest float below 2^31; a product of 2^31 or more would not fit an int, and converting it
    // is undefined.
    int const speed = product >= 2147483520.0f ? std::numeric_limits<int>::max() : int(product);
    drawText(&painter, area, text, type, alignment, d->scrollPosition, speed, &d->layout);
    d->layoutCount = d->layout.layoutCount();
    painter.end();
}

void Text::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    if (!painter)
        return;
    // The DPI of the preview's device is what draw needs to carry the chosen point size over to
    // the frame.
    std::call_once(d->dpiOnce, [&] {
        if (painter->device())
            d->previewDpi.exchange(float(painter->device()->logicalDpiY()));
    });
    // isEnabled() here and rect() below each take the mutex, so this method must not run with it
    // held.
    if (!d->visible || !isEnabled() || !(d->hovered || d->selected))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF const r = misc::relativePositionToGlobal(rect(), previewRect);
    QPainterPath path;
    path.addRect(r);
    // Under the path's default odd-even rule the area inside both rectangles stays empty, so the
    // fill leaves a frame two units wide around the overlay.
    path.addRect(QRectF(r.x() - 2, r.y() - 2, r.width() + 4, r.height() + 4));
    painter->fillPath(path, QColor(QStringLiteral("#4094F7")));
    painter->restore();
}

bool Text::isFocused() const
{
    return isEnabled() && d->hovered;
}

void Text::setSelect(bool selected)
{
    // Selecting works only while the pointer is over an enabled text; otherwise even a true clears
    // the selection.
    d->selected = isEnabled() && d->hovered && selected;
}

misc::CursorShape Text::cursorShape() const
{
    return isEnabled() ? d->cursorShape : misc::CursorShape::Arrow;
}

bool Text::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (!isEnabled() || !d->visible)
        return false;
    QRectF const current = rect();
    // Without a drag the move just updates cursor and hover. During a drag both stay as they were,
    // even if the pointer gets ahead of the edge.
    if (d->pressedPortion == mouse::Portion::Outside) {
        mouse::Portion const portion = mouse::portionAtPoint(current, point);
        d->cursorShape = mouse::cursorShapeAtPortion(portion);
        d->hovered = portion != mouse::Portion::Outside;
        return d->hovered;
    }

    // The edges are tested as bits, so a portion that carries two of them moves both in one go.
    int const grabbed = static_cast<int>(d->pressedPortion);
    double left = current.left();
    double top = current.top();
    double right = left + current.width();
    double bottom = top + current.height();
    double const px = point.x();
    double const py = point.y();
    if (grabbed & static_cast<int>(mouse::Portion::Right)) {
        // The right edge stays at least 0.098 right of the left one and of the frame's own left
        // border, and the width stays within 1. With left 0.2 a pointer at 0.25 gives 0.298; with
        // left -0.95 the upper limit of 0.05 is raised to the lower one, 0.098.
        double const lo = std::max(left + minimumSize, minimumSize);
        right = clampEdge(px, lo, std::max(lo, left + 1.0));
    }
    if (grabbed & static_cast<int>(mouse::Portion::Left))
        left = clampEdge(px, right - 1.0, std::max(right - 1.0, std::min(right - minimumSize, farthestEdge)));
    if (grabbed & static_cast<int>(mouse::Portion::Top))
        top = clampEdge(py, bottom - 1.0, std::max(bottom - 1.0, std::min(bottom - minimumSize, farthestEdge)));
    if (grabbed & static_cast<int>(mouse::Portion::Bottom)) {
        double const lo = std::max(top + minimumSize, minimumSize);
        bottom = clampEdge(py, lo, std::max(lo, top + 1.0));
    }
    double const width = right - left;
    double const height = bottom - top;
    QRectF moved(left, top, width, height);
    if (d->pressedPortion == mouse::Portion::Inside) {
        // The size is kept and the place limited so that 0.098 of the overlay remains in the
        // frame. With width 0.43 a wanted x of -0.5 becomes 0.098 - 0.43 = -0.332.
        double x = px - d->pressOffset.x();
        if (width + x < minimumSize)
            x = minimumSize - width;
        x = std::min(x, farthestEdge);
        double y = py - d->pressOffset.y();
        if (height + y < minimumSize)
            y = minimumSize - height;
        y = std::min(y, farthestEdge);
        moved = QRectF(x, y, width, height);
    }
    setRect(moved);
    return true;
}

bool Text::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (!isEnabled() || !d->visible)
        return false;
    QRectF const current = rect();
    d->pressedPortion = mouse::portionAtPoint(current, point);
    // With the corner at 0.2 and a press at 0.3 the offset is 0.1, so moving the pointer to 0.5
    // puts the corner at 0.4.
    d->pressOffset = point - current.topLeft();
    return d->pressedPortion != mouse::Portion::Outside;
}

void Text::mouseLeftButtonReleaseEvent(QPointF const&)
{
    // Ends the drag without asking whether the text is still enabled, so disabling it midway
    // cannot leave an edge grabbed.
    d->pressedPortion = mouse::Portion::Outside;
    setValue(QStringLiteral("rect"), rect());
}

void Text::mouseLeaveEvent()
{
    // A running drag is not ended here; that is left to the button's release.
    if (d->visible && d->hovered)
        d->hovered = false;
}

void Text::loadFromSettings()
{
    // Uses the setter because a change must also switch the usage action and restart the ticker.
    // The setter locks the mutex, so it has to run before the lock further down.
    setEnabled(getValue(QStringLiteral("enabled"), false).toBool());
    bool typeOk = false;
    int const type = getValue(QStringLiteral("scrolling_type"), 0).toInt(&typeOk);
    // A stored speed goes through the setter's bounds: a broken store must not make the ticker race or stall.
    bool speedOk = false;
    float const speed = getValue(QStringLiteral("scrolling_speed"), loadedScrollingSpeed).toFloat(&speedOk);
    QVariant const font = getValue(QStringLiteral("font"), QFont());
    // A factor below 2 leaves no reference size to scale the font against: such a store takes the default back.
    bool scaleOk = false;
    int const scale = getValue(QStringLiteral("font_scale_factor"), loadedFontScaleFactor).toInt(&scaleOk);
    bool alignmentOk = false;
    int const alignment = getValue(QStringLiteral("alignment"), 0).toInt(&alignmentOk);
    QVariant const textColor = getValue(QStringLiteral("text_color"), QColor(Qt::black));
    QVariant const background = getValue(QStringLiteral("background_color"), defaultBackground);
    QVariant const storedRect = getValue(QStringLiteral("rect"), bottomBand);
    QString const text = getValue(QStringLiteral("text")).toString();
    d->visible = getValue(QStringLiteral("visible"), d->visible.load()).toBool();

    QRectF rect = storedRect.canConvert<QRectF>() ? storedRect.toRectF() : bottomBand;
    // NaN passes both comparisons with 0, so the check for finite values is needed beside them.
    if (!isFiniteRect(rect) || rect.width() <= 0.0 || rect.height() <= 0.0)
        rect = bottomBand;

    // The store was read beforehand, so the lock covers assignments alone and a frame sees these
    // values change together. They are set directly, without signals or writing back.
    std::unique_lock<std::mutex> lock(d->mutex);
    d->scrollingType = intToScrollingType(typeOk ? type : 0);
    d->scrollingSpeed = speedOk ? clampedSpeed(speed) : loadedScrollingSpeed;
    d->font = font.value<QFont>();
    d->fontScaleFactor = scaleOk && scale >= 2 ? scale : loadedFontScaleFactor;
    // 0, the fallback, is no named alignment; alignmentFlag turns it into an empty flag.
    d->alignment = static_cast<Alignment>(alignmentOk ? alignment : 0);
    d->textColor = textColor.value<QColor>();
    d->backgroundColor = background.value<QColor>();
    d->rect = rect;
    d->text = text;
}

bool Text::saveToSettings(bool full)
{
    // A partial save has nothing left to do here, since the setters and the mouse release write
    // their values at once.
    if (!full)
        return true;
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    std::unique_lock<std::mutex> lock(d->mutex);
    // A snapshot taken under one lock, so the stored values belong together. The keys have to
    // match those in loadFromSettings and the setters.
    QList<QPair<QString, QVariant>> const values = {
        {QStringLiteral("enabled"), d->enabled},
        {QStringLiteral("scrolling_type"), scrollingTypeToInt(d->scrollingType)},
        {QStringLiteral("scrolling_speed"), d->scrollingSpeed},
        {QStringLiteral("font"), d->font},
        {QStringLiteral("font_scale_factor"), d->fontScaleFactor},
        {QStringLiteral("alignment"), static_cast<int>(d->alignment)},
        {QStringLiteral("text_color"), d->textColor},
        {QStringLiteral("background_color"), d->backgroundColor},
        {QStringLiteral("rect"), d->rect},
        {QStringLiteral("text"), d->text},
        {QStringLiteral("visible"), d->visible.load()},
    };
    lock.unlock();
    for (auto const& value : values) {
        // The first failed write returns before commit is reached.
        if (!setValue(value.first, value.second))
            return false;
    }
    return guard.commit();
}

} // namespace core::video::text

#include "moc_i_text.cpp"
#include "moc_text.cpp"
