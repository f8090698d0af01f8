#pragma once

#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace widget_effects_test {

QColor const background(40, 40, 40);
QColor const content(200, 0, 0);

// A plain, opaque swatch inside a host of another colour, so that what the effect draws outside and inside the
// swatch's rectangle can both be read off one grab of the host.
struct EffectHost
{
    QWidget host;
    QWidget* swatch;

    explicit EffectHost(QRect const& swatchRect, QColor const& hostColor = background)
    {
        paint(&host, hostColor);
        host.resize(160, 100);
        swatch = new QWidget(&host);
        paint(swatch, content);
        swatch->setGeometry(swatchRect);
    }

    static void paint(QWidget* widget, QColor const& color)
    {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    }

    void setEffect(QGraphicsEffect* effect) { swatch->setGraphicsEffect(effect); }

    QImage grab() { return host.grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

using test_support::PaintCounter;

inline bool near(QRgb a, QColor const& b, int tolerance = 2)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

inline std::string describe(QRgb pixel)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).toStdString();
}

} // namespace widget_effects_test
