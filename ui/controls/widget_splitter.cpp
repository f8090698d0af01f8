#include "ui/controls/widget_splitter.h"

#include "ui/common/theme_access.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui::controls {

WidgetSplitter::WidgetSplitter(Qt::Orientation orientation, QWidget* parent)
    : WidgetSplitter(nullptr, orientation, parent)
{}

WidgetSplitter::WidgetSplitter(std::shared_ptr<common::theme::Theme> theme, Qt::Orientation orientation,
                               QWidget* parent)
    : QSplitter(orientation, parent), m_theme(std::move(theme))
{}

WidgetSplitter::~WidgetSplitter() = default;

QSplitterHandle* WidgetSplitter::createHandle()
{
    return new WidgetSplitterHandler(m_theme, orientation(), this);
}

WidgetSplitterHandler::WidgetSplitterHandler(std::shared_ptr<common::theme::Theme> theme, Qt::Orientation orientation,
                                             QSplitter* parent)
    : QSplitterHandle(orientation, parent), m_theme(std::move(theme))
{
    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();
}

WidgetSplitterHandler::~WidgetSplitterHandler() = default;

void WidgetSplitterHandler::onThemeChanged()
{
    std::shared_ptr<common::theme::Theme> const theme = m_theme ? m_theme : common::currentTheme();
    if (!theme)
        return;
    m_color = theme->backgroundDark();
    update();
}

void WidgetSplitterHandler::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), m_color);
}

} // namespace ui::controls
