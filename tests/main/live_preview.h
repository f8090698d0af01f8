#pragma once

// The live preview of the real program on the test's X server (tests/main/program_probe.h), read from the screen:
// where it is, and which picture of a numbered movie (tests/platform/av/movie_fixtures.h) it shows.

#include "tests/main/program_probe.h"
#include "tests/main/x_windows.h"
#include "tests/platform/av/movie_fixtures.h"

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <optional>

namespace live_preview {

// The live preview's widget: the one shown widget of either preview's type.
inline std::optional<program_probe::Shown> find(program_probe::Program& program)
{
    for (char const* type : {"ui::video::LiveGLRenderer", "ui::video::LiveRenderer"})
        if (std::optional<program_probe::Shown> const found =
                program.waitFor(QStringLiteral("*"), QString::fromLatin1(type), QStringLiteral("*"), 2000))
            return found;
    return std::nullopt;
}

// The number the numbered movie shows in the widget's place on the screen: the picture is found inside the live
// preview's margins as the box of the movie's mid-grey ground; -1 when it does not read.
inline int shownFrameNumber(x_windows::Connection& x, QRect const& place, QImage* picture = nullptr)
{
    QImage const screen = x.screenPicture().copy(place).convertToFormat(QImage::Format_RGB32);
    if (picture)
        *picture = screen;
    // In the top quarter of the preview only: the live controls at its bottom and the panel button at its right
    // have greys of their own.
    QRect ground;
    for (int y = 0; y < screen.height() / 4; ++y)
        for (int x = 0; x < screen.width(); ++x) {
            QRgb const p = screen.pixel(x, y);
            if (std::abs(qRed(p) - 128) < 12 && std::abs(qGreen(p) - 128) < 12 && std::abs(qBlue(p) - 128) < 12)
                ground = ground.united(QRect(x, y, 1, 1));
        }
    if (ground.width() < 64)
        return -1;
    // Its height follows from its width, the movie being of the output's shape.
    ground.setHeight(ground.width() * 9 / 16);
    // The button that folds the side panel lies over the band's last cell, which is always white: it is read as
    // such, and the number's cells stay as shown.
    QImage movie = screen.copy(ground);
    for (int y = movie.height() / 4; y < movie.height() * 3 / 4; ++y)
        for (int x = movie.width() * 19 / 20; x < movie.width(); ++x)
            movie.setPixel(x, y, qRgb(255, 255, 255));
    return test_support::movie_files::frameNumber(movie);
}

} // namespace live_preview
