#pragma once

#include "libcore/video/paint/commands.h"
#include "libcore/video/paint/stamp_settings.h"

#include <QColor>
#include <QImage>
#include <QPointF>

#include <cstdint>
#include <memory>

namespace core::video::paint {

// A trail of stamp copies: each copy is one of the stamp's pictures chosen at random, at a random size, scattered
// at random around the pointer, and placed once the pointer has moved at least a pen width from the last copy.
// Copies are rendered once and kept with their position, so every redraw, undo and redo shows the same ones.
// No lock of its own: the drawing overlay calls every operation under its buffer lock.
class DrawStampCommand : public Command
{
public:
    // The colour is accepted for the common tool interface; the pictures are drawn in their own colours.
    DrawStampCommand(double weight, QColor const& color, StampSettings stampSettings);
    // With a fixed seed, for a trail that must come out the same every run.
    DrawStampCommand(double weight, QColor const& color, StampSettings stampSettings, std::uint32_t seed);
    ~DrawStampCommand() override;

    void addPoint(QPointF const& point) override;
    void redoCommand(QImage& image) override;
    void undoCommand(QImage& image) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::paint
