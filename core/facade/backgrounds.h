#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// Where a local background's file lives, and with it whether the user may delete it.
enum class LocalBackgroundType
{
    // The user's own files, in the "UserData" folder.
    UserData = 0,
    // Fetched from the web service, in the "Downloaded" folder.
    Downloaded = 1,
    // Shipped with the program, in the backgrounds folder itself; never deleted.
    BuiltIn = 2,
};

// One local background of the library. A default record (empty id) is the "not found" answer.
struct LocalBackground
{
    LocalBackgroundType type = LocalBackgroundType::UserData;
    QString id;
    QString name;
    QString filePath;

    bool isValid() const { return !id.isEmpty(); }
};

// What the web service says a downloadable background is.
enum class DownloadableMediaType
{
    Image = 1,
    Video = 2,
    // Any other type word of the service.
    Unknown = 3,
};

// One background the web service offers, with the service's values as sent.
struct DownloadableBackground
{
    QString id;
    QString name;
    QString thumbnailUrl;
    QString fileUrl;
    DownloadableMediaType mediaType = DownloadableMediaType::Unknown;
};

enum class DownloadableListStatus
{
    NotLoaded = 0,
    Loading = 1,
    Loaded = 2,
};

// A thumbnail that fills in later: pixmap() is null until pixmapChanged() came, once, on the interface thread (the
// picture itself may be null when the file could not be read). Held by whoever asked for it; the picture is made on
// the library's worker whether or not anyone still holds it.
class BackgroundThumbnail : public QObject
{
    Q_OBJECT

public:
    ~BackgroundThumbnail() override;

    QPixmap pixmap() const;
    bool isLoaded() const;

signals:
    void pixmapChanged();

private:
    friend class Backgrounds;
    BackgroundThumbnail();

    class Impl;
    std::unique_ptr<Impl> d;
};

// The interface's way to the background library of the virtual backgrounds: the local backgrounds (built-in,
// downloaded, the user's own), the list the web service offers and its downloads, the favourites and the
// thumbnails. Backgrounds are named by their library id; a downloaded background keeps the id the service gave it.
//
// Interface thread only, except what reads and writes the user's own files (calculateCustomBackgroundID,
// copyFileToCustomBackgrounds, importUserBackground) and the lookups and additions that go with them
// (localBackground, findIdByPath, addLocalBackground), which may run on any thread: the library guards its table
// itself, and this object keeps nothing of its own for them. Every engine report reaches the signals queued, on the
// interface thread, after the engine's own call has returned, whichever thread the engine made it on. Without a
// library (an engine root that failed to start it) every list is empty and every command is refused.
class Backgrounds : public QObject
{
    Q_OBJECT

public:
    explicit Backgrounds(core::Core& root, QObject* parent = nullptr);
    ~Backgrounds() override;

    bool isAvailable() const;

    // The local backgrounds.
    // In id order.
    QList<LocalBackground> localBackgrounds() const;
    // The default record for an empty or unknown id.
    LocalBackground localBackground(QString const& id) const;
    // The id of the background whose file is at the path (compared regardless of case); empty for none.
    QString findIdByPath(QString const& path) const;
    static bool isRemovableType(LocalBackgroundType type);
    // Deletes one of the user's own or downloaded backgrounds: its file, when that lies directly in its type's
    // folder, then its entry (localBackgroundRemoved follows). False for an empty or unknown id, a built-in
    // background, or a file that could not be deleted (the entry then stays).
    bool removeBackgroundAsUser(QString const& id);

    // The user's own files.
    // The lower-case hexadecimal MD5 of the file's whole content; empty when it cannot be read. Any thread.
    static QString calculateCustomBackgroundID(QString const& path);
    // Copies the file into the user's background folder as "<base name>__<id>.<suffix>" (through a temporary
    // folder, so that no half-written file is ever listed) and returns the copy's record, not yet in the library;
    // an invalid record when the file is missing or the copy fails. Any thread.
    static LocalBackground copyFileToCustomBackgrounds(QString const& path, QString const& id);
    // Puts the record into the library (localBackgroundAdded follows); false for an invalid record or an id the
    // library holds already, which stays as it is.
    bool addLocalBackground(LocalBackground const& background);
    // The whole import of a user's file: the library's entry when the same content is there already, otherwise the
    // copy made as copyFileToCustomBackgrounds makes it, added to the library; an invalid record when the file
    // could not be read or stored.
    LocalBackground importUserBackground(QString const& path);

    // The list the web service offers, in the service's order. A failed answer leaves the list as it was.
    DownloadableListStatus downloadableStatus() const;
    // Asks the service for the list ("get_vb_backgrounds"); nothing when no request can be sent.
    void loadDownloadable();
    QList<DownloadableBackground> downloadableBackgrounds() const;

    // Downloads of the listed backgrounds. A finished one stores the file in the "Downloaded" folder and puts it into
    // the library under the same id (localBackgroundAdded); nothing is left of a failed or cancelled one.
    // False when nothing was started: an id the list does not hold, one without a file address, a refused task.
    bool startDownload(QString const& id);
    // Stops the running download of the id; false when none runs.
    bool cancelDownload(QString const& id);
    bool isDownloading(QString const& id) const;
    // The running download's share done, 0 to 1; 0 when none runs.
    double downloadProgress(QString const& id) const;

    // The favourites, kept in the settings store. Adding an empty or present id, removing an absent one, does
    // nothing; the signals tell what changed.
    void addFavourite(QString const& id);
    void removeFavourite(QString const& id);
    bool isFavourite(QString const& id) const;

    // The thumbnail of a local or downloadable background, fitted to the size and cut to it; of a file for
    // thumbnailOfFile. Null only without a library.
    std::shared_ptr<BackgroundThumbnail> thumbnail(QString const& id, QSize size) const;
    std::shared_ptr<BackgroundThumbnail> thumbnailOfFile(QString const& path, QSize size) const;

signals:
    void localBackgroundAdded(QString const& id);
    void localBackgroundRemoved(QString const& id);

    void downloadableStatusChanged(core::facade::DownloadableListStatus status);
    // A new list arrived (also one equal to the last).
    void downloadableListChanged();

    void downloadStarted(QString const& id);
    void downloadProgressChanged(QString const& id, double progress);
    // success: the file is stored and its background is in the library.
    void downloadFinished(QString const& id, bool success);

    void favouriteAdded(QString const& id);
    void favouriteRemoved(QString const& id);
    // The whole set was read again from the settings store.
    void favouritesReset();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::DownloadableListStatus)
