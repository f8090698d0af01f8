#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// File and folder operations shared by the engine. None of them shows anything to the user; failures are
// answered by the return value, never by an exception.
namespace core::misc {

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool createFolder(QString const& path);
// Deletes a file, or a folder with everything in it. Symbolic links are removed, never followed. Whatever
// cannot be removed stays; a path that does not exist is left alone.
void removeFileOrDirectory(QString const& path);
bool isFileExists(QString const& path);
// The files of a folder, sorted by name, hidden ones left out; with recursive, those of its sub-folders in
// place of each sub-folder. A file path gives itself; anything else an empty list.
QStringList filesInFolder(QString const& path, bool recursive, bool nativeSeparators);
// Writes one compiled-in resource out to a file, replacing it whole. false, with the file untouched, when the
// resource names nothing or the file cannot be written.
bool saveResource(QString const& resourcePath, QString const& filePath);
// folder + "/" + a file name not yet taken in it: baseName + suffix, else baseName_1 + suffix and so on. The
// suffix carries its own dot (".vzv"). Nothing is created.
QString generateUniquePath(QString const& folder, QString const& baseName, QString const& suffix);
// The characters no file name may hold here or on the systems files are shared with: < > : " \ / | ? *
bool isReservedFileCharacter(QChar c);
// Turns a name the user typed into a file base name that stays inside its folder.
QString removeReservedFileCharacters(QString const& name);
// The file base name a pattern the user typed gives, for files numbered and given an extension in one folder: the
// reserved characters and control codes go, blanks and dots around it too, and it is cut short (by whole
// characters) so that the name with a number and an extension of up to 16 bytes stays within the file system's
// 255 bytes. A pattern of which nothing is left gives the fallback.
QString plainFileBaseName(QString const& pattern, QString const& fallback);
// True for paths that start with ":" or "qrc:".
bool isQtResource(QString const& path);
// Whether the path names an entry inside the folder (at any depth), or directly inside it, judged on the paths the
// file system resolves, so that neither "..", "." nor a link can lead out. The entry itself need not exist yet (its
// folder is resolved instead, and its own name must be plain); the folder must exist.
bool isInsideFolder(QString const& path, QString const& folder);
bool liesDirectlyIn(QString const& path, QString const& folder);
// The whole file, or an empty array when it cannot be read.
QByteArray readFile(QString const& path);
// At most `limit` bytes of the device from its position on. Unlike QIODevice::read(limit), which reserves the whole
// limit before it reads (hundreds of MB for the bound of a package), this takes only as much memory as it reads.
QByteArray readAtMost(QIODevice& device, qint64 limit);
// Copies a file's content to a new file, which must not exist yet (a file already there is left alone); the copy
// is made by the kernel where it can (copy_file_range), in 1 MiB blocks otherwise. False when the source cannot be
// read or the target cannot be made or written; what was written of a failed copy is deleted again.
bool copyFile(QString const& from, QString const& to);
// The lower-case hexadecimal MD5 of the file's whole content, read in 1 MiB blocks; empty when it cannot be read.
QString md5OfFile(QString const& path);
// This system keeps no read-only marks on its files: always false.
bool isReadonly(QString const& path);
// Does nothing and reports success.
bool setReadonlyStatus(QString const& path, bool readonly);

} // namespace core::misc
