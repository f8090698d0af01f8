#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <list>
#include <map>
#include <mutex>

// The local catalogue of virtual backgrounds: where their files live, how a file's name carries its id and
// display name, the start-up scan, imports, stored downloads and deletions, and the thread-safe record of all of
// them.
namespace core::video::virtual_background {

// Where a background's file lives and whether the user may delete it.
enum class BackgroundType : int
{
    User = 0,
    Downloaded = 1,
    Preinstalled = 2,
};

// One local background, copied freely. A default record (type 0, empty strings) is the "not found" answer.
struct BackgroundInfo
{
    BackgroundType type = BackgroundType::User;
    QString id;
    QString name;
    QString path;

    bool isValid() const { return !id.isEmpty(); }
};

// What a background file's name says: its id (empty when the name carries none) and its display name.
struct ParsedFileName
{
    QString id;
    QString name;
};

// The three types in the order every loop over them follows.
std::array<BackgroundType, 3> backgroundTypes();

// The type's folder, without a trailing "/"; empty for a value outside the enumeration.
QString folderPath(BackgroundType type);
// The type's folder for files still being written: folderPath joined with ".temp".
QString tempSubfolder(BackgroundType type);
// Deletes every type's ".temp" folder with all in it (what a crash left half-written).
void clearTempSubfolders();

// "name__id.suffix"; no dot when the suffix is empty or already starts with one. The parts are taken as given.
QString constructFileName(QString const& name, QString const& id, QString const& suffix);

// The parts of a file name made from outside text (a user's file name, the web service's name, hash and url), each
// reduced to one plain file-name part: no separator, reserved or control character, no dot, no run of "_" (which
// would read as the name/id separator), bounded in length. The name falls back to "Background"; an id that had to
// change becomes the MD5 of its text, so distinct ids stay distinct; the suffix keeps its last parts that survive.
QString plainName(QString const& name);
QString plainId(QString const& id);
QString plainSuffix(QString const& suffix);
// Reads a file name made by constructFileName back from a path (only the part before the first dot counts).
ParsedFileName parseFilePath(QString const& path);

// The MD5 of the file's whole content as 32 lower-case hexadecimal digits; empty when it cannot be opened.
QString calculateCustomBackgroundID(QString const& path);
// The MD5 of the bytes, in the same form.
QString calculateCustomBackgroundID(QByteArray const& bytes);

// The background files of the three folders (plain files of a supported suffix, hidden ones and subfolders left
// out), in type order and then name order. A file whose name carries no id is identified by the MD5 of its
// path: the scan reads no file contents.
std::list<BackgroundInfo> collectBackgroundInfos();

// Copies a user's file into the "UserData" folder under the given id; an invalid record when nothing was stored. A
// file of the same name there already (the id is the content's digest) is taken as the copy.
BackgroundInfo copyFileToCustomBackgrounds(QString const& sourcePath, QString const& id);

// Stores a downloaded background's bytes in the "Downloaded" folder and returns the final path (empty when
// nothing was stored). Name, id and suffix come from the web service, so each is first made one plain part of a
// file name: no folder separators, no dots or "__" of its own, no control or reserved characters, bounded in
// length; an id that had to be changed is replaced by the MD5 of what the service sent, so distinct ids stay
// distinct. parseFilePath of the returned path gives the id and name the file is known by from then on.
QString saveDownloadedBackground(QByteArray const& bytes, QString const& name, QString const& id,
                                 QString const& suffix);

// A file on its way into a background folder: written under the type's ".temp" folder, under a temporary name of
// its own, and renamed into place by commit(), so that a half-written file is never listed. A file still staged
// is deleted with the object.
class StagedFile
{
public:
    StagedFile(BackgroundType type, QString fileName);
    ~StagedFile();
    StagedFile(StagedFile const&) = delete;
    StagedFile& operator=(StagedFile const&) = delete;

    // Makes the temporary folder when it is missing; true when a file can be staged.
    bool prepare();
    QString tempPath() const;
    QString finalPath() const;
    // Renames the temporary file into place; refused when not staged or when the final file exists.
    bool commit();

private:
    BackgroundType m_type;
    QString m_fileName;
    QString m_tempName;
    bool m_staged = false;
};

// The catalogue of local backgrounds by id.
//
// Threads: called from the UI thread (reads, removals, imports), the thumbnail worker (reads) and the download
// workers (add). Every call holds the mutex for its whole run and does no disk I/O under it; added() and
// removed() are emitted after the mutex is released, on the calling thread (receivers on another thread get them
// queued).
class BackgroundExplorer : public QObject
{
    Q_OBJECT

public:
    // Invalid records are skipped; of a repeated id the later record stays.
    explicit BackgroundExplorer(std::list<BackgroundInfo> const& infos, QObject* parent = nullptr);

    std::list<BackgroundInfo> infoList() const;
    BackgroundInfo info(QString const& id) const;
    // The first id, in id order, whose path equals the given one regardless of case.
    QString findIDByPath(QString const& path) const;
    // False for an invalid record or an id already present (which stays as it is).
    bool add(BackgroundInfo const& info);
    bool remove(QString const& id);

    static bool isRemovableType(BackgroundType type);

signals:
    void added(QString const& id);
    void removed(QString const& id);

private:
    // A standard mutex, so that ThreadSanitizer sees what it orders.
    mutable std::mutex m_mutex;
    std::map<QString, BackgroundInfo> m_infos;
};

// Deletes a removable background at the user's request: its file when that lies directly in its type's folder,
// then its catalogue entry. False for an empty or unknown id, a preinstalled background, or a file that could not
// be deleted (the entry then stays).
bool removeBackgroundAsUser(QString const& id, BackgroundExplorer& explorer);

// The import the background panel makes of a user's file: the catalogue's entry when the same content is already
// there, otherwise a new user background added to the catalogue; an invalid record when the file could not be
// read or stored.
BackgroundInfo importUserBackground(QString const& sourcePath, BackgroundExplorer& explorer);

} // namespace core::video::virtual_background
