/*
 * Shows the engine's stored YouTube, Facebook and Twitch stream settings to the interface through
 * three QObjects that keep no values of their own. Each constructor finds its platform's settings
 * object through the core, holds a reference to it in its Impl and passes that object's change
 * signals on. Getters read from the settings and setters write to them; no setter emits a signal
 * itself, so the interface hears just what the settings object reports. Enumerations cross between
 * the facade and the web API by number, in both directions.
 */
#include "core/core/core.h"
#include "core/facade/streaming.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/stream_options.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_facebook.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"

#include <stdexcept>

namespace core::facade {

namespace {

namespace web = core::network::web::api;

// The facade's values are the web API's own.
template <typename Facade, typename Web> constexpr bool sameAsWeb(Facade facade, Web value)
{
    // The two enumerations are unrelated types, so they are compared as numbers. The result is
    // known at compile time, so a mismatch stops the build instead of changing a user's choice at
    // run time.
    return static_cast<std::int32_t>(facade) == static_cast<std::int32_t>(value);
}
// The casts in privacy(), setPrivacy() and the forwarded signal rest on this. Just the values
// listed are compared: one added to either enumeration needs its own line here.
static_assert(sameAsWeb(YoutubePrivacy::Public, web::YoutubePrivacy::Public) &&
              sameAsWeb(YoutubePrivacy::Unlisted, web::YoutubePrivacy::Unlisted) &&
              sameAsWeb(YoutubePrivacy::Private, web::YoutubePrivacy::Private));
static_assert(sameAsWeb(YoutubeMadeForKids::NotSpecified, web::YoutubeMadeForKids::NotSpecified) &&
              sameAsWeb(YoutubeMadeForKids::MadeForKids, web::YoutubeMadeForKids::MadeForKids) &&
              sameAsWeb(YoutubeMadeForKids::NotMadeForKids, web::YoutubeMadeForKids::NotMadeForKids));
// Some names differ between the two sides (Page is Accounts, Event is Events); the casts go by
// number, so the pairs are spelled out here.
static_assert(sameAsWeb(FacebookDestinationType::Timeline, web::facebook::StreamDestinationType::Timeline) &&
              sameAsWeb(FacebookDestinationType::Group, web::facebook::StreamDestinationType::Groups) &&
              sameAsWeb(FacebookDestinationType::Event, web::facebook::StreamDestinationType::Events) &&
              sameAsWeb(FacebookDestinationType::Page, web::facebook::StreamDestinationType::Accounts));
// Public pairs with Everyone and OnlyMe with Self; reordering either enumeration would otherwise
// widen or narrow a stream's audience unnoticed.
static_assert(sameAsWeb(FacebookPrivacy::Public, web::facebook::Privacy::Everyone) &&
              sameAsWeb(FacebookPrivacy::Friends, web::facebook::Privacy::AllFriends) &&
              sameAsWeb(FacebookPrivacy::FriendsOfFriends, web::facebook::Privacy::FriendsOfFriends) &&
              sameAsWeb(FacebookPrivacy::OnlyMe, web::facebook::Privacy::Self));

// Converts by number without a range check, so it fits just the enumeration pairs asserted above.
// From is deduced and callers name the target:
// asValue<web::facebook::Privacy>(FacebookPrivacy::OnlyMe) gives Self.
template <typename To, typename From> To asValue(From value)
{
    return static_cast<To>(static_cast<std::int32_t>(value));
}

// A value cast from outside its enumeration is refused here rather than stored as a number the stream requests
// cannot send.
template <typename Enum> bool isEnumerated(Enum value, Enum last)
{
    auto const number = static_cast<std::int32_t>(value);
    // Works for enumerations that run from 0 to last without gaps, where last is the highest
    // value. With a last of 2, the numbers 0, 1 and 2 pass, while -1 and 3 are refused.
    return number >= 0 && number <= static_cast<std::int32_t>(last);
}

// Both settings() and rtmp() are dereferenced at once, so the core must already have its settings
// when a description is built.
core::settings::Rtmp& descriptionStore(core::Core& root)
{
    return *root.settings()->rtmp();
}

} // namespace

// YouTube.

class YoutubeDescription::Impl
{
public:
    explicit Impl(core::Core& root) : settings(*descriptionStore(root).getYoutubeSettings()) {}
    // Borrowed, not owned: bound once at construction, so the settings object has to outlive this
    // one.
    core::settings::rtmp::Youtube& settings;
};

YoutubeDescription::YoutubeDescription(core::Core& root, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(root))
{
    using core::settings::rtmp::Youtube;
    // The static type Youtube is what the member pointers below are matched against, so a renamed
    // or retyped signal fails to compile.
    Youtube* const settings = &d->settings;
    // Signal connected straight to signal: the new value passes through with no slot between.
    connect(settings, &Youtube::titleChanged, this, &YoutubeDescription::titleChanged);
    connect(settings, &Youtube::descriptionChanged, this, &YoutubeDescription::descriptionChanged);
    // The two signals carry different enumeration types, so a lambda converts the value. Passing
    // this as the context ends the connection when the facade object is destroyed, before the
    // captured pointer could dangle.
    connect(settings, &Youtube::privacyChanged, this,
            [this](web::YoutubePrivacy value) { emit privacyChanged(asValue<YoutubePrivacy>(value)); });
    connect(settings, &Youtube::videoCategoryIdChanged, this, &YoutubeDescription::videoCategoryIdChanged);
    connect(settings, &Youtube::madeForKidsChanged, this,
            [this](web::YoutubeMadeForKids value) { emit madeForKidsChanged(asValue<YoutubeMadeForKids>(value)); });
    connect(settings, &Youtube::thumbnailFilenameChanged, this, &YoutubeDescription::thumbnailFilenameChanged);
    connect(settings, &Youtube::lowLatencyChanged, this, &YoutubeDescription::lowLatencyChanged);
    connect(settings, &Youtube::enableDVRChanged, this, &YoutubeDescription::enableDVRChanged);
    connect(settings, &Youtube::allowEmbeddingChanged, this, &YoutubeDescription::allowEmbeddingChanged);
}

// Defined here because unique_ptr can delete Impl only where its full definition is known.
YoutubeDescription::~YoutubeDescription() = default;

QString YoutubeDescription::title() const
{
    return d->settings.title();
}

void YoutubeDescription::setTitle(QString const& title)
{
    d->settings.setTitle(title);
}

QString YoutubeDescription::description() const
{
    return d->settings.description();
}

void YoutubeDescription::setDescription(QString const& description)
{
    d->settings.setDescription(description);
}

YoutubePrivacy YoutubeDescription::privacy() const
{
    return asValue<YoutubePrivacy>(d->settings.privacy());
}

// A value out of range is dropped silently: the stored privacy stays and the caller is not told.
void YoutubeDescription::setPrivacy(YoutubePrivacy privacy)
{
    // Private serves as the upper bound, so a value added after it is refused until the bound here
    // is moved.
    if (isEnumerated(privacy, YoutubePrivacy::Private))
        d->settings.setPrivacy(asValue<web::YoutubePrivacy>(privacy));
}

QString YoutubeDescription::videoCategoryId() const
{
    return d->settings.videoCategoryId();
}

void YoutubeDescription::setVideoCategoryId(QString const& id)
{
    d->settings.setVideoCategoryId(id);
}

YoutubeMadeForKids YoutubeDescription::madeForKids() const
{
    return asValue<YoutubeMadeForKids>(d->settings.madeForKids());
}

void YoutubeDescription::setMadeForKids(YoutubeMadeForKids value)
{
    // NotMadeForKids is the bound. NotSpecified passes too, so a choice made earlier can be taken
    // back.
    if (isEnumerated(value, YoutubeMadeForKids::NotMadeForKids))
        d->settings.setMadeForKids(asValue<web::YoutubeMadeForKids>(value));
}

QString YoutubeDescription::thumbnailFilename() const
{
    return d->settings.thumbnailFilename();
}

void YoutubeDescription::setThumbnailFilename(QString const& filename)
{
    d->settings.setThumbnailFilename(filename);
}

bool YoutubeDescription::isLowLatency() const
{
    return d->settings.isLowLatency();
}

void YoutubeDescription::setLowLatency(bool on)
{
    d->settings.setLowLatency(on);
}

bool YoutubeDescription::isDVREnabled() const
{
    return d->settings.isDVREnabled();
}

void YoutubeDescription::setEnableDVR(bool on)
{
    d->settings.setEnableDVR(on);
}

bool YoutubeDescription::isEmbeddingAllowed() const
{
    return d->settings.isEmbeddingAllowed();
}

void YoutubeDescription::setAllowEmbedding(bool on)
{
    d->settings.setAllowEmbedding(on);
}

// Facebook.

class FacebookDescription::Impl
{
public:
    explicit Impl(core::Core& root) : settings(*descriptionStore(root).getFacebookSettings()) {}
    core::settings::rtmp::Facebook& settings;
};

FacebookDescription::FacebookDescription(core::Core& root, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(root))
{
    using core::settings::rtmp::Facebook;
    // Title, description and the like are forwarded as they come; the two enumerations and the
    // destination need converting first.
    Facebook* const settings = &d->settings;
    connect(settings, &Facebook::streamTitleChanged, this, &FacebookDescription::streamTitleChanged);
    connect(settings, &Facebook::descriptionChanged, this, &FacebookDescription::descriptionChanged);
    connect(settings, &Facebook::privacyChanged, this,
            [this](web::facebook::Privacy value) { emit privacyChanged(asValue<FacebookPrivacy>(value)); });
    connect(settings, &Facebook::destinationTypeChanged, this, [this](web::facebook::StreamDestinationType value) {
        emit destinationTypeChanged(asValue<FacebookDestinationType>(value));
    });
    // The destination is a different struct on each side, so its id and name are copied into the
    // facade's own before the signal goes out.
    connect(settings, &Facebook::destinationChanged, this, [this](web::facebook::StreamDestination const& value) {
        emit destinationChanged(FacebookDestination{value.id, value.name});
    });
}

FacebookDescription::~FacebookDescription() = default;

QString FacebookDescription::streamTitle() const
{
    return d->settings.streamTitle();
}

void FacebookDescription::setStreamTitle(QString const& title)
{
    d->settings.setStreamTitle(title);
}

QString FacebookDescription::streamDescription() const
{
    return d->settings.streamDescription();
}

void FacebookDescription::setStreamDescription(QString const& description)
{
    d->settings.setStreamDescription(description);
}

FacebookPrivacy FacebookDescription::privacy() const
{
    return asValue<FacebookPrivacy>(d->settings.privacy());
}

void FacebookDescription::setPrivacy(FacebookPrivacy privacy)
{
    // OnlyMe is the upper bound of the four values paired with the web API's.
    if (isEnumerated(privacy, FacebookPrivacy::OnlyMe))
        d->settings.setPrivacy(asValue<web::facebook::Privacy>(privacy));
}

FacebookDestinationType FacebookDescription::currentDestinationType() const
{
    return asValue<FacebookDestinationType>(d->settings.currentDestinationType());
}

void FacebookDescription::setCurrentDestinationType(FacebookDestinationType type)
{
    // Checked before the try block, so a number outside the enumeration never reaches the settings
    // and leaves no log entry.
    if (!isEnumerated(type, FacebookDestinationType::Page))
        return;
    // A std::logic_error thrown by the settings is logged and ends here, so the caller sees a
    // normal return. Whether the type was taken shows in currentDestinationType(). Exceptions of
    // other kinds still pass through.
    try {
        d->settings.setCurrentDestinationType(asValue<web::facebook::StreamDestinationType>(type));
    } catch (std::logic_error const& e) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << "Facebook destination type not stored: " << e.what();
    }
}

FacebookDestination FacebookDescription::currentDestination() const
{
    // Fetched once into a local, so that id and name come from the same destination.
    web::facebook::StreamDestination const destination = d->settings.currentDestination();
    return FacebookDestination{destination.id, destination.name};
}

void FacebookDescription::setCurrentDestination(FacebookDestination const& destination)
{
    // Passed on without a check here: an empty id or name goes to the settings as it is.
    d->settings.setCurrentDestination(web::facebook::StreamDestination{destination.id, destination.name});
}

// Twitch.

class TwitchDescription::Impl
{
public:
    explicit Impl(core::Core& root) : settings(*descriptionStore(root).getTwitchSettings()) {}
    // Borrowed like the other two stores, and read anew by each getter, so no copy here can go
    // stale.
    core::settings::rtmp::Twitch& settings;
};

TwitchDescription::TwitchDescription(core::Core& root, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(root))
{
    using core::settings::rtmp::Twitch;
    Twitch* const settings = &d->settings;
    connect(settings, &Twitch::titleChanged, this, &TwitchDescription::titleChanged);
    connect(settings, &Twitch::gameChanged, this, &TwitchDescription::gameChanged);
    // One signal stands for both the server's name and its URL; a listener reads the two getters
    // again.
    connect(settings, &Twitch::serverChanged, this, &TwitchDescription::serverChanged);
}

TwitchDescription::~TwitchDescription() = default;

QString TwitchDescription::title() const
{
    return d->settings.title();
}

void TwitchDescription::setTitle(QString const& title)
{
    d->settings.setTitle(title);
}

QString TwitchDescription::game() const
{
    return d->settings.game();
}

void TwitchDescription::setGame(QString const& game)
{
    d->settings.setGame(game);
}

QString TwitchDescription::serverName() const
{
    return d->settings.getServerName();
}

QString TwitchDescription::serverUrl() const
{
    return d->settings.getServerUrl();
}

// Name and URL go in together, so a caller cannot change one without giving the other.
void TwitchDescription::setServer(QString const& name, QString const& url)
{
    d->settings.setServer(name, url);
}

} // namespace core::facade
