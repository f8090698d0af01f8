#include "ui/helpers/widget_impl_base.h"

#include "ui/application.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/language_change_watch.h"

namespace ui {

// The Impl has no widget to hear the language change from: it watches the application, through an object of its
// own so that an Impl's own event filter stays its own.
WidgetImplBase::WidgetImplBase()
    : QObject(nullptr), m_language(std::make_unique<LanguageChangeWatch>([this] { retranslateUI(); }))
{
    // A member-function pointer of a virtual operation calls the most-derived override; the connection ends with
    // this object.
    connect(app()->themeManager(), &common::theme::ThemeManager::themeChanged, this, &WidgetImplBase::updateTheme);
}

WidgetImplBase::~WidgetImplBase() = default;

void WidgetImplBase::retranslateUI() {}

void WidgetImplBase::updateTheme() {}

std::shared_ptr<common::theme::Theme> WidgetImplBase::currentTheme() const
{
    return app()->themeManager()->currentTheme();
}

std::shared_ptr<common::theme::Theme> WidgetImplBase::darkTheme() const
{
    return app()->themeManager()->vezmoraDarkTheme();
}

} // namespace ui
