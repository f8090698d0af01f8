#pragma once

// The two shipped themes for tests that read the widgets' pictures in each of them, and the widget side of those
// readings. The measures themselves, which know only pixels, are tests/support/contrast.h.

#include "tests/support/contrast.h"
#include "tests/support/pointer.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace test_support {

// The two shipped themes by name, for tables of cases that run over both.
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

// The parameters of a suite that runs in each theme, and the suite's names for them (standard_night, standard_day).
inline auto bothThemes()
{
    return ::testing::Values(nightTheme(), dayTheme());
}

inline std::string themeParameterName(::testing::TestParamInfo<QString> const& info)
{
    return QString(info.param).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
}

// The two shipped themes by their enumeration, night first, for loops over both.
struct StandardThemeCase
{
    ui::common::theme::StandardTheme theme;
    char const* name;
};

inline StandardThemeCase const (&standardThemes())[2]
{
    static StandardThemeCase const themes[] = {{ui::common::theme::StandardTheme::night, "night"},
                                               {ui::common::theme::StandardTheme::day, "day"}};
    return themes;
}

inline QString themeTag(ui::common::theme::StandardTheme theme)
{
    return theme == ui::common::theme::StandardTheme::night ? QStringLiteral("night") : QStringLiteral("day");
}

// Switches the application's theme and lets the widgets' queued theme handlers run.
inline void useTheme(ui::Application& application, QString const& name)
{
    application.themeManager()->load(QStringLiteral(":/themes/%1.json").arg(name));
    QApplication::processEvents();
    QApplication::processEvents();
}

// The window ground the controls of a theme stand on.
inline QColor windowGround(ui::common::theme::Theme const& theme)
{
    return theme.backgroundMiddle();
}

// A child widget's area read in a picture of the window it lies in.
inline Reading readWidget(QImage const& windowPicture, QWidget* window, QWidget* part)
{
    return readArea(windowPicture, QRect(part->mapTo(window, QPoint(0, 0)), part->size()));
}

// The widget and its children painted on the given ground, as they show in a window of that colour.
inline QImage paintedOn(QWidget& widget, QColor const& ground)
{
    QImage image(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(widget.devicePixelRatioF());
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The pictures of a control at rest, under the pointer, pressed and disabled, painted on the ground: each state
// looks different from the one at rest, and disabled stands out less from the ground as a whole.
inline void expectStatesApart(QImage const& normal, QImage const& hover, QImage const& pressed, QImage const& disabled,
                              QColor const& ground)
{
    EXPECT_GT(differingPixels(normal, hover), 0) << "hover";
    EXPECT_GT(differingPixels(normal, pressed), 0) << "pressed";
    EXPECT_GT(differingPixels(normal, disabled), 0) << "disabled";
    EXPECT_LT(meanContrast(disabled, ground), meanContrast(normal, ground)) << "disabled is dimmer";
}

// A real application object with the store of built-in icons, in the theme named by the test's parameter, and the
// pointer away from every widget. A fixture that keeps widgets of its own deletes them before calling TearDown.
class InEachTheme : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        useTheme(*application, GetParam());
        moveCursorAway();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    std::unique_ptr<ui::Application> application;
};

} // namespace test_support
