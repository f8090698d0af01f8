/*
 * Passes notify() on as languageChanged() from one shared object; directly connected slots have
 * run when it returns.
 */
#include "ui/helpers/language_change_notifier.h"

namespace ui {

LanguageChangeNotifier* LanguageChangeNotifier::instance()
{
    static LanguageChangeNotifier notifier;
    return &notifier;
}

void LanguageChangeNotifier::notify()
{
    emit languageChanged();
}

} // namespace ui

#include "moc_language_change_notifier.cpp"
