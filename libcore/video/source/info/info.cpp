#include "libcore/video/source/info/info.h"

#include "libcore/video/source/info/crop_info.h"

namespace core::video::source::info {

Info::Info(Type type, QString const& name) : m_type(type), m_name(name)
{
    registerTypeMetaType();
}

Info::~Info() = default;

QString Info::typeName() const
{
    return info::typeName(m_type);
}

void Info::setName(QString const& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

bool Info::compare(Info const* other) const
{
    return other != nullptr && other->m_type == m_type && other->m_name == m_name;
}

bool Info::hasCropInfo() const
{
    return cropInfo() != nullptr;
}

CropInfo* Info::cropInfo()
{
    return nullptr;
}

CropInfo const* Info::cropInfo() const
{
    return const_cast<Info*>(this)->cropInfo();
}

DurationInfo::DurationInfo(Type type, QString const& name) : Info(type, name) {}

DurationInfo::~DurationInfo() = default;

void DurationInfo::setDuration(std::chrono::seconds duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationChanged();
}

bool DurationInfo::compare(Info const* other) const
{
    // Info::compare has matched the kinds, so the other descriptor is of this class as well.
    return Info::compare(other) && static_cast<DurationInfo const*>(other)->m_duration == m_duration;
}

struct CroppableSourceInfo::Impl
{
    CropInfo crop;
};

CroppableSourceInfo::CroppableSourceInfo(Type type, QString const& name) : Info(type, name), d(new Impl) {}

CroppableSourceInfo::~CroppableSourceInfo() = default;

bool CroppableSourceInfo::compare(Info const* other) const
{
    return Info::compare(other) && sameCroppedRect(*this, *other);
}

CropInfo* CroppableSourceInfo::cropInfo()
{
    return &d->crop;
}

bool sameCroppedRect(Info const& first, Info const& second)
{
    CropInfo const* const a = first.cropInfo();
    CropInfo const* const b = second.cropInfo();
    return a != nullptr && b != nullptr && a->croppedRect() == b->croppedRect();
}

} // namespace core::video::source::info

#include "moc_info.cpp"
