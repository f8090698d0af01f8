#pragma once

// What the matting engine's tests share on every back-end: weights of a kind put where the engine looks for them
// (the private data folder's "matting" folder), a picture of a red figure on a dark ground, and what the threshold
// network must answer for it.

#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/weights_key.h"

#include "tests/support/matting_weights.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRectF>

#include <gtest/gtest.h>

#include <map>

namespace matting_engine_fixture {

using core::video::portrait_matting::mac::MPS;

// The files of a kind, made once per program.
inline test_support::MattingWeights const& weightsOf(QString const& kind)
{
    static test_support::TempFolder folder;
    static std::map<QString, test_support::MattingWeights> made;
    auto found = made.find(kind);
    if (found == made.end()) {
        found = made.emplace(kind, test_support::makeMattingWeights(
                                       kind, QString::fromStdString((folder.path() / kind.toStdString()).string()),
                                       QStringLiteral(VZ_MATTING_WEIGHTS_KEY), QStringLiteral(VZ_MATTING_WEIGHTS_IV)))
                    .first;
    }
    EXPECT_TRUE(found->second.error.isEmpty()) << found->second.error.toStdString();
    return found->second;
}

// Puts the weights of a kind (or, for an empty kind, none) into the engine's folder.
inline void installWeights(QString const& kind)
{
    QDir folder(MPS::weightsFolder());
    folder.removeRecursively();
    if (kind.isEmpty())
        return;
    ASSERT_TRUE(QDir().mkpath(MPS::weightsFolder()));
    auto const& made = weightsOf(kind);
    ASSERT_TRUE(QFile::copy(made.large, folder.filePath(MPS::weightsName(MPS::Model::Large))));
    ASSERT_TRUE(QFile::copy(made.small, folder.filePath(MPS::weightsName(MPS::Model::Small))));
}

inline QSize maskSizeOf(MPS::Model model)
{
    return model == MPS::Model::Small ? QSize(56, 56) : QSize(128, 72);
}

// The figure of the pictures below, in units of the picture: left, top, width, height. It lies off both centre
// lines, so that a picture read upside down or mirrored does not match.
inline QRectF const figure(0.125, 0.125, 0.375, 0.5);

// A dark picture (red 40) with a red figure (red 220) at `figure`; green and blue vary, which the threshold network
// ignores.
inline QImage redFigure(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            QPointF const at((x + 0.5) / size.width(), (y + 0.5) / size.height());
            row[x] = qRgba(figure.contains(at) ? 220 : 40, (x * 7) % 256, (y * 5) % 256, 255);
        }
    }
    return image;
}

// Expects the threshold network's mask of the figure: 255 well inside it, 0 well outside, where the mask covers
// `seen` (the region that was matted, in units of the picture).
inline void expectFigure(QImage const& mask, QRectF const& seen = QRectF(0, 0, 1, 1))
{
    ASSERT_EQ(mask.format(), QImage::Format_Grayscale8);
    double const margin = 0.08;
    QRectF const inside = figure.adjusted(margin, margin, -margin, -margin);
    QRectF const outside = figure.adjusted(-margin, -margin, margin, margin);
    int checkedInside = 0, checkedOutside = 0, wrong = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            QPointF const at(seen.x() + (x + 0.5) / mask.width() * seen.width(),
                             seen.y() + (y + 0.5) / mask.height() * seen.height());
            int const value = mask.constScanLine(y)[x];
            if (inside.contains(at)) {
                ++checkedInside;
                wrong += value != 255;
            } else if (!outside.contains(at)) {
                ++checkedOutside;
                wrong += value != 0;
            }
        }
    EXPECT_GT(checkedInside, 0);
    EXPECT_GT(checkedOutside, 0);
    EXPECT_EQ(wrong, 0) << "of " << checkedInside << " pixels inside and " << checkedOutside << " outside";
}

// Every value of a mask.
inline std::pair<int, int> rangeOf(QImage const& mask)
{
    int lowest = 255, highest = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            lowest = std::min(lowest, int(mask.constScanLine(y)[x]));
            highest = std::max(highest, int(mask.constScanLine(y)[x]));
        }
    return {lowest, highest};
}

} // namespace matting_engine_fixture
