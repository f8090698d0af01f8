#pragma once

#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

#include <ostream>

namespace test_support {

// The two shipped themes, for tables of cases that run over both.
inline QString const& nightTheme()
{
    static QString const name = QStringLiteral("standard-night");
    return name;
}

inline QString const& dayTheme()
{
    static QString const name = QStringLiteral("standard-day");
    return name;
}

// Switches the application's theme and lets the widgets' queued theme handlers run.
inline void useTheme(ui::Application& application, QString const& name)
{
    application.themeManager()->load(QStringLiteral(":/themes/%1.json").arg(name));
    QApplication::processEvents();
    QApplication::processEvents();
}

// What a person sees of a text or an icon in an area of a picture: its ground and the ink that stands out most
// from it, as the shared measure finds them.
struct Reading
{
    QColor ground;
    QColor ink;
    double ratio = 1.0;
};

inline std::ostream& operator<<(std::ostream& os, Reading const& reading)
{
    return os << reading.ink.name().toStdString() << " on " << reading.ground.name().toStdString() << " reads "
              << reading.ratio << ":1";
}

inline Reading readArea(QImage const& picture, QRect const& area)
{
    TextContrast const measured = measureTextContrast(picture, area);
    return Reading{measured.background, measured.text, measured.ratio};
}

// A child widget's area read in a picture of the window it lies in.
inline Reading readWidget(QImage const& windowPicture, QWidget* window, QWidget* part)
{
    return readArea(windowPicture, QRect(part->mapTo(window, QPoint(0, 0)), part->size()));
}

// A translucent window's picture laid over the ground it floats above, as a person sees it.
inline QImage overGround(QImage const& picture, QColor const& ground)
{
    QImage seen(picture.size(), QImage::Format_ARGB32);
    seen.fill(ground);
    QPainter(&seen).drawImage(0, 0, picture);
    return seen;
}

} // namespace test_support
