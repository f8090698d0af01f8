/*
 * Looks a query parameter up by plain string splitting and returns at the first match, so later
 * duplicates are ignored.
 */
#include "libcore/misc/helpers/find_get_parameter.h"

#include <QStringList>

namespace core::misc::helpers {

QString findGETParameter(QString const& url, QString const& name)
{
    int const question = url.lastIndexOf(QLatin1Char('?'));
    if (question < 0 || question + 1 >= url.size()) {
        return QString();
    }
    QStringList const pieces = url.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (QString const& piece : pieces) {
        QStringList const parts = piece.split(QLatin1Char('='), Qt::SkipEmptyParts);
        // With empty parts dropped, "a=" gives one part and "a=b=c" three, so neither matches;
        // "a==b" gives two and yields "b".
        if (parts.size() == 2 && parts.at(0).compare(name, Qt::CaseInsensitive) == 0) {
            return parts.at(1);
        }
    }
    return QString();
}

} // namespace core::misc::helpers
