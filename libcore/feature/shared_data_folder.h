#pragma once

class QString;

namespace core::feature {

// The folder all users of the machine share for one company and application, ending in "/":
// $VEZMORA_SHARED_HOME when it is set (the whole folder), otherwise the installation's data root followed by
// "<company>/<application>/". Both the storage locations and the reader of "hidden-features.cfg" build on it, so
// the administrator's file is always found where the storage locations say it is.
QString sharedDataFolder(QString const& companyNameSystem, QString const& applicationName);

} // namespace core::feature
