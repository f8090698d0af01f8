#include "ui/helpers/widget_impl_base.h"

#include "ui/application.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/language_change_notifier.h"

namespace ui {

WidgetImplBase::WidgetImplBase() : QObject(nullptr)
{
    // Member-function pointers of virtual operations call the most-derived override; both connections end with
    // this object.
    connect(LanguageChangeNotifier::instance(), &LanguageChangeNotifier::languageChanged, this,
            &WidgetImplBase::retranslateUI);
    connect(app()->themeManager(), &common::theme::ThemeManager::themeChanged, this, &WidgetImplBase::updateTheme);
}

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
