#pragma once

// A video engine whose live output is one fixed picture, for the code that takes the engine's current frame.
// Header only: it is built on the engine interface, which the support library does not link; the tests that use
// it link the video library themselves.

#include "tests/support/neutral_core.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QVector>

#include <functional>

namespace test_support {

class PictureCore : public test_support::NeutralCore
{
public:
    // Vertical bars of barColors() across the whole frame.
    explicit PictureCore(QSize frameSize) : m_live(frameSize, QImage::Format_ARGB32_Premultiplied)
    {
        QPainter painter(&m_live);
        QVector<QColor> const colors = barColors();
        for (int i = 0; i < colors.size(); ++i)
            painter.fillRect(barRect(i), colors[i]);
    }

    static QVector<QColor> barColors() { return {Qt::red, Qt::green, Qt::blue, Qt::white}; }
    QRect barRect(int index) const
    {
        int const width = m_live.width() / barColors().size();
        return QRect(index * width, 0, width, m_live.height());
    }

    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    QSize frameSize() const override { return m_live.size(); }

    // As the engine does it: the live frame drawn over a fresh picture of the frame size.
    QImage takeSnapshot() override
    {
        ++m_grabs;
        QImage picture(frameSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        painter.drawImage(QRect(QPoint(0, 0), frameSize()), m_live);
        if (m_onGrab)
            m_onGrab();
        return picture;
    }

    int grabs() const { return m_grabs; }
    // Called inside every takeSnapshot(), for a caller that acts while the grab is under way.
    void setOnGrab(std::function<void()> onGrab) { m_onGrab = std::move(onGrab); }

private:
    QImage m_live;
    int m_grabs = 0;
    std::function<void()> m_onGrab;
};

} // namespace test_support
