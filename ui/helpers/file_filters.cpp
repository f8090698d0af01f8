#include "ui/helpers/file_filters.h"

#include "libcore/misc/file_kinds.h"

#include <QCoreApplication>
#include <QStringList>

namespace ui::helpers {

namespace {

QString patterns(QStringList const& extensions)
{
    QString list;
    for (QString const& extension : extensions)
        list += QStringLiteral("*.") + extension + QLatin1Char(' ');
    return list.trimmed();
}

} // namespace

QString openPresentationFilter()
{
    return QCoreApplication::translate("Mix", "Presentation (%1)").arg(patterns(core::misc::presentationExtensions()));
}

} // namespace ui::helpers
