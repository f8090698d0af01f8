#pragma once

// The green- and blue-screen frame of the keying tests and the bench, with the alpha it was composited with: made by
// green_screen_fixture.py (numpy, scipy and scikit-image: the astronaut inside a feathered silhouette with a
// hair-like fringe, over a lit, noisy screen with spill on the subject's edge), and how close a keyed frame comes to
// it. All but greenScreenOf is header-only and needs Qt alone, so that programs without GoogleTest (the bench) can
// use it too.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSize>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace test_support {

// The script, under the source tree; run as: green_screen_fixture.py WIDTH HEIGHT COMPOSITE.png ALPHA.png SCREEN.
inline QString greenScreenScript(QString const& sourceFolder = qEnvironmentVariable("VZ_SOURCE_DIR"))
{
    return sourceFolder + QStringLiteral("/tests/support/green_screen_fixture.py");
}

struct GreenScreen
{
    QString compositePath;
    QString alphaPath;
    QImage composite; // 32-bit ARGB
    QImage alpha;     // the alpha it was composited with, 8-bit grey
    QString error;    // why it was not made; empty when it was
};

// Makes the fixture of the screen ("green" or "blue") at the size into the folder (made when missing) as
// composite.png and alpha.png. The script's error output goes to this program's.
inline GreenScreen makeGreenScreen(QString const& folder, QSize size, QString const& screen,
                                   QString const& script = greenScreenScript())
{
    GreenScreen made;
    QDir().mkpath(folder);
    made.compositePath = folder + QStringLiteral("/composite.png");
    made.alphaPath = folder + QStringLiteral("/alpha.png");
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {script, QString::number(size.width()), QString::number(size.height()), made.compositePath,
                  made.alphaPath, screen});
    bool const finished = python.waitForFinished(30000);
    if (!finished) {
        python.kill();
        python.waitForFinished(5000);
    }
    if (!finished || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        QString const why = python.error() == QProcess::FailedToStart ? python.errorString()
                            : !finished                               ? QStringLiteral("timed out")
                            : python.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral("crashed")
                                : QStringLiteral("exit code %1").arg(python.exitCode());
        made.error = QStringLiteral("the fixture script failed: %1").arg(why);
        return made;
    }
    made.composite = QImage(made.compositePath).convertToFormat(QImage::Format_ARGB32);
    made.alpha = QImage(made.alphaPath).convertToFormat(QImage::Format_Grayscale8);
    if (made.composite.size() != size || made.alpha.size() != size)
        made.error = QStringLiteral("the fixture script wrote no pictures of the size asked for");
    return made;
}

// The fixture of the screen at the size, made once per build tree (each takes seconds) and shared by every entry
// (tests/support/shared_fixture.h: its files are read, never changed); a failure to make it is a failed expectation
// of the calling test. Call it from the tests' thread. In the vz_test_support library.
GreenScreen const& greenScreenOf(QString const& screen, QSize size = QSize(1920, 1080));

// Transparency shown as a checkerboard of grey cells of the size, for the saved pictures.
inline QImage overCheckerboard(QImage const& keyed, int cell)
{
    QImage board(keyed.size(), QImage::Format_ARGB32);
    QPainter painter(&board);
    for (int y = 0; y < board.height(); y += cell)
        for (int x = 0; x < board.width(); x += cell)
            painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(200, 200, 200) : QColor(90, 90, 90));
    painter.drawImage(0, 0, keyed);
    painter.end();
    return board;
}

// How close a key's alpha comes to the known alpha.
struct KeyQuality
{
    double meanError = 1.0; // mean |alpha - known|, as a fraction of full scale
    double iou = 0.0;       // of the alpha > 0.5 masks
};

// `alphaAt(x, y)` (0 to 255) of every pixel of the known alpha's size against it.
template <typename AlphaAt> KeyQuality keyQuality(QImage const& known, AlphaAt alphaAt)
{
    double error = 0.0;
    long long both = 0, either = 0;
    for (int y = 0; y < known.height(); ++y) {
        std::uint8_t const* truth = known.constScanLine(y);
        for (int x = 0; x < known.width(); ++x) {
            int const ours = alphaAt(x, y);
            error += std::abs(ours - int(truth[x]));
            bool const a = ours > 127, b = truth[x] > 127;
            both += a && b;
            either += a || b;
        }
    }
    return {error / 255.0 / (double(known.width()) * known.height()), either ? double(both) / double(either) : 0.0};
}

// The alpha of a keyed 32-bit ARGB frame against the known alpha; a frame of another size or depth comes out as far
// off as can be.
inline KeyQuality keyQuality(QImage const& keyed, QImage const& known)
{
    if (keyed.size() != known.size() || keyed.depth() != 32)
        return {};
    return keyQuality(known,
                      [&](int x, int y) { return qAlpha(reinterpret_cast<QRgb const*>(keyed.constScanLine(y))[x]); });
}

} // namespace test_support
