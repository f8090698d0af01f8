#include "libcore/video/source/info/pocket_stage_info.h"

namespace core::video::source::info {

PocketStageInfo::PocketStageInfo(QString const& name, QString const& guid, int apiVersion)
    : DurationInfo(Type::PocketStage, name), m_guid(guid), m_apiVersion(apiVersion)
{}

PocketStageInfo::~PocketStageInfo() = default;

void PocketStageInfo::setApiVersion(int apiVersion)
{
    m_apiVersion = apiVersion;
}

void PocketStageInfo::setError(bool hasError)
{
    if (hasError == m_hasError)
        return;
    m_hasError = hasError;
    emit hasErrorChanged(hasError);
}

bool PocketStageInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && static_cast<PocketStageInfo const*>(other)->m_guid == m_guid;
}

} // namespace core::video::source::info

#include "moc_pocket_stage_info.cpp"
