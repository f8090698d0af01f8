#pragma once

#include <QSharedPointer>
#include <QString>

// The descriptions of the playlist's items: what an item is and where it lives, nothing that plays it.
namespace core::audio::source {

enum class Type : int
{
    no_source = 0,
    radio = 1,
    file = 2,
};

struct Info
{
    virtual ~Info();

    Type type = Type::no_source;
    // Given by the playlist when the item goes in; 0 until then.
    int identifier = 0;
    QString title;
    // The file path or the URL.
    QString location;

protected:
    Info(Type type, QString title, QString location);
};

// Title and location are both the URL.
struct RadioInfo : Info
{
    explicit RadioInfo(QString const& url);
};

struct FileInfo : Info
{
    // Title and duration come from the file's track information.
    explicit FileInfo(QString const& path);
    FileInfo(QString const& path, QString const& title, unsigned long durationMs);

    // Milliseconds.
    unsigned long duration = 0;
};

} // namespace core::audio::source

namespace core::audio {

struct TrackInfo
{
    QString title;
    // Milliseconds; 0 when it cannot be told.
    unsigned long duration = 0;
};

// The title is the file name without folder and without everything from its first dot. The duration, in
// milliseconds, is the file's as its container tells it; 0 for a file that is not media or cannot be opened.
TrackInfo trackInfo(QString const& path);

} // namespace core::audio
