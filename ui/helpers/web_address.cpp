#include "ui/helpers/web_address.h"

namespace ui::helpers {

bool isWebAddress(QUrl const& url)
{
    return url.isValid() && !url.host().isEmpty() && webDefaultPort(url.scheme()) > 0;
}

int webDefaultPort(QString const& scheme)
{
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return 443;
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        return 80;
    return -1;
}

} // namespace ui::helpers
