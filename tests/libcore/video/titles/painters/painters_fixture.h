#pragma once

// What the painter tests share: a clock the test steps, real SVG pictures of one colour, and a title placed where
// a test can look at its pixels.

#include "libcore/video/titles/animation_clock.h"
#include "libcore/video/titles/records.h"

#include <QByteArray>
#include <QColor>
#include <QFontDatabase>
#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

namespace painters_fixture {

class SteppedClock final : public core::video::lower_third::IAnimationClock
{
public:
    qint64 nowMs() const override { return m_now.load(); }
    void step(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now{100000};
};

// A 4:1 SVG filled with one colour.
inline QByteArray solidSvg(QColor const& color)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\" "
                          "viewBox=\"0 0 400 100\"><rect width=\"400\" height=\"100\" fill=\"%1\"/></svg>")
        .arg(color.name())
        .toUtf8();
}

// An SVG whose fill comes from the title's background colour and opacity.
inline QByteArray placeholderSvg()
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\" "
                             "viewBox=\"0 0 400 100\"><rect width=\"400\" height=\"100\" "
                             "fill=\"{title-background-color}\" fill-opacity=\"{title-background-opacity}\"/></svg>");
}

inline void registerFonts()
{
    static bool const registered = [] {
        for (char const* face : {"Regular", "Medium"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto/Roboto-%1.ttf").arg(face));
        return true;
    }();
    (void)registered;
}

// The frame the tests draw into, and a point of it inside the title's background but away from its texts.
constexpr int frameWidth = 400;
constexpr int frameHeight = 200;
inline QPoint const backgroundPoint(60, 155);

inline QImage emptyFrame(int width = frameWidth, int height = frameHeight)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A title of width 0.5 with its bottom at 0.9 of the frame: on 400 x 200 its background covers (40, 130) to
// (240, 180). The text sits in the right half of the background.
inline core::video::lower_third::MetaInfo title(int id, core::video::lower_third::AnimationType type,
                                                QColor const& background = QColor(Qt::red))
{
    core::video::lower_third::MetaInfo info;
    info.id = id;
    info.name = QStringLiteral("Title %1").arg(id);
    info.animationType = type;
    info.vzlt2Path = QStringLiteral("/titles/test.vzlt2");
    info.generalSvgFile.name = QStringLiteral("general.svg");
    info.generalSvgFile.data = solidSvg(background);
    info.rectPosition = {0.1, 0.9, 0.5, 0.125};
    info.enabled = true;
    info.title.text = QStringLiteral("News");
    info.title.font = QFont(QStringLiteral("Roboto"));
    info.title.textColor = QColor(255, 255, 255, 200);
    info.title.backgroundColor = QColor(0, 0, 128, 100);
    info.title.rectPosition = {0.6, 0.9, 0.35, 0.6};
    info.subtitle.text = QStringLiteral("Later");
    info.subtitle.font = QFont(QStringLiteral("Roboto"));
    info.subtitle.textColor = QColor(255, 255, 0, 255);
    info.subtitle.backgroundColor = QColor(0, 128, 0, 50);
    info.subtitle.rectPosition = {0.6, 1.0, 0.35, 0.2};
    info.showSubtitle = false;
    return info;
}

inline core::video::lower_third::AnimationFile animationFile(QColor const& color, int timestampMs)
{
    core::video::lower_third::AnimationFile file;
    file.name = QStringLiteral("frame-%1.svg").arg(color.name().mid(1));
    file.data = solidSvg(color);
    file.timestampMs = timestampMs;
    return file;
}

// The colour at a point, unpremultiplied, ignoring small differences of antialiasing.
inline bool looksLike(QImage const& image, QPoint point, QColor const& expected)
{
    QColor const actual = image.pixelColor(point);
    return actual.alpha() > 240 && std::abs(actual.red() - expected.red()) < 8 &&
           std::abs(actual.green() - expected.green()) < 8 && std::abs(actual.blue() - expected.blue()) < 8;
}

inline bool isBlank(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace painters_fixture
