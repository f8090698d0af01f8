#pragma once

// Pictures of the properties views for a person to look at, in both built-in themes: the lite layout's tool
// windows and the regular layout's column with its tools list, a panel in place and the floating background
// panel. A program runs at one DPI: the 100 % and 200 % sheets are two entries, each with its QT_FONT_DPI.

#include "tests/ui/main/properties/views_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/helpers/dpi.h"
#include "ui/main/properties_widget_lite.h"
#include "ui/main/properties_widget_regular.h"
#include "ui/application.h"

#include <QVBoxLayout>

namespace pictures_sheet {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;

class PropertiesSheet : public views_fixture::PropertiesViews
{
protected:
    void keepBothThemes(QWidget& widget, QString const& name, QString const& scale)
    {
        for (bool const night : {false, true}) {
            useTheme(night);
            // The host stands for the left panel the column lies on; the switch slides to where it belongs.
            QPalette palette = host->palette();
            palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundDark());
            host->setPalette(palette);
            host->setAutoFillBackground(true);
            stepAt(m_now + 1000);
            widget.repaint();
            QApplication::processEvents();
            test_support::keepWidgetPicture(
                widget, QStringLiteral("properties_%1_%2_%3").arg(name, night ? "night" : "day", scale));
        }
        useTheme(false);
    }

    void keepToolWindow(QString const& name, QString const& scale)
    {
        ui::controls::FloatingWidget* const window = theToolWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        keepBothThemes(*window, name, scale);
    }

    void drawLite(QString const& scale)
    {
        host->resize(ui::helpers::considerDpi(QSize(555, 710)));
        showHost();
        auto* const lite = new ui::main::PropertiesWidgetLite(engine->core(), ui::app(), content);
        engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text));
        flushDeletes();
        keepToolWindow(QStringLiteral("lite_text"), scale);
        engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Time));
        flushDeletes();
        // The time panel rolls its clock page out as it opens.
        QTest::qWait(500);
        keepToolWindow(QStringLiteral("lite_time"), scale);
        engine->controller()->selectLayer(layer());
        engine->tools()->selectTool(IToolSelection::BackgroundTool);
        flushDeletes();
        keepToolWindow(QStringLiteral("lite_virtual_background"), scale);
        delete lite;
        engine->tools()->selectTool(IToolSelection::LayerSettings);
        flushDeletes();
    }

    void drawRegular(QString const& scale)
    {
        host->resize(ui::helpers::considerDpi(QSize(1067, 600)));
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* const view = new ui::main::PropertiesWidgetRegular(engine->core(), ui::app(), content);
        view->setFixedWidth(ui::helpers::considerDpiX(300));
        column->addWidget(view, 0, Qt::AlignRight);
        engine->controller()->selectLayer(layer());
        showHost();
        flushDeletes();
        keepBothThemes(*view, QStringLiteral("regular_tools"), scale);
        engine->controller()->selectObject(engine->addObject(IObjectItem::Type::Text));
        flushDeletes();
        keepBothThemes(*view, QStringLiteral("regular_text"), scale);
        view->showVirtualBackgroundSettings();
        flushDeletes();
        keepToolWindow(QStringLiteral("regular_virtual_background"), scale);
    }
};

} // namespace pictures_sheet
