/*
 * Checks the two steps that turn a raw stroke into a drawn curve: splinePoints, which samples the
 * stroke and gives eleven curve points per segment, and ramerDouglasPeucker, which then drops
 * points lying close to a chord. Small cases have results worked out by hand. The last test runs
 * both steps on longer strokes and compares them with a Python script's output, exchanged through
 * text files.
 */
#include "libcore/video/paint/stroke_smoothing.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <random>

using namespace core::video::paint;

namespace smoothing_test {

// The same generator state gives the same stroke on one standard library, but the distribution's
// algorithm may differ on another. Expected values are therefore computed from the stroke, not
// written down as numbers.
QVector<QPointF> randomStroke(int count, std::mt19937_64& generator)
{
    // A random walk inside the frame, as a hand moves: mostly small steps.
    std::uniform_real_distribution<double> step(-0.01, 0.01);
    QVector<QPointF> stroke;
    QPointF point(0.5, 0.5);
    for (int i = 0; i < count; ++i) {
        // Clamping keeps both coordinates within 0 to 1; a walk that reaches an edge can repeat a
        // coordinate there.
        point = QPointF(qBound(0.0, point.x() + step(generator), 1.0), qBound(0.0, point.y() + step(generator), 1.0));
        stroke.append(point);
    }
    return stroke;
}

// The divisor is fixed at 17, so the two weights must add up to 17 (the callers pass 15 and 2) for
// the result to lie between a and b.
QPointF weighted(QPointF const& a, double wa, QPointF const& b, double wb)
{
    return QPointF((wa * a.x() + wb * b.x()) / 17.0, (wa * a.y() + wb * b.y()) / 17.0);
}

// Starts from an empty output, so input of fewer than two points would come back empty;
// SmallInputs calls the function directly to see that the output is left alone.
std::vector<QPointF> simplify(std::vector<QPointF> const& points, double epsilon)
{
    std::vector<QPointF> output;
    ramerDouglasPeucker(points, epsilon, output);
    return output;
}

} // namespace smoothing_test

using namespace smoothing_test;

TEST(StrokeSmoothing, SplineHasElevenPointsPerFifthInputPoint)
{
    std::mt19937_64 generator(7);
    for (int count : {1, 4, 5, 6, 20, 21, 22, 24, 25, 26, 101, 1000}) {
        QVector<QPointF> const stroke = randomStroke(count, generator);
        // Rounds up, as a started group of five still gives a segment: 20 points make 4 segments
        // and 44 curve points, 21 make 5 and 55.
        int const segments = (count + 4) / 5;
        EXPECT_EQ(splinePoints(stroke).size(), 11 * segments) << count << " points";
    }
}

TEST(StrokeSmoothing, CurveStartsAndEndsNearTheStrokeEnds)
{
    std::mt19937_64 generator(11);
    QVector<QPointF> const stroke21 = randomStroke(21, generator);
    QVector<QPointF> const spline21 = splinePoints(stroke21);
    ASSERT_EQ(spline21.size(), 55);
    // The curve does not begin exactly on the first point but is pulled a little towards the next
    // sampled one, index 5.
    QPointF const start = weighted(stroke21[0], 15.0, stroke21[5], 2.0);
    EXPECT_NEAR(spline21.first().x(), start.x(), 1e-12);
    EXPECT_NEAR(spline21.first().y(), start.y(), 1e-12);
    // Index 20 is sampled and then stands twice more at the tail, so the curve reaches it.
    EXPECT_NEAR(spline21.last().x(), stroke21[20].x(), 1e-12);
    EXPECT_NEAR(spline21.last().y(), stroke21[20].y(), 1e-12);

    QVector<QPointF> const stroke22 = randomStroke(22, generator);
    QVector<QPointF> const spline22 = splinePoints(stroke22);
    ASSERT_EQ(spline22.size(), 55);
    // With 22 points the last sample, index 20, is not the last point, so the end is a blend of
    // both that leans towards index 21.
    QPointF const end = weighted(stroke22[20], 2.0, stroke22[21], 15.0);
    EXPECT_NEAR(spline22.last().x(), end.x(), 1e-12);
    EXPECT_NEAR(spline22.last().y(), end.y(), 1e-12);
}

TEST(StrokeSmoothing, SegmentsMeetInTheSamePoint)
{
    std::mt19937_64 generator(3);
    QVector<QPointF> const spline = splinePoints(randomStroke(60, generator));
    // 60 points give 12 segments. Index i starts one segment and i - 1 ends the segment before it,
    // so a gap between them would show as a break in the line.
    for (int i = 11; i < spline.size(); i += 11) {
        EXPECT_NEAR(spline[i - 1].x(), spline[i].x(), 1e-12) << i;
        EXPECT_NEAR(spline[i - 1].y(), spline[i].y(), 1e-12) << i;
    }
}

TEST(StrokeSimplification, SmallInputs)
{
    // A value the function would not produce itself: finding it afterwards shows that empty and
    // single-point input neither clear nor extend the output.
    std::vector<QPointF> const sentinel{QPointF(9, 9)};
    std::vector<QPointF> output = sentinel;
    ramerDouglasPeucker({}, 0.1, output);
    EXPECT_EQ(output, sentinel);
    ramerDouglasPeucker({QPointF(0.2, 0.3)}, 0.1, output);
    EXPECT_EQ(output, sentinel);

    // Equal points are not merged: the two ends are kept even when they coincide and the tolerance
    // is 0.
    std::vector<QPointF> const two{QPointF(0.1, 0.1), QPointF(0.1, 0.1)};
    EXPECT_EQ(simplify(two, 0.0), two);
    std::vector<QPointF> const collinear{QPointF(0.1, 0.1), QPointF(0.2, 0.2), QPointF(0.3, 0.3)};
    EXPECT_EQ(simplify(collinear, 1e-5), (std::vector<QPointF>{collinear.front(), collinear.back()}));
}

TEST(StrokeSimplification, KeepsTheFarthestPointsAndTheFirstOfEqualOnes)
{
    // The two bumps are equally far from the chord; only the first is taken at the top level, the second comes
    // back in the right span, where it is farther than epsilon from its own chord.
    std::vector<QPointF> const bumps{QPointF(0, 0), QPointF(1, 1), QPointF(2, 0), QPointF(3, 1), QPointF(4, 0)};
    // After (1,1) is taken, (2,0) and (3,1) both lie about 0.63 from the chord (1,1)-(4,0), more
    // than 0.5, and whichever is taken leaves the other at distance 1. With tolerance 2 no point
    // is farther than 1, so only the ends stay.
    EXPECT_EQ(simplify(bumps, 0.5), bumps);
    EXPECT_EQ(simplify(bumps, 2.0), (std::vector<QPointF>{bumps.front(), bumps.back()}));

    // A closed loop: the chord has no direction, so distances are taken from the shared end.
    std::vector<QPointF> const loop{QPointF(0, 0), QPointF(1, 0), QPointF(3, 0), QPointF(1, 1), QPointF(0, 0)};
    // The distances from (0,0) are 1, 3 and about 1.41, so (3,0) splits the loop. Then (1,0) lies
    // on the left chord and goes, while (1,1) is 1 away from the right one and stays.
    EXPECT_EQ(simplify(loop, 0.1), (std::vector<QPointF>{QPointF(0, 0), QPointF(3, 0), QPointF(1, 1), QPointF(0, 0)}));
}

TEST(StrokeSimplification, NegativeToleranceStillEnds)
{
    // Points on the chord have distance 0, which a negative tolerance would call too far and split forever.
    std::vector<QPointF> const line{QPointF(0, 0), QPointF(1, 0), QPointF(2, 0)};
    EXPECT_EQ(simplify(line, -1.0), (std::vector<QPointF>{line.front(), line.back()}));
}

namespace smoothing_test {

// Carries input and result through the single pointer that pthread_create passes on. It lives on
// the test's stack, so the thread has to be joined before the test ends.
struct DeepRun
{
    std::vector<QPointF> points;
    std::vector<QPointF> output;
};

void* runDeep(void* argument)
{
    auto* run = static_cast<DeepRun*>(argument);
    ramerDouglasPeucker(run->points, 1e-9, run->output);
    return nullptr;
}

} // namespace smoothing_test

TEST(StrokeSimplification, SplittingOncePerPointNeedsNoDeepStack)
{
    // A zigzag of growing amplitude: the farthest point from every chord is the one just before its end, so the
    // spans shrink by one point at a time. Run on a 128 KiB stack, which one call level per point would overflow.
    DeepRun run;
    int const count = 12000;
    for (int i = 0; i < count; ++i)
        run.points.emplace_back(double(i) / count, (i % 2 ? -1.0 : 1.0) * i / count);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 131072 bytes over 12000 levels would leave fewer than 11 bytes a level, too little for a
    // call frame.
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &runDeep, &run), 0);
    // The output may be read only after the join, when the thread has finished writing it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(run.output, run.points);
}

TEST(StrokeSmoothing, MatchesNumpyEvaluationOfTheDefinition)
{
    test_support::TempFolder folder;
    QString const input = QString::fromStdString(folder.str()) + QStringLiteral("/strokes.txt");
    QString const output = QString::fromStdString(folder.str()) + QStringLiteral("/smoothed.txt");

    std::mt19937_64 generator(20240307);
    QVector<QVector<QPointF>> strokes;
    for (int count : {21, 22, 23, 24, 25, 26, 57, 333, 1000, 10000})
        strokes.append(randomStroke(count, generator));
    {
        // The scope flushes the stream and closes the file before Python opens it.
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        // Seventeen significant digits bring a double back exactly, so the script works on the
        // same strokes.
        stream.setRealNumberPrecision(17);
        for (auto const& stroke : strokes) {
            stream << "stroke " << stroke.size() << '\n';
            for (QPointF const& p : stroke)
                stream << p.x() << ' ' << p.y() << '\n';
        }
    }

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("VZ_SOURCE_DIR") +
                      QStringLiteral("/tests/libcore/video/paint/commands/smoothing_reference.py"),
                  input, output});
    bool const finished = python.waitForFinished(50000);
    if (!finished) {
        // Killing alone does not wait; the second wait lets the process end before the assertion
        // leaves the test and the temporary folder goes away.
        python.kill();
        python.waitForFinished();
    }
    ASSERT_TRUE(finished);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream stream(&file);
    // Reads one block, a label and count followed by that many lines, and leaves the stream at the
    // next. It returns a value, so it can use EXPECT but not ASSERT; value() gives an empty string
    // for a missing field instead of reading out of range.
    auto readPoints = [&stream](char const* label) {
        QStringList const head = stream.readLine().split(QLatin1Char(' '));
        EXPECT_EQ(head.value(0), QLatin1String(label));
        QVector<QPointF> points;
        int const count = head.value(1).toInt();
        for (int i = 0; i < count; ++i) {
            QStringList const values = stream.readLine().split(QLatin1Char(' '));
            points.append(QPointF(values.value(0).toDouble(), values.value(1).toDouble()));
        }
        return points;
    };
    auto expectNear = [](QVector<QPointF> const& actual, QVector<QPointF> const& expected, int strokeSize,
                         char const* what) {
        // Guards the indexing below. A failure leaves only this lambda, so the remaining strokes
        // are still compared.
        ASSERT_EQ(actual.size(), expected.size()) << what << " of " << strokeSize << " points";
        for (int i = 0; i < actual.size(); ++i) {
            ASSERT_NEAR(actual[i].x(), expected[i].x(), 1e-12) << what << " " << strokeSize << " #" << i;
            ASSERT_NEAR(actual[i].y(), expected[i].y(), 1e-12) << what << " " << strokeSize << " #" << i;
        }
    };

    for (auto const& stroke : strokes) {
        // The two blocks have to be read in the order in which the script wrote them, spline
        // before kept, stroke by stroke.
        QVector<QPointF> const expectedSpline = readPoints("spline");
        QVector<QPointF> const expectedKept = readPoints("kept");
        QVector<QPointF> const spline = splinePoints(stroke);
        expectNear(spline, expectedSpline, stroke.size(), "spline");
        std::vector<QPointF> kept;
        ramerDouglasPeucker(std::vector<QPointF>(spline.cbegin(), spline.cend()), 0.00001, kept);
        expectNear(QVector<QPointF>(kept.cbegin(), kept.cend()), expectedKept, stroke.size(), "kept");
    }
}
