/*
 * Turns the stored interface language into a QLocale, read anew on each call, with the system's
 * locale when there is no settings store or no matching language.
 */
#include "core/facade/messaging.h"

#include "libcore/misc/language/language.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"

namespace core::facade {

QLocale Messaging::interfaceLocale() const
{
    core::settings::Settings* const store = core::settings::globalSettings();
    if (!store)
        return QLocale::system();
    QLocale::Language const language = core::misc::language::toQLocaleLang(store->general()->languageType());
    return language == QLocale::AnyLanguage ? QLocale::system() : QLocale(language);
}

} // namespace core::facade
