#include "libcore/settings/streaming_facebook.h"

#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/streaming_store.h"

#include <stdexcept>

namespace core::settings::rtmp {

using core::network::web::api::facebook::Privacy;
using core::network::web::api::facebook::StreamDestination;
using core::network::web::api::facebook::StreamDestinationType;

namespace {

QString const kFacebookTitle = QStringLiteral("facebook_stream_title");
QString const kFacebookDescription = QStringLiteral("facebook_stream_description");
QString const kFacebookPrivacy = QStringLiteral("privacy");
QString const kDestinationType = QStringLiteral("current_stream_destination_type");
QString const kDestinationId = QStringLiteral("current_stream_destination_id");
QString const kDestinationName = QStringLiteral("current_stream_destination_name");

struct DestinationCode
{
    StreamDestinationType type;
    char const* code;
};

DestinationCode const kDestinationCodes[] = {
    {StreamDestinationType::Timeline, "my_page"},
    {StreamDestinationType::Groups, "group"},
    {StreamDestinationType::Events, "event"},
    {StreamDestinationType::Accounts, "account"},
};

QString destinationTypeCode(StreamDestinationType type)
{
    for (auto const& entry : kDestinationCodes) {
        if (entry.type == type)
            return QString::fromLatin1(entry.code);
    }
    throw std::logic_error("unknown destination type");
}

StreamDestinationType destinationTypeFromCode(QString const& code)
{
    for (auto const& entry : kDestinationCodes) {
        if (code == QLatin1String(entry.code))
            return entry.type;
    }
    return StreamDestinationType::Timeline;
}

void registerFacebookTypes()
{
    static bool const registered = [] {
        qRegisterMetaType<Privacy>("core::network::web::api::facebook::Privacy");
        qRegisterMetaTypeStreamOperators<Privacy>("core::network::web::api::facebook::Privacy");
        qRegisterMetaType<StreamDestinationType>("core::network::web::api::facebook::StreamDestinationType");
        qRegisterMetaType<StreamDestination>("core::network::web::api::facebook::StreamDestination");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

struct Facebook::Impl
{
    explicit Impl(Facebook* owner) : q(owner) { registerFacebookTypes(); }

    Facebook* q;
    QString title;
    QString description;
    Privacy privacy = Privacy::Everyone;
    StreamDestinationType destinationType = StreamDestinationType::Timeline;
    StreamDestination destination;
};

Facebook::Facebook(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this))
{
    // Unbound, this only yields the defaults; the RTMP settings load the real values once they know the id.
    loadFromSettings();
}

Facebook::~Facebook() = default;

QString Facebook::streamTitle() const
{
    return d->title;
}

void Facebook::setStreamTitle(QString const& title)
{
    if (core::settings::detail::changeStoredValue(*this, kFacebookTitle, d->title, title))
        emit streamTitleChanged(title);
}

QString Facebook::streamDescription() const
{
    return d->description;
}

void Facebook::setStreamDescription(QString const& description)
{
    if (core::settings::detail::changeStoredValue(*this, kFacebookDescription, d->description, description))
        emit descriptionChanged(description);
}

Privacy Facebook::privacy() const
{
    return d->privacy;
}

void Facebook::setPrivacy(Privacy privacy)
{
    if (core::settings::detail::changeStoredValue(*this, kFacebookPrivacy, d->privacy, privacy))
        emit privacyChanged(privacy);
}

StreamDestinationType Facebook::currentDestinationType() const
{
    return d->destinationType;
}

void Facebook::setCurrentDestinationType(StreamDestinationType type)
{
    QString const code = destinationTypeCode(type);
    if (core::settings::detail::changeStoredValue(*this, kDestinationType, d->destinationType, type, code))
        emit destinationTypeChanged(type);
}

StreamDestination Facebook::currentDestination() const
{
    return d->destination;
}

void Facebook::setCurrentDestination(StreamDestination const& destination)
{
    auto const write = [&] {
        return detail::writeTogether(*this, {{kDestinationId, destination.id}, {kDestinationName, destination.name}});
    };
    if (core::settings::detail::changeValue(d->destination, destination, write))
        emit destinationChanged(destination);
}

void Facebook::resetToDefault()
{
    setStreamTitle(QString());
    setStreamDescription(QString());
    setPrivacy(Privacy::Everyone);
    setCurrentDestinationType(StreamDestinationType::Timeline);
    setCurrentDestination(StreamDestination{});
}

void Facebook::loadFromSettings()
{
    d->title = getValue(kFacebookTitle, QString()).toString();
    d->description = getValue(kFacebookDescription, QString()).toString();
    d->privacy = detail::toEnum<Privacy>(getValue(kFacebookPrivacy, QVariant::fromValue(Privacy::Everyone)));
    d->destinationType = destinationTypeFromCode(getValue(kDestinationType).toString());
    d->destination.id = getValue(kDestinationId, QString()).toString();
    d->destination.name = getValue(kDestinationName, QString()).toString();
}

bool Facebook::saveToSettings(bool full)
{
    if (!full)
        return true;
    QString const code = destinationTypeCode(d->destinationType);
    return detail::saveAll(*this, {
                                      {kFacebookTitle, d->title},
                                      {kFacebookDescription, d->description},
                                      {kFacebookPrivacy, QVariant::fromValue(d->privacy)},
                                      {kDestinationType, code},
                                      {kDestinationId, d->destination.id},
                                      {kDestinationName, d->destination.name},
                                  });
}

} // namespace core::settings::rtmp

#include "moc_streaming_facebook.cpp"
