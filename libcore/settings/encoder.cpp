#include "libcore/settings/encoder.h"

#include "libcore/settings/detail/value_change.h"

#include <algorithm>

namespace core::settings {

namespace {

QString const kVideoBitrate = QStringLiteral("video_bitrate");
QString const kMaxVideoBitrate = QStringLiteral("max_video_bitrate");
QString const kAudioBitrate = QStringLiteral("audio_bitrate");
QString const kAudioBitrateType = QStringLiteral("audio_bitrate_type");
QString const kAudioSoundQuality = QStringLiteral("audio_sound_quality");

// A stored number, or nothing when the value is missing or does not convert.
bool storedNumber(core::AppSettingsObject const& object, QString const& key, unsigned int& number)
{
    bool found = false;
    QVariant const value = object.getValue(key, QVariant(), &found);
    if (!found)
        return false;
    bool ok = false;
    unsigned int const converted = value.toUInt(&ok);
    if (ok)
        number = converted;
    return ok;
}

unsigned int validSoundQuality(unsigned int quality)
{
    return quality <= Encoder::maxValueAudioSoundQuality() ? quality : Encoder::defaultAudioSoundQualityForVBR();
}

} // namespace

struct Encoder::Impl
{
    Encoder* q;
    BitrateProvider defaultVideo;
    BitrateProvider defaultMaxVideo;
    BitrateProvider minVideo;
    BitrateProvider maxVideo;

    unsigned int videoBitrate = 0;
    unsigned int maxVideoBitrate = 0;
    unsigned int audioBitrate = Encoder::defaultAudioBitrate();
    core::media::encoder::AACBitrateType audioBitrateType = core::media::encoder::AACBitrateType::Constant;
};

Encoder::Encoder(BitrateProvider defaultVideoBitrate, BitrateProvider defaultMaxVideoBitrate,
                 BitrateProvider minVideoBitrate, BitrateProvider maxVideoBitrate)
    : d(new Impl{this, std::move(defaultVideoBitrate), std::move(defaultMaxVideoBitrate), std::move(minVideoBitrate),
                 std::move(maxVideoBitrate)})
{}

Encoder::~Encoder() = default;

unsigned int Encoder::defaultAudioBitrate()
{
    return 128;
}

unsigned int Encoder::defaultAudioSoundQualityForVBR()
{
    return 90;
}

unsigned int Encoder::minValueAudioSoundQuality()
{
    return 0;
}

unsigned int Encoder::maxValueAudioSoundQuality()
{
    return 127;
}

QList<unsigned int> const& Encoder::audioBitratesAvailable()
{
    static QList<unsigned int> const rates{96, 128, 160, 192, 320};
    return rates;
}

unsigned int Encoder::videoBitrate() const
{
    return d->videoBitrate;
}

void Encoder::setVideoBitrate(unsigned int bitrate)
{
    unsigned int const rate = std::min(std::max(bitrate, d->minVideo()), d->maxVideo());
    if (rate == d->videoBitrate)
        return;
    unsigned int const maximum = std::max(d->maxVideoBitrate, rate);

    // The pair is stored together or not at all, so that the store never holds a rate the cache does not.
    AppSettingsObject::TransactionGuard guard;
    bool stored = detail::writeStoredValue(*this, kVideoBitrate, QVariant(rate)) &&
                  detail::writeStoredValue(*this, kMaxVideoBitrate, QVariant(maximum));
    if (stored && guard.isOpen())
        stored = guard.commit();
    if (!stored)
        return;
    d->videoBitrate = rate;
    d->maxVideoBitrate = maximum;
    emit videoBitrateChanged();
}

unsigned int Encoder::audioBitrate() const
{
    return d->audioBitrate;
}

void Encoder::setAudioBitrate(unsigned int bitrate)
{
    unsigned int const rate = audioBitratesAvailable().contains(bitrate) ? bitrate : defaultAudioBitrate();
    if (detail::changeStoredValue(*this, kAudioBitrate, d->audioBitrate, rate))
        emit audioBitrateChanged();
}

core::media::encoder::AACBitrateType Encoder::audioBitrateType() const
{
    return d->audioBitrateType;
}

void Encoder::setAudioBitrateType(core::media::encoder::AACBitrateType type)
{
    if (detail::changeStoredValue(*this, kAudioBitrateType, d->audioBitrateType, type, static_cast<int>(type)))
        emit audioBitrateChanged();
}

unsigned int Encoder::audioSoundQualityForVBR() const
{
    unsigned int quality = defaultAudioSoundQualityForVBR();
    storedNumber(*this, kAudioSoundQuality, quality);
    return validSoundQuality(quality);
}

void Encoder::setAudioSoundQualityForVBR(unsigned int quality)
{
    // Not cached, so there is nothing to compare with: every call writes and signals.
    if (detail::writeStoredValue(*this, kAudioSoundQuality, QVariant(validSoundQuality(quality))))
        emit audioBitrateChanged();
}

unsigned int Encoder::minValueVideoBitrate() const
{
    return d->minVideo();
}

unsigned int Encoder::maxValueVideoBitrate() const
{
    return d->maxVideo();
}

void Encoder::resetToDefaults()
{
    // The maximum stays where the user raised it; only the rates themselves go back.
    setVideoBitrate(d->defaultVideo());
    setAudioBitrate(defaultAudioBitrate());
    setAudioSoundQualityForVBR(defaultAudioSoundQualityForVBR());
    setAudioBitrateType(core::media::encoder::AACBitrateType::Constant);
}

void Encoder::loadFromSettings()
{
    unsigned int audio = 0;
    if (!storedNumber(*this, kAudioBitrate, audio) || !audioBitratesAvailable().contains(audio))
        audio = defaultAudioBitrate();

    unsigned int video = 0;
    if (!storedNumber(*this, kVideoBitrate, video) || video < d->minVideo() || video > d->maxVideo())
        video = d->defaultVideo();

    unsigned int maximum = 0;
    if (!storedNumber(*this, kMaxVideoBitrate, maximum) || maximum < video || maximum > d->maxVideo())
        maximum = std::max(d->defaultMaxVideo(), video);

    unsigned int type = 0;
    if (!storedNumber(*this, kAudioBitrateType, type))
        type = 0;

    d->audioBitrate = audio;
    d->videoBitrate = video;
    d->maxVideoBitrate = maximum;
    d->audioBitrateType = static_cast<core::media::encoder::AACBitrateType>(type);
}

bool Encoder::saveToSettings(bool full)
{
    if (!full)
        return true;
    bool const video = detail::writeStoredValue(*this, kVideoBitrate, QVariant(d->videoBitrate));
    bool const maximum = detail::writeStoredValue(*this, kMaxVideoBitrate, QVariant(d->maxVideoBitrate));
    bool const audio = detail::writeStoredValue(*this, kAudioBitrate, QVariant(d->audioBitrate));
    return video && maximum && audio;
}

} // namespace core::settings

#include "moc_encoder.cpp"
