#pragma once

#include "libcore/log/log_wrapper.h"

#include <QString>
#include <QTextStream>

namespace core::settings::detail {

// An error of a settings group, logged under "Settings" with the position of the code it is about.
inline void logError(P7::SourceLocation const& where, QString const& text)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where) << text;
}

} // namespace core::settings::detail
