#include "libcore/settings/streaming_twitch.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/streaming_store.h"

#include <QTextStream>

namespace core::settings::rtmp {

namespace {

QString const kTwitchTitle = QStringLiteral("streaming_title");
QString const kGame = QStringLiteral("name_of_game");
QString const kServerName = QStringLiteral("name_of_server");
QString const kServerUrl = QStringLiteral("server_url");

} // namespace

struct Twitch::Impl
{
    explicit Impl(Twitch* owner) : q(owner) {}

    Twitch* q;
    QString title;
    QString game;
    QString serverName;
    QString serverUrl;
};

Twitch::Twitch(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

Twitch::~Twitch() = default;

QString Twitch::title() const
{
    return d->title;
}

void Twitch::setTitle(QString const& title)
{
    if (core::settings::detail::changeStoredValue(*this, kTwitchTitle, d->title, title))
        emit titleChanged(title);
}

QString Twitch::game() const
{
    return d->game;
}

void Twitch::setGame(QString const& game)
{
    if (core::settings::detail::changeStoredValue(*this, kGame, d->game, game))
        emit gameChanged(game);
}

QString Twitch::getServerName() const
{
    return d->serverName;
}

QString Twitch::getServerUrl() const
{
    return d->serverUrl;
}

void Twitch::setServer(QString const& name, QString const& url)
{
    if (d->serverName == name && d->serverUrl == url)
        return;
    if (!detail::writeTogether(*this, {{kServerName, name}, {kServerUrl, url}}))
        return;
    d->serverName = name;
    d->serverUrl = url;
    emit serverChanged(name, url);
}

void Twitch::resetToDefault()
{
    TransactionGuard guard;
    if (!guard.isOpen())
        return;
    for (QString const& key : {kTwitchTitle, kGame, kServerName, kServerUrl}) {
        if (!deleteValue(key)) {
            P7::LogWrapper(P7::Error, vz::log::Channel::Settings, __LINE__, __FILE__, __func__).textStream()
                << "The Twitch value \"" << key << "\" could not be removed; the Twitch settings stay as they are";
            return;
        }
    }
    if (!guard.commit()) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Settings, __LINE__, __FILE__, __func__).textStream()
            << "Resetting the Twitch settings could not be committed; they stay as they are";
        return;
    }
    // A value counts as set once it is not null: even an empty text that was stored is announced as cleared.
    bool const titleWasSet = !d->title.isNull();
    bool const gameWasSet = !d->game.isNull();
    bool const serverWasSet = !d->serverName.isNull() || !d->serverUrl.isNull();
    d->title.clear();
    d->game.clear();
    d->serverName.clear();
    d->serverUrl.clear();
    if (titleWasSet)
        emit titleChanged(d->title);
    if (gameWasSet)
        emit gameChanged(d->game);
    if (serverWasSet)
        emit serverChanged(d->serverName, d->serverUrl);
}

void Twitch::loadFromSettings()
{
    d->title = getValue(kTwitchTitle, QString()).toString();
    d->game = getValue(kGame, QString()).toString();
    d->serverName = getValue(kServerName, QString()).toString();
    d->serverUrl = getValue(kServerUrl, QString()).toString();
}

bool Twitch::saveToSettings(bool full)
{
    if (!full)
        return true;
    return detail::saveAll(*this, {
                                      {kTwitchTitle, d->title},
                                      {kGame, d->game},
                                      {kServerName, d->serverName},
                                      {kServerUrl, d->serverUrl},
                                  });
}

} // namespace core::settings::rtmp

#include "moc_streaming_twitch.cpp"
