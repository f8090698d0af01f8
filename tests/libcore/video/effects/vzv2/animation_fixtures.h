#pragma once

// Animated pictures made by ImageMagick's convert from frames of one colour each, so that a test can tell which
// frame it was given by the colour of a pixel.

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace animation_fixtures {

// The colour of frame `index` of the fixtures: far enough apart that GIF's palette keeps them apart.
inline QColor frameColor(int index)
{
    return QColor::fromHsv((index * 47) % 360, 255, 64 + (index * 29) % 192);
}

// An animation of `frames` frames of `side` by `side` pixels, each shown `delayCs` hundredths of a second, as
// "gif" or "webp".
inline QByteArray animationBytes(int frames, int delayCs, std::string const& format = "gif", int side = 40)
{
    test_support::TempFolder folder;
    std::vector<std::string> command{"convert", "-delay", std::to_string(delayCs)};
    for (int i = 0; i < frames; ++i) {
        auto const file = (folder.path() / (std::to_string(i) + ".png")).string();
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(frameColor(i));
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        command.push_back(file);
    }
    auto const out = (folder.path() / ("animation." + format)).string();
    command.insert(command.end(), {"-loop", "0", out});
    auto const result = test_support::runCommand(command);
    EXPECT_EQ(result.status, 0) << result.output;
    QFile file(QString::fromStdString(out));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A GIF from ffmpeg of `frames` grey frames 64 by 4 pixels, frame n black but for a white column n, shown at `rate`
// frames a second; `loop` is what the file says of looping (0 for ever, -1 once). Much quicker to make than
// through convert, and every frame tells its number.
inline QByteArray numberedGifBytes(int frames, int rate = 10, int loop = 0)
{
    test_support::TempFolder folder;
    auto const out = (folder.path() / "numbered.gif").string();
    auto const source =
        "color=c=black:s=64x4:r=" + std::to_string(rate) + ",format=gray,geq=lum='if(eq(X\\,N)\\,255\\,0)'";
    auto const result =
        test_support::runCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v",
                                  std::to_string(frames), "-loop", std::to_string(loop), out});
    EXPECT_EQ(result.status, 0) << result.output;
    QFile file(QString::fromStdString(out));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The number of a frame of numberedGifBytes, asked for at its own size of 64 by 4; -1 for none.
inline int frameNumber(QImage const& image)
{
    if (image.size() != QSize(64, 4))
        return -1;
    int number = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, 1)) > 128) {
            if (number >= 0)
                return -1;
            number = x;
        }
    }
    return number;
}

// Which fixture frame the picture shows, by the colour at its centre; -1 for none.
inline int frameIndex(QImage const& image, int frames)
{
    if (image.isNull())
        return -1;
    QColor const color = image.pixelColor(image.width() / 2, image.height() / 2);
    for (int i = 0; i < frames; ++i) {
        QColor const expected = frameColor(i);
        if (std::abs(color.red() - expected.red()) <= 12 && std::abs(color.green() - expected.green()) <= 12 &&
            std::abs(color.blue() - expected.blue()) <= 12)
            return i;
    }
    return -1;
}

// Runs `start` and then, `atMs` later, `probe`; the probe's result counts only when it ran inside the window
// [lowMs, highMs] after the start (a loaded machine can oversleep), else the whole is tried again, a few times.
inline bool inWindow(std::function<void()> const& start, std::function<void()> const& probe, int atMs, int lowMs,
                     int highMs)
{
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The animation's clock starts somewhere inside start(), so its time at the probe lies between these.
        QElapsedTimer timer;
        timer.start();
        start();
        qint64 const started = timer.elapsed();
        while (timer.elapsed() < atMs)
            QThread::msleep(5);
        qint64 const before = timer.elapsed() - started;
        probe();
        qint64 const after = timer.elapsed();
        if (before >= lowMs && after <= highMs)
            return true;
    }
    return false;
}

} // namespace animation_fixtures
