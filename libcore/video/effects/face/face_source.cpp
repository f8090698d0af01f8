/*
 * Tracks one face through successive frames by mixing occasional detections with a landmark
 * prediction on each tracked frame. A detection gives a box, the landmark model turns the box into
 * points, and the points, smoothed against the previous result, correct the box for the next
 * frame. Detection and prediction work in pixels, while the faces kept between calls are relative
 * to the frame. The kept face and its short history describe one track; a failed step or an
 * exception clears both, and a later call searches the whole frame again.
 */
#include "libcore/video/effects/face/face_source.h"

#include "libcore/video/effects/face/face_detector_wrapper.h"
#include "libcore/video/effects/face/shape_predictor_capsule.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace core::video::effects::face_modifications {

namespace {

using Point = TPoint<double>;
using Rect = TRectangle<double>;

// While nothing is tracked, a detection only once this long after the last one that found a face.
constexpr std::uint64_t searchPause = 200000;
// While tracking, a detection at most this often (about seven a second) unless the shape check fails.
constexpr std::uint64_t trackingDetectionPeriod = 142857;
// Limit on the summed differences between the ten signatureOf() ratios and those of the last
// detection: ten ratios each off by 0.011 sum to 0.11 and force a new detection.
constexpr double signatureDrift = 0.102;
// smooth() writes out the steps between exactly four entries, so this value cannot change without
// that code.
constexpr std::size_t historyLength = 4;
// Divides the smoothing edge of a coordinate that follows a trend, so that it lags less: for a
// move as large as the edge, the share taken over rises from about 63 to 90 percent.
constexpr double trendFactor = 2.29;
constexpr int workingWidth = 640;
constexpr std::size_t modelPoints = 68;

class SteadyClock : public FaceSource::Clock
{
public:
    // Counts microseconds, the unit of the two detection periods above. A clock supplied by the
    // caller needs the same unit and must not run backwards, since step() subtracts its readings
    // as unsigned numbers.
    std::uint64_t now() override
    {
        return std::uint64_t(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
};

double distance(Point const& a, Point const& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Bounds
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

Bounds boundsOf(std::vector<Point> const& points)
{
    Bounds b;
    if (points.empty())
        return b;
    b.minX = b.maxX = points.front().x;
    b.minY = b.maxY = points.front().y;
    for (Point const& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Describes the face's shape by ten point distances divided by the distance between points 0 and
// 16, so a face that only grows or shrinks keeps its values. It needs points up to index 45. If
// points 0 and 16 coincide, the ratios become infinite or NaN, which step() counts as drift.
std::vector<double> signatureOf(FaceObject const& face)
{
    auto const& p = face.points;
    double const scale = distance(p[16], p[0]);
    std::pair<int, int> const pairs[] = {{2, 1},   {14, 2},  {10, 6},  {9, 7}, {39, 36},
                                         {45, 42}, {30, 27}, {42, 39}, {1, 0}, {16, 15}};
    std::vector<double> signature;
    signature.reserve(10);
    for (auto const& [a, b] : pairs)
        signature.push_back(distance(p[a], p[b]) / scale);
    return signature;
}

// A positive angle turns x towards y: (1, 0) about the origin by 90 degrees becomes (0, 1), which
// is clockwise in an image whose y grows downwards.
Point rotated(Point const& p, Point const& centre, double angle)
{
    double const c = std::cos(angle);
    double const s = std::sin(angle);
    double const dx = p.x - centre.x;
    double const dy = p.y - centre.y;
    return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

// The face's box turned with the line through the points above the eyes, in square pixels.
void setOrientedBox(FaceObject& face, int width, int height)
{
    // Relative x and y have different scales unless the frame is square. Multiplying x by the
    // aspect (1.78 for 1280x720) puts both in units of the frame height, so the rotation does not
    // skew the face.
    double const aspect = double(width) / double(height);
    std::vector<Point> points = face.points;
    for (Point& p : points)
        p.x *= aspect;
    Point const centre = points[70];
    double const angle = std::atan2(points[71].y - points[70].y, points[71].x - points[70].x);
    // Undoes the tilt, so that upright bounds fit the face closely; corner() then turns each
    // corner of those bounds back and restores x to shares of the width.
    for (Point& p : points)
        p = rotated(p, centre, -angle);
    Bounds const b = boundsOf(points);
    auto corner = [&](double x, double y) {
        Point p = rotated({x, y}, centre, angle);
        p.x /= aspect;
        return p;
    };
    face.topLeft = corner(b.minX, b.minY);
    face.topRight = corner(b.maxX, b.minY);
    face.bottomRight = corner(b.maxX, b.maxY);
    face.bottomLeft = corner(b.minX, b.maxY);
}

// Moves the new box by the mean movement of the points and scales it with their spread. A face that has left the
// frame makes the box's size negative here, which the rectangle refuses with an exception.
void followCorrection(FaceObject& next, FaceObject const& previous)
{
    Bounds const bn = boundsOf(next.points);
    Bounds const bp = boundsOf(previous.points);
    std::size_t const k = std::min(next.points.size(), previous.points.size());
    double dx = 0, dy = 0;
    for (std::size_t i = 0; i < k; ++i) {
        dx += next.points[i].x - previous.points[i].x;
        dy += next.points[i].y - previous.points[i].y;
    }
    Rect& r = next.rect;
    if (k > 0) {
        r.x += dx / double(k);
        r.y += dy / double(k);
    }
    // The box keeps its proportion to the points: a width of 0.20 with a point spread growing from
    // 0.18 to 0.198 becomes 0.22. Scaling about the centre keeps it over the face.
    double const width = r.width() * bn.width() / bp.width();
    double const height = r.height() * bn.height() / bp.height();
    double const cx = r.x + r.width() / 2;
    double const cy = r.y + r.height() / 2;
    r.x = cx - width / 2;
    r.y = cy - height / 2;
    r.setWidth(width);
    r.setHeight(height);
    // The position is clamped first because the size limits depend on it. A box starting at x =
    // 1.1 would get the width 1 - 1.1 = -0.1, and setWidth() throws.
    r.x = std::max(0.0, r.x);
    r.y = std::max(0.0, r.y);
    r.setWidth(std::min(1 - r.x, r.width()));
    r.setHeight(std::min(1 - r.y, r.height()));
}

// findFace() steps through pixels four bytes at a time, so a frame in another format has to be
// converted before it gets there.
bool isBgra(QImage const& image)
{
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

struct FaceSource::Impl
{
    FaceDetectorWrapper detector;
    // Not owned; it has to outlive this object.
    ShapePredictorCapsule* capsule = nullptr;
    std::shared_ptr<Clock> clock;
    std::uint64_t lastDetectionTime = 0;
    std::uint64_t lastCallTime = 0;
    FaceObject current;
    // Up to four results, oldest first. historyTimes runs parallel to it, so the two are pushed,
    // popped and cleared together.
    std::deque<FaceObject> history;
    std::deque<std::uint64_t> historyTimes;
    // Size of the window searched around a tracked face, as a share of the frame. It is set when a
    // track begins and stays fixed until the next one.
    double searchWidth = 0;
    double searchHeight = 0;
    QImage working;
    std::vector<double> reference;
    std::uint64_t detections = 0;

    FaceObject step(QImage const& frame);
    std::optional<QRect> findFace(QImage const& frame, double x, double y, double width, double height);
    std::optional<FaceObject> predict(QImage const& frame, QRect const& box);
    void smooth(FaceObject& next, ShapePredictorCapsule::IndexRange range, double edge) const;
    void estimateMotion(double& vx, double& vy) const;
    std::optional<QRect> findAroundCurrent(QImage const& frame);
    void dropFace();
};

// Leaves lastDetectionTime alone, so the search pause still counts from the last box found: a
// track lost 150 ms after it waits another 50 ms. Clearing the history keeps the next face from
// being smoothed with this one's movement.
void FaceSource::Impl::dropFace()
{
    current = FaceObject();
    history.clear();
    historyTimes.clear();
}

// Takes the window as shares of the frame and returns the face in frame pixels, or nothing when
// the window is empty or holds no face.
std::optional<QRect> FaceSource::Impl::findFace(QImage const& frame, double x, double y, double width, double height)
{
    qint64 const W = frame.width();
    qint64 const H = frame.height();
    // Cross products compare the two shapes without division. A 1280x720 frame gets a 640x360
    // working image, and 720 * 640 equals 1280 * 360, so the next such frame reuses it.
    if (working.isNull() || H * working.width() != W * working.height())
        working = QImage(workingWidth, int(H * workingWidth / W), QImage::Format_ARGB32);
    bool const direct = working.width() >= W && working.height() >= H;
    if (!direct) {
        // A frame more than 640 times as wide as it is high rounds to a working height of 0, which
        // makes a null image.
        if (working.isNull())
            return std::nullopt;
        detector.resizeImage(frame, working);
    }
    QImage const& searched = direct ? frame : working;
    int const w = searched.width();
    int const h = searched.height();
    int const cropX = int(w * x);
    int const cropY = int(h * y);
    int const cropWidth = int(w * std::min(1 - x, width));
    int const cropHeight = int(h * std::min(1 - y, height));
    // The crop below is built from a raw pointer, so the window has to lie wholly inside the
    // searched image.
    if (cropWidth <= 0 || cropHeight <= 0 || cropX < 0 || cropY < 0 || cropX + cropWidth > w || cropY + cropHeight > h)
        return std::nullopt;
    // A window on the searched image's own bytes.
    QImage const crop(searched.constBits() + qsizetype(cropY) * searched.bytesPerLine() + qsizetype(cropX) * 4,
                      cropWidth, cropHeight, searched.bytesPerLine(), searched.format());
    QRect const found = detector.detectFace(crop);
    if (found.isNull() || found.right() < found.left() || found.bottom() < found.top())
        return std::nullopt;
    // The detector answers relative to the crop, so the window's origin is added first and the
    // reduction undone afterwards. With a 1280 wide frame searched at 640, x = 0.25 and a left
    // edge of 40 give 160 + 40 = 200, then 400 in the frame.
    qint64 x1 = int(w * x + found.left());
    qint64 y1 = int(h * y + found.top());
    qint64 x2 = int(w * x + found.right());
    qint64 y2 = int(h * y + found.bottom());
    if (!direct) {
        x1 = x1 * W / w;
        y1 = y1 * H / h;
        x2 = x2 * W / w;
        y2 = y2 * H / h;
    }
    return QRect(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2)));
}

// Centres the window on the current box. Near the left or top edge it is shifted to start at 0;
// near the right or bottom edge findFace() cuts it off at the frame.
std::optional<QRect> FaceSource::Impl::findAroundCurrent(QImage const& frame)
{
    Rect const& r = current.rect;
    double const width = std::min(1.0, searchWidth);
    double const height = std::min(1.0, searchHeight);
    double const x = std::max(0.0, r.x + r.width() / 2 - searchWidth / 2);
    double const y = std::max(0.0, r.y + r.height() / 2 - searchHeight / 2);
    return findFace(frame, x, y, width, height);
}

// Pulls each coordinate of the range back towards the previous result, small moves more strongly
// than large ones, which damps jitter without holding up real movement. The range excludes its end
// and is clamped to the points both faces have.
void FaceSource::Impl::smooth(FaceObject& next, ShapePredictorCapsule::IndexRange range, double edge) const
{
    int const first = std::max(0, range.first);
    int const end = std::min({range.second, int(next.points.size()), int(current.points.size())});
    for (int axis = 0; axis < 2; ++axis) {
        auto coordinate = [axis](Point const& p) { return axis == 0 ? p.x : p.y; };
        for (int i = first; i < end; ++i) {
            double const prev = coordinate(current.points[std::size_t(i)]);
            double& value = axis == 0 ? next.points[std::size_t(i)].x : next.points[std::size_t(i)].y;
            double const delta = value - prev;
            double m = 1;
            if (history.size() >= historyLength && std::all_of(history.begin(), history.end(), [i](auto const& f) {
                    return f.points.size() > std::size_t(i);
                })) {
                double h[historyLength];
                for (std::size_t k = 0; k < historyLength; ++k)
                    h[k] = coordinate(history[k].points[std::size_t(i)]);
                double const d[4] = {h[1] - h[0], h[2] - h[1], h[3] - h[2], value - h[3]};
                bool const positive = std::all_of(std::begin(d), std::end(d), [](double v) { return v > 0; });
                bool const negative = std::all_of(std::begin(d), std::end(d), [](double v) { return v < 0; });
                // Requiring one strict sign for all four steps also keeps zeros out of the
                // divisions below.
                if (positive || negative) {
                    double r[3];
                    for (int k = 0; k < 3; ++k)
                        r[k] = std::max(std::abs(d[k] / d[k + 1]), std::abs(d[k + 1] / d[k]));
                    // Each r says how unequal two neighbouring steps are. The sum is 2 or -2 when
                    // both comparisons agree: steps 1, 2, 3, 4 give ratios 2, 1.5, 1.33 and so -2,
                    // a trend.
                    int const count = (r[0] < r[1] ? 1 : -1) + (r[1] < r[2] ? 1 : -1);
                    m = std::abs(count) == 2 ? trendFactor : 1.0;
                }
            }
            // With m = 1, a move of a tenth of the edge is taken over by about 10 percent, a move
            // equal to the edge by 63 percent. No move gives f = 1 and keeps the previous value.
            double const f = std::exp(-std::abs(delta) / (edge / m));
            value = prev + (1 - std::min(1.0, f)) * delta;
        }
    }
}

// Runs the landmark model on a box in frame pixels, adds seven derived points, converts all to
// shares of the frame and smooths them against the current face. Gives nothing when the model
// returns fewer than 68 points.
std::optional<FaceObject> FaceSource::Impl::predict(QImage const& frame, QRect const& box)
{
    std::vector<QPoint> const found = capsule->predictFace(frame, box);
    if (found.size() < modelPoints)
        return std::nullopt;
    FaceObject face;
    face.points.reserve(modelPoints + 7);
    for (std::size_t i = 0; i < modelPoints; ++i)
        face.points.push_back({double(found[i].x()), double(found[i].y())});
    face.rect = Rect(box.left(), box.top(), double(box.right()) - box.left(), double(box.bottom()) - box.top());

    auto const& p = face.points;
    Point const t0 = p[capsule->leftTempleIndex()];
    Point const t16 = p[capsule->rightTempleIndex()];
    Point const e36 = p[capsule->leftEdgeIndex()];
    Point const e45 = p[capsule->rightEdgeIndex()];
    double const length = distance(t16, t0);
    double const angle = std::atan2(t16.y - t0.y, t16.x - t0.x);
    // Unit vector at right angles to the line between the temples. For a level face the angle is 0
    // and this is (0, -1), straight up in the image; a tilted face tilts it too. With temples 200
    // pixels apart, a factor of 0.25 moves a point by 50 pixels.
    Point const up{std::sin(angle), -std::cos(angle)};
    auto along = [&](Point const& from, double k) {
        return Point{from.x + k * length * up.x, from.y + k * length * up.y};
    };
    face.points.push_back(along(t0, 0.25));
    face.points.push_back(along(t16, 0.25));
    Point const p70 = along(e36, 0.45);
    Point const p71 = along(e45, 0.45);
    // The order of these pushes fixes the indexes: setOrientedBox() reads the tilt from points 70
    // and 71, and the loop below puts 72-74 at the quarters between them.
    face.points.push_back(p70);
    face.points.push_back(p71);
    for (int k = 1; k <= 3; ++k)
        face.points.push_back({p70.x + k * (p71.x - p70.x) / 4, p70.y + k * (p71.y - p70.y) / 4});

    // Conversion comes after the derived points, whose right angles and lengths hold only in
    // square pixels.
    double const W = frame.width();
    double const H = frame.height();
    for (Point& point : face.points) {
        point.x /= W;
        point.y /= H;
    }
    face.rect = Rect(face.rect.x / W, face.rect.y / H, face.rect.width() / W, face.rect.height() / H);

    // The first prediction of a track has nothing to be smoothed against. A point lying in both
    // kinds of range is smoothed twice, the second time from the first result.
    if (!current.points.empty()) {
        for (auto const& range : capsule->quicklyNoiseDecrements())
            smooth(face, range, capsule->quicklyNoiseDecEdge());
        for (auto const& range : capsule->slowNoiseDecrements())
            smooth(face, range, capsule->slowNoiseDecEdge());
    }
    return face;
}

// Works from the mean movement of the points between neighbouring history entries. The speed is in
// shares of the frame per clock unit, so step() can multiply it by the time since the last call.
void FaceSource::Impl::estimateMotion(double& vx, double& vy) const
{
    vx = 0;
    vy = 0;
    std::size_t const n = history.size();
    for (std::size_t i = 1; i < n; ++i) {
        auto const& a = history[i - 1].points;
        auto const& b = history[i].points;
        std::size_t const k = std::min(a.size(), b.size());
        // Two entries of the same instant carry no speed.
        if (k == 0 || historyTimes[i] <= historyTimes[i - 1])
            continue;
        double mx = 0, my = 0;
        for (std::size_t j = 0; j < k; ++j) {
            mx += b[j].x - a[j].x;
            my += b[j].y - a[j].y;
        }
        double const dt = double(historyTimes[i] - historyTimes[i - 1]);
        vx += mx / double(k) / dt;
        vy += my / double(k) / dt;
    }
    if (n > 0) {
        vx /= double(n);
        vy /= double(n);
    }
}

// Handles one frame in one of three ways: a full search without a face, a search around the face
// when the last detection is old enough, or a prediction alone on the box moved ahead. Until the
// detector and the model are both ready it returns an empty face and starts no timing.
FaceObject FaceSource::Impl::step(QImage const& frame)
{
    if (!detector.isInited()) {
        detector.asyncInit();
        return {};
    }
    if (!capsule || !capsule->isInited())
        return {};
    // Frames too small for a face (and the working image's shape) give nothing.
    if (frame.isNull() || frame.width() < 2 || frame.height() < 2)
        return {};

    std::uint64_t const now = clock->now();
    std::uint64_t const sinceCall = now - lastCallTime;
    lastCallTime = now;
    std::uint64_t const sinceDetection = now - lastDetectionTime;

    bool const hadFace = !current.points.empty();
    std::optional<FaceObject> next;
    bool detected = false;
    // Succeeds only when a box was found and the model gave points for it. The clock is read again
    // so that the next pause counts from the end of the search, not its start.
    auto detectIn = [&](std::optional<QRect> const& found) {
        if (!found)
            return false;
        lastDetectionTime = clock->now();
        ++detections;
        next = predict(frame, *found);
        detected = true;
        return bool(next);
    };

    if (!hadFace) {
        // Only a found box moves lastDetectionTime, so once the pause has passed without a face,
        // each call searches again.
        if (sinceDetection <= searchPause)
            return {};
        if (!detectIn(findFace(frame, 0, 0, 1, 1))) {
            dropFace();
            return {};
        }
    } else if (sinceDetection > trackingDetectionPeriod) {
        if (!detectIn(findAroundCurrent(frame))) {
            dropFace();
            return {};
        }
    } else {
        Rect box = current.rect;
        // A speed needs two entries. A box at 0.40 moving 0.0000005 per microsecond is placed at
        // 0.42 after 40000 microseconds; the clamps keep a box 0.2 wide from starting beyond 0.8.
        if (history.size() > 1) {
            double vx, vy;
            estimateMotion(vx, vy);
            box.x = std::max(0.0, std::min(1 - box.width(), box.x + double(sinceCall) * vx));
            box.y = std::max(0.0, std::min(1 - box.height(), box.y + double(sinceCall) * vy));
        }
        double const W = frame.width();
        double const H = frame.height();
        QRect const pixels(QPoint(int(box.x * W), int(box.y * H)),
                           QPoint(int((box.x + box.width()) * W), int((box.y + box.height()) * H)));
        next = predict(frame, pixels);
        if (!next) {
            dropFace();
            return {};
        }
        std::vector<double> const signature = signatureOf(*next);
        double drift = 0;
        for (std::size_t i = 0; i < reference.size() && i < signature.size(); ++i)
            drift += std::abs(signature[i] - reference[i]);
        // Written as a negation so that a NaN drift also leads to a detection, whose prediction
        // then replaces the one just tested.
        if (!(drift <= signatureDrift)) {
            if (!detectIn(findAroundCurrent(frame))) {
                dropFace();
                return {};
            }
        }
    }

    FaceObject& face = *next;
    if (!hadFace) {
        // Widens the window by a third of the face's size times the room left: 0.2 becomes about
        // 0.253, while a face filling the frame stays at 1.
        double const s = face.rect.width();
        double const t = face.rect.height();
        searchWidth = std::min(1.0, s + s * (1 - s) / 3);
        searchHeight = std::min(1.0, t + t * (1 - t) / 3);
    }
    // A detected box is taken as it is and renews the shape reference. A predicted one is
    // corrected against the previous face, so this has to run before current is overwritten.
    if (detected)
        reference = signatureOf(face);
    else
        followCorrection(face, current);
    setOrientedBox(face, frame.width(), frame.height());

    current = face;
    if (history.size() >= historyLength) {
        history.pop_front();
        historyTimes.pop_front();
    }
    history.push_back(face);
    historyTimes.push_back(now);
    return face;
}

// A null capsule is accepted and yields no faces; a null clock selects the steady clock.
FaceSource::FaceSource(ShapePredictorCapsule* capsule, std::shared_ptr<Clock> clock) : d(std::make_unique<Impl>())
{
    d->capsule = capsule;
    d->clock = clock ? std::move(clock) : std::make_shared<SteadyClock>();
}

FaceSource::~FaceSource() = default;

FaceObject FaceSource::detectFacesInBGRAImage(QImage const& frame)
{
    try {
        // Other formats cost a converted copy per frame. A null frame goes straight to step(),
        // which returns an empty face.
        if (!frame.isNull() && !isBgra(frame))
            return d->step(frame.convertToFormat(QImage::Format_ARGB32));
        return d->step(frame);
    } catch (std::exception const&) {
        // A face box that has left the frame ends up with a negative size: the face is lost, as after a failed
        // detection.
        d->dropFace();
        return {};
    }
}

// The face kept by the last successful step, without any new work; empty once the track has been
// dropped.
FaceObject FaceSource::getFaceObject() const
{
    return d->current;
}

ShapePredictorCapsule* FaceSource::shapePredictorCapsule() const
{
    return d->capsule;
}

// Counts searches that found a box, including those whose landmark prediction then failed;
// fruitless searches are left out.
std::uint64_t FaceSource::detectionCount() const
{
    return d->detections;
}

} // namespace core::video::effects::face_modifications
