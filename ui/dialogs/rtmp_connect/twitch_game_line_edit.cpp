/*
 * Feeds an autofill field with game names from the web service and from a cache of earlier
 * answers. Each edit first offers what the cache has, then asks the service at once or, while the
 * timer runs, leaves a mark that makes the timeout ask for the text standing then. Answers come
 * back through a signal of the shared streaming facade and are told apart by ticket. A usable
 * answer enters the cache and renews the suggestions, even when the text has moved on meanwhile.
 */
#include "ui/dialogs/rtmp_connect/twitch_game_line_edit.h"

#include "core/facade/streaming.h"
#include "libcore/log/log_wrapper.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QTimer>

namespace ui::dialogs::rtmp_connect {

namespace {

// The text asked for, as typed, and the names answered, in answer order.
using TwitchGameAnswer = QPair<QString, QStringList>;

constexpr int kTwitchGameCacheSize = 100;
constexpr int kTwitchGameSuggestions = 50;

// Newest first; shared by every game field for the whole run.
QList<TwitchGameAnswer>& twitchGameCache()
{
    static QList<TwitchGameAnswer> cache;
    return cache;
}

bool sameGameText(QString const& a, QString const& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An answer for a text already cached, in any letter case, replaces the old one and moves to the
// front. Otherwise a full cache drops its last entry: 100 become 99, and the new one makes 100
// again. Lookups do not change the order.
void cacheTwitchGames(QString const& namePart, QStringList const& games)
{
    QList<TwitchGameAnswer>& cache = twitchGameCache();
    for (int i = 0; i < cache.size(); ++i) {
        if (sameGameText(cache[i].first, namePart)) {
            cache.removeAt(i);
            break;
        }
    }
    while (cache.size() >= kTwitchGameCacheSize)
        cache.removeLast();
    cache.prepend({namePart, games});
}

bool acceptEveryGame(QString const&, QString const&)
{
    return true;
}

bool gameStartsWithText(QString const& item, QString const& text)
{
    return item.startsWith(text, Qt::CaseInsensitive);
}

} // namespace

class TwitchGameLineEdit::Impl : public QObject
{
public:
    Impl(TwitchGameLineEdit* field, core::facade::Streaming* streaming)
        : field(field), streaming(streaming), timer(*new QTimer(field))
    {
        // A child of the field, named, so that a test can wait for the window's end.
        timer.setObjectName(QStringLiteral("gameRequestWindow"));
        timer.setSingleShot(true);
        timer.setInterval(950);
        // Typing "h" at 0 ms asks at once; "ha" at 200 ms and "hal" at 500 ms only set pending,
        // and at 950 ms "hal" alone is asked. With nothing pending, or the field emptied, the
        // timer stays stopped and the next edit asks immediately.
        connect(&timer, &QTimer::timeout, this, [this] {
            if (!pending)
                return;
            pending = false;
            QString const text = this->field->text();
            if (!text.isEmpty()) {
                request(text);
                timer.start();
            }
        });
        if (streaming)
            connect(streaming, &core::facade::Streaming::twitchGamesReceived, this, &Impl::answered);
    }

    void edited()
    {
        QString const text = field->text();
        if (text.isEmpty())
            return;
        suggestFromCache(text);
        if (timer.isActive()) {
            pending = true;
        } else {
            request(text);
            timer.start();
        }
    }

    void request(QString const& text)
    {
        if (!streaming)
            return;
        // A ticket of 0 is not recorded, so no answer is awaited for it.
        int const ticket = streaming->requestTwitchGames(text);
        if (ticket != 0)
            tickets.insert(ticket);
    }

    void answered(int ticket, int error, QString const& namePart, QStringList const& games)
    {
        // Every game field hears every answer; one whose ticket is not in the set belongs to
        // another field or was already handled.
        if (!tickets.remove(ticket))
            return;
        if (error != 0) {
            VZ_LOG(P7::Error, vz::log::Channel::Streaming) << "Error in requesting game list from twitch: " << error;
            return;
        }
        // An empty answer is not cached, so the same text is asked again when typed later.
        if (games.isEmpty())
            return;
        cacheTwitchGames(namePart, games);
        if (sameGameText(namePart, field->text()))
            offer(games, &acceptEveryGame);
        else
            suggestFromCache(field->text());
    }

    void suggestFromCache(QString const& text)
    {
        // An answer to exactly this text is offered whole, including names that do not begin with
        // the text.
        QList<TwitchGameAnswer> const& cache = twitchGameCache();
        for (TwitchGameAnswer const& entry : cache) {
            if (sameGameText(entry.first, text)) {
                offer(entry.second, &acceptEveryGame);
                return;
            }
        }
        // Otherwise names that begin with the text are gathered from all answers, newest first and
        // without repeats, up to 50. With "ha" answered by Halo and Hades, typing "hal" offers
        // Halo before the service replies.
        QStringList names;
        QSet<QString> seen;
        for (TwitchGameAnswer const& entry : cache) {
            for (QString const& name : entry.second) {
                if (!gameStartsWithText(name, text) || seen.contains(name))
                    continue;
                seen.insert(name);
                names.append(name);
                if (names.size() == kTwitchGameSuggestions)
                    break;
            }
            if (names.size() == kTwitchGameSuggestions)
                break;
        }
        offer(names, &gameStartsWithText);
    }

    void offer(QStringList const& names, bool (*filter)(QString const&, QString const&))
    {
        // The items are handed over only when they differ, but the filter is set each time, since
        // the same names can come from an exact answer or from the prefix search.
        if (names != suggestions) {
            suggestions = names;
            field->setAutofillItems(names);
        }
        field->setFilter(filter);
    }

    TwitchGameLineEdit* const field;
    core::facade::Streaming* const streaming;
    QStringList suggestions;
    QTimer& timer;
    bool pending = false;
    QSet<int> tickets;
};

TwitchGameLineEdit::TwitchGameLineEdit(core::facade::Streaming* streaming) : d(std::make_unique<Impl>(this, streaming))
{}

TwitchGameLineEdit::~TwitchGameLineEdit() = default;

void TwitchGameLineEdit::textChangedEvent()
{
    // The suggestions are renewed first, so that the base class handles the edit with the items
    // and filter for the new text.
    d->edited();
    AutofillLineEdit::textChangedEvent();
}

void TwitchGameLineEdit::focusOutEvent(QFocusEvent* event)
{
    emit focusOut();
    AutofillLineEdit::focusOutEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_twitch_game_line_edit.cpp"
