/*
 * Sets the page's picture and texts in the constructor, and sets the texts again on each language
 * change. changeEvent then hands the event on, so the base class handles it as well.
 */
#include "ui/tools/favorites/empty_dummy.h"

#include <QCoreApplication>
#include <QEvent>

namespace ui::tools::favorites {

EmptyDummy::EmptyDummy()
{
    setObjectName(QStringLiteral("favoritesEmptyDummy"));
    setSVGImage(QStringLiteral("tools/favorites/empty_favorites_96_96"));
    retranslateUI();
}

void EmptyDummy::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    Dummy::changeEvent(event);
}

void EmptyDummy::retranslateUI()
{
    setTitle(QCoreApplication::translate("Favorites", "You don't have favorite widgets yet"));
    // The text is plain, so escaping turns characters such as & in a translation into entities.
    setSubtitle(QCoreApplication::translate(
                    "Favorites", "Click on the icon at the top-right corner of the widget to add it to favorites.")
                    .toHtmlEscaped());
}

} // namespace ui::tools::favorites

#include "moc_empty_dummy.cpp"
