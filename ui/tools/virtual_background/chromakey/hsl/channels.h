#pragma once

#include "ui/tools/virtual_background/chromakey/hsl/settings.h"

#include <QWidget>

#include <memory>

namespace ui::tools::virtual_background::chromakey::hsl {

class Curve;

// The hue strip: the hue scale under one key curve. A key range that straddles 0/360 degrees is shown in one piece
// by scrolling the scale (the view offset); dragging the strip beside the points pans scale and curve together,
// which changes no key value and emits nothing. A point at x shows the hue ((x / width - offset) mod 1) * 360.
class Hue : public QWidget
{
    Q_OBJECT

public:
    explicit Hue(QWidget* parent = nullptr);
    ~Hue() override;

    // Ignored while the user pans the strip.
    void setCurve(double center, double tolerance, double leftSoftness, double rightSoftness);
    // The center is not wrapped: it lies in (-1, 1] and is read modulo 1.
    void getCurve(double* center, double* tolerance, double* leftSoftness, double* rightSoftness) const;

    // How far the scale is scrolled, in [0, 1).
    double viewOffset() const;
    bool isPanning() const;
    Curve* curve() const;

signals:
    void curveModified();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The saturation strip: from grey to the full colour of the key hue.
class Saturation : public QWidget
{
    Q_OBJECT

public:
    explicit Saturation(QWidget* parent = nullptr);
    ~Saturation() override;

    void setCurve(double center, double tolerance, double leftSoftness, double rightSoftness);
    void getCurve(double* center, double* tolerance, double* leftSoftness, double* rightSoftness) const;
    // The key hue that colours the strip, taken modulo 1.
    void setHue(double hue);
    double hue() const;
    Curve* curve() const;

signals:
    void curveModified();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Curve* const m_curve;
    double m_hue = 0.5;
};

// The lightness strip: from dark to light grey.
class Lightness : public QWidget
{
    Q_OBJECT

public:
    explicit Lightness(QWidget* parent = nullptr);
    ~Lightness() override;

    void setCurve(double center, double tolerance, double leftSoftness, double rightSoftness);
    void getCurve(double* center, double* tolerance, double* leftSoftness, double* rightSoftness) const;
    Curve* curve() const;

signals:
    void curveModified();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Curve* const m_curve;
};

// The three strips, hue over saturation over lightness; the saturation strip takes its colour from the hue key.
class HsvChannels : public QWidget
{
    Q_OBJECT

public:
    explicit HsvChannels(QWidget* parent = nullptr);
    ~HsvChannels() override;

    void setHue(Filter const& filter);
    Filter hue() const;
    void setSaturation(Filter const& filter);
    Filter saturation() const;
    void setLuminance(Filter const& filter);
    Filter luminance() const;

    Hue* hueStrip() const;
    Saturation* saturationStrip() const;
    Lightness* lightnessStrip() const;

signals:
    void hueChanged();
    void saturationChanged();
    void luminanceChanged();

public slots:
    void onHueCurveModified();

private:
    Hue* const m_hue;
    Saturation* const m_saturation;
    Lightness* const m_lightness;
};

} // namespace ui::tools::virtual_background::chromakey::hsl
