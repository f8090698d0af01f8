#include "libcore/video/chromakey/algorithm_type.h"

namespace core::video::chromakey {

namespace {

QString const yuvEllipsoidName = QStringLiteral("yuv_ellipsoid");
QString const hslKeyingName = QStringLiteral("hsl_keying");
QString const autosetupName = QStringLiteral("SetupMode_autosetup");
QString const pickerName = QStringLiteral("SetupMode_picker");

} // namespace

QString algorithmTypeToString(AlgorithmType type)
{
    switch (type) {
    case AlgorithmType::yuv_ellipsoid:
        return yuvEllipsoidName;
    case AlgorithmType::hsl_keying:
        return hslKeyingName;
    }
    return QString();
}

AlgorithmType algorithmTypeFromString(QString const& name)
{
    if (name == yuvEllipsoidName)
        return AlgorithmType::yuv_ellipsoid;
    return AlgorithmType::hsl_keying;
}

AlgorithmType defaultAlgorithmType()
{
    return AlgorithmType::hsl_keying;
}

QString setupModeToName(SetupMode mode)
{
    switch (mode) {
    case SetupMode::autosetup:
        return autosetupName;
    case SetupMode::picker:
        return pickerName;
    }
    return QString();
}

SetupMode setupModeFromName(QString const& name)
{
    return name == autosetupName ? SetupMode::autosetup : SetupMode::picker;
}

SetupMode defaultSetupMode()
{
    return SetupMode::picker;
}

} // namespace core::video::chromakey

#include "moc_i_algorithm_settings.cpp"
#include "moc_i_chromakey.cpp"
