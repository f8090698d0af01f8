#include "libcore/feature/shared_data_folder.h"

#include <QString>

#ifndef VZ_SHARED_DATA_ROOT
#define VZ_SHARED_DATA_ROOT "/usr/share/vezmora"
#endif

namespace core::feature {

QString sharedDataFolder(QString const& companyNameSystem, QString const& applicationName)
{
    QString folder = qEnvironmentVariable("VEZMORA_SHARED_HOME");
    if (!folder.isEmpty()) {
        // Callers append file names directly.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return folder;
    }
    // One arg() call, so that a "%" inside a name is never substituted again.
    return QStringLiteral(VZ_SHARED_DATA_ROOT) + QStringLiteral("/%1/%2/").arg(companyNameSystem, applicationName);
}

} // namespace core::feature
