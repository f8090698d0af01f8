#include "libcore/telemetry/telemetry_factory.h"

#include "libcore/telemetry/telemetry_cpu_info.h"

namespace core::telemetry {

std::unique_ptr<ITelemetryCpuInfo> TelemetryFactory::createCpuInfo()
{
    return std::make_unique<TelemetryCpuInfo>();
}

} // namespace core::telemetry
