#include "ui/connect_tab/messenger.h"

#include <QLatin1String>

namespace ui::connect_tab {

bool parseUrl(QString url, Messenger& messenger)
{
    struct Marker
    {
        QLatin1String text;
        Messenger messenger;
    };
    // The page's links may carry more than one marker; the first in this order wins.
    static Marker const markers[] = {
        {QLatin1String("vzct=aim"), Messenger::Aim},     {QLatin1String("vzct=icq"), Messenger::Icq},
        {QLatin1String("vzct=oovoo"), Messenger::OoVoo}, {QLatin1String("vzct=skype"), Messenger::Skype},
        {QLatin1String("vzct=yahoo"), Messenger::Yahoo}, {QLatin1String("vzct=zoosk"), Messenger::Zoosk},
    };
    for (Marker const& marker : markers) {
        if (url.contains(marker.text, Qt::CaseSensitive)) {
            messenger = marker.messenger;
            return true;
        }
    }
    return false;
}

} // namespace ui::connect_tab
