#pragma once

#include <QObject>

#include <memory>

namespace ui {

namespace common::theme {
class Theme;
}

class LanguageChangeWatch;

// The base of a custom widget's private Impl that must follow a switch of the interface language or of the theme.
// The widget owns its Impl through a pointer and deletes it itself; the Impl has no Qt parent. Both hooks run on
// the UI thread, once per switch; the base calls neither at construction, so an Impl that needs its texts or
// colours at once calls its hook at the end of its own constructor.
// The language hook runs from the event loop after the application object received QEvent::LanguageChange (Qt
// sends it when a translator is installed, removed or loaded anew, and the program posts one after it loaded a
// language), before any widget's changeEvent(); the newest Impl first, as Qt runs the application's event filters.
// An Impl made or destroyed by another's hook is left out of that change. The theme hook runs in the order the Impl
// objects were made.
class WidgetImplBase : public QObject
{
public:
    WidgetImplBase();
    ~WidgetImplBase() override;

    // Re-applies every translated text. Runs on every language change; must be safe to run again.
    virtual void retranslateUI();
    // Re-reads colours, fonts and icons. Runs on every theme change, when currentTheme() already gives the new one.
    virtual void updateTheme();

    // A new reference to the theme in force; it keeps describing that theme after a later switch.
    std::shared_ptr<common::theme::Theme> currentTheme() const;
    // A new reference to the built-in dark theme, whatever theme is in force.
    std::shared_ptr<common::theme::Theme> darkTheme() const;

private:
    std::unique_ptr<LanguageChangeWatch> const m_language;
};

} // namespace ui
