#include "libcore/video/virtual_background/background_explorer.h"

#include "libcore/misc/file_kinds.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <utility>
#include <vector>

namespace core::video::virtual_background {

namespace {

QString const kSeparator = QStringLiteral("__");

// Bounds in UTF-8 bytes: name, "__", id, "." and suffix stay well below the 255 bytes of a file name.
constexpr int kMaxNameBytes = 120;
constexpr int kMaxIdBytes = 64;
constexpr int kMaxSuffixBytes = 32;

QString const kFallbackName = QStringLiteral("Background");

QString md5Hex(QByteArray const& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool isUnsafeCharacter(QChar c)
{
    // Dots are dropped too: the part before a name's first dot is what parseFilePath reads, and a leading one
    // would hide the file.
    return misc::isReservedFileCharacter(c) || c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('.');
}

QString trimmedField(QString text)
{
    int first = 0;
    while (first < text.size() && (text.at(first).isSpace() || text.at(first) == QLatin1Char('_')))
        ++first;
    int last = text.size();
    while (last > first && (text.at(last - 1).isSpace() || text.at(last - 1) == QLatin1Char('_')))
        --last;
    return text.mid(first, last - first);
}

// One part of a background file name made from outside text: no separator, reserved or control character and no
// dot; no run of "_" (which would read as the name/id separator) and none at either end; at most maxBytes in
// UTF-8. Empty when nothing usable is left.
QString plainField(QString const& text, int maxBytes)
{
    QString result;
    result.reserve(text.size());
    for (QChar const c : text) {
        if (isUnsafeCharacter(c))
            continue;
        if (c == QLatin1Char('_') && result.endsWith(QLatin1Char('_')))
            continue;
        result.append(c);
    }
    result = trimmedField(result);
    while (result.toUtf8().size() > maxBytes) {
        result.chop(1);
        // A surrogate pair cut in half would no longer be a character.
        if (!result.isEmpty() && result.at(result.size() - 1).isHighSurrogate())
            result.chop(1);
    }
    return trimmedField(result);
}

} // namespace

// The suffix parts that survive plainField, the last ones first, within the bound: the last part names the type.
QString plainSuffix(QString const& suffix)
{
    QStringList kept;
    int bytes = 0;
    QStringList const parts = suffix.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        QString const plain = plainField(*part, kMaxSuffixBytes);
        if (plain.isEmpty())
            continue;
        int const size = plain.toUtf8().size() + (kept.isEmpty() ? 0 : 1);
        if (bytes + size > kMaxSuffixBytes)
            break;
        kept.prepend(plain);
        bytes += size;
    }
    return kept.join(QLatin1Char('.'));
}

QString plainName(QString const& name)
{
    QString const plain = plainField(name, kMaxNameBytes);
    return plain.isEmpty() ? kFallbackName : plain;
}

QString plainId(QString const& id)
{
    if (id.isEmpty())
        return QString();
    QString const plain = plainField(id, kMaxIdBytes);
    return plain == id ? id : md5Hex(id.toUtf8());
}

namespace {

QString joined(QString const& folder, QString const& name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace

std::array<BackgroundType, 3> backgroundTypes()
{
    return {BackgroundType::User, BackgroundType::Downloaded, BackgroundType::Preinstalled};
}

QString folderPath(BackgroundType type)
{
    // backgroundsFolder() ends with the separator.
    QString root = misc::backgroundsFolder();
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    switch (type) {
    case BackgroundType::User:
        return joined(root, QStringLiteral("UserData"));
    case BackgroundType::Downloaded:
        return joined(root, QStringLiteral("Downloaded"));
    case BackgroundType::Preinstalled:
        return root;
    }
    return QString();
}

QString tempSubfolder(BackgroundType type)
{
    QString const folder = folderPath(type);
    return folder.isEmpty() ? QString() : joined(folder, QStringLiteral(".temp"));
}

void clearTempSubfolders()
{
    for (BackgroundType const type : backgroundTypes())
        misc::removeFileOrDirectory(tempSubfolder(type));
}

QString constructFileName(QString const& name, QString const& id, QString const& suffix)
{
    QString fileName = name + kSeparator + id;
    if (!suffix.isEmpty()) {
        if (!suffix.startsWith(QLatin1Char('.')))
            fileName += QLatin1Char('.');
        fileName += suffix;
    }
    return fileName;
}

ParsedFileName parseFilePath(QString const& path)
{
    QString const baseName = QFileInfo(path).baseName();
    QStringList const parts = baseName.split(kSeparator, Qt::SkipEmptyParts);
    ParsedFileName parsed;
    if (!parts.isEmpty())
        parsed.name = parts.first();
    if (parts.size() >= 2)
        parsed.id = parts.last();
    return parsed;
}

QString calculateCustomBackgroundID(QString const& path)
{
    return core::misc::md5OfFile(path);
}

QString calculateCustomBackgroundID(QByteArray const& bytes)
{
    return md5Hex(bytes);
}

std::list<BackgroundInfo> collectBackgroundInfos()
{
    std::list<BackgroundInfo> infos;
    for (BackgroundType const type : backgroundTypes()) {
        for (QString const& path : misc::filesInFolder(folderPath(type), false, false)) {
            // filesInFolder lists folders too when not entering them.
            if (!QFileInfo(path).isFile() || !misc::isSupportedByVirtualBackground(path))
                continue;
            ParsedFileName const parsed = parseFilePath(path);
            QString const id = parsed.id.isEmpty() ? calculateCustomBackgroundID(path.toUtf8()) : parsed.id;
            infos.push_back({type, id, parsed.name, path});
        }
    }
    return infos;
}

// The temporary name is the file's own behind a token of its own: two stagings of the same file (two imports of one
// picture at once, say) each write a file of their own, and neither deletes the other's.
StagedFile::StagedFile(BackgroundType type, QString fileName)
    : m_type(type), m_fileName(std::move(fileName)),
      m_tempName(QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('-') + m_fileName)
{}

StagedFile::~StagedFile()
{
    if (m_staged)
        QFile::remove(tempPath());
}

bool StagedFile::prepare()
{
    QString const folder = tempSubfolder(m_type);
    if (folder.isEmpty())
        return false;
    m_staged = QFileInfo(folder).isDir() || QDir().mkpath(folder);
    return m_staged;
}

QString StagedFile::tempPath() const
{
    return joined(tempSubfolder(m_type), m_tempName);
}

QString StagedFile::finalPath() const
{
    return joined(folderPath(m_type), m_fileName);
}

bool StagedFile::commit()
{
    if (!m_staged)
        return false;
    // QFile::rename refuses an existing target, so a background already there is never replaced.
    bool const renamed = QFile::rename(tempPath(), finalPath());
    if (renamed)
        m_staged = false;
    return renamed;
}

BackgroundInfo copyFileToCustomBackgrounds(QString const& sourcePath, QString const& id)
{
    QFileInfo const source(sourcePath);
    if (!source.isFile())
        return BackgroundInfo();
    // The id is ours (a digest); the name is the user's file's, made plain like every other name stored.
    QString const name = plainName(source.baseName());
    QString const fileName = constructFileName(name, plainId(id), plainSuffix(source.completeSuffix()));
    StagedFile staged(BackgroundType::User, fileName);
    if (!staged.prepare())
        return BackgroundInfo();
    if (!core::misc::liesDirectlyIn(staged.tempPath(), tempSubfolder(BackgroundType::User)) ||
        !core::misc::liesDirectlyIn(staged.finalPath(), folderPath(BackgroundType::User)))
        return BackgroundInfo();
    if (!core::misc::copyFile(sourcePath, staged.tempPath()))
        return BackgroundInfo();
    // A file of that name is there already: its name carries the same digest, so it is this content, stored by an
    // earlier import or by one running beside this one.
    if (!staged.commit() && !QFileInfo(staged.finalPath()).isFile())
        return BackgroundInfo();
    ParsedFileName const stored = parseFilePath(staged.finalPath());
    return {BackgroundType::User, stored.id, stored.name, staged.finalPath()};
}

QString saveDownloadedBackground(QByteArray const& bytes, QString const& name, QString const& id, QString const& suffix)
{
    QString const plainIdentity = plainId(id);
    if (plainIdentity.isEmpty())
        return QString();
    StagedFile staged(BackgroundType::Downloaded,
                      constructFileName(plainName(name), plainIdentity, plainSuffix(suffix)));
    if (!staged.prepare())
        return QString();
    if (!core::misc::liesDirectlyIn(staged.tempPath(), tempSubfolder(BackgroundType::Downloaded)) ||
        !core::misc::liesDirectlyIn(staged.finalPath(), folderPath(BackgroundType::Downloaded)))
        return QString();
    {
        QFile file(staged.tempPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        if (file.write(bytes) != bytes.size() || !file.flush())
            return QString();
        file.close();
        if (file.error() != QFileDevice::NoError)
            return QString();
    }
    if (!staged.commit())
        return QString();
    return staged.finalPath();
}

BackgroundExplorer::BackgroundExplorer(std::list<BackgroundInfo> const& infos, QObject* parent) : QObject(parent)
{
    for (BackgroundInfo const& info : infos) {
        if (info.isValid())
            m_infos[info.id] = info;
    }
}

std::list<BackgroundInfo> BackgroundExplorer::infoList() const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    std::list<BackgroundInfo> infos;
    for (auto const& entry : m_infos)
        infos.push_back(entry.second);
    return infos;
}

BackgroundInfo BackgroundExplorer::info(QString const& id) const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    auto const found = m_infos.find(id);
    return found == m_infos.end() ? BackgroundInfo() : found->second;
}

QString BackgroundExplorer::findIDByPath(QString const& path) const
{
    std::lock_guard<std::mutex> const lock(m_mutex);
    for (auto const& entry : m_infos) {
        if (entry.second.path.compare(path, Qt::CaseInsensitive) == 0)
            return entry.first;
    }
    return QString();
}

bool BackgroundExplorer::add(BackgroundInfo const& info)
{
    if (!info.isValid())
        return false;
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (!m_infos.emplace(info.id, info).second)
            return false;
    }
    emit added(info.id);
    return true;
}

bool BackgroundExplorer::remove(QString const& id)
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_infos.erase(id) == 0)
            return false;
    }
    emit removed(id);
    return true;
}

bool BackgroundExplorer::isRemovableType(BackgroundType type)
{
    return type == BackgroundType::User || type == BackgroundType::Downloaded;
}

bool removeBackgroundAsUser(QString const& id, BackgroundExplorer& explorer)
{
    if (id.isEmpty())
        return false;
    BackgroundInfo const info = explorer.info(id);
    if (!info.isValid() || !BackgroundExplorer::isRemovableType(info.type))
        return false;
    // Only the record's own file, and only when it lies directly in its type's folder: a record pointing
    // anywhere else must not make the program delete a file of the user's.
    QFileInfo const file(info.path);
    if (file.isFile() && core::misc::liesDirectlyIn(info.path, folderPath(info.type))) {
        if (!QFile::remove(info.path))
            return false;
    }
    return explorer.remove(id);
}

BackgroundInfo importUserBackground(QString const& sourcePath, BackgroundExplorer& explorer)
{
    QString const id = calculateCustomBackgroundID(sourcePath);
    if (id.isEmpty())
        return BackgroundInfo();
    BackgroundInfo const present = explorer.info(id);
    if (present.isValid())
        return present;
    BackgroundInfo const copied = copyFileToCustomBackgrounds(sourcePath, id);
    if (!copied.isValid())
        return BackgroundInfo();
    if (!explorer.add(copied)) {
        // Another import of the same content won the race; its entry stands, and the file would be a stray copy.
        BackgroundInfo const winner = explorer.info(id);
        if (winner.path != copied.path)
            QFile::remove(copied.path);
        return winner;
    }
    return copied;
}

} // namespace core::video::virtual_background

#include "moc_background_explorer.cpp"
