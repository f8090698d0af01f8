#include "libcore/video/paint/stamp_manager.h"

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/svg_guard.h"
#include "libcore/misc/zip_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <exception>
#include <optional>

namespace core::video {

namespace {

QString const svgSuffix = QStringLiteral("svg");
QString const packageSuffix = QStringLiteral("mbr");

// A number the settings document gives; text that is no number is 0. An element the document breaks off in
// gives nothing: the load fails, and half an element is no value.
void readRange(QXmlStreamReader& reader, paint::StampSettings& settings, void (*set)(paint::StampSettings&, double))
{
    QString const text = reader.readElementText();
    if (reader.hasError())
        return;
    bool ok = false;
    double const value = text.trimmed().toDouble(&ok);
    set(settings, ok ? value : 0.0);
}

// The whole settings document, element by element at any depth. False on an XML error.
bool readSettingsDocument(QByteArray const& document, paint::StampSettings& settings)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        QStringRef const name = reader.name();
        if (name == QLatin1String("Stamp"))
            settings.setVersion(reader.attributes().value(QLatin1String("version")).toString());
        else if (name == QLatin1String("SizeRange"))
            readRange(reader, settings, [](paint::StampSettings& s, double v) { s.setSizeRange(v); });
        else if (name == QLatin1String("ScatterRange"))
            readRange(reader, settings, [](paint::StampSettings& s, double v) { s.setScatterRange(v); });
    }
    return !reader.hasError();
}

// Stamps are the user's files from anywhere, and the renderer would read every file a picture names: only the
// guarded form of a picture is kept, and a picture the guard refuses (entities, too deep, too many elements, no
// XML) is left out.
std::optional<QByteArray> guardedPicture(QByteArray const& svg)
{
    return misc::safeSvgData(svg);
}

bool loadPackage(QString const& baseName, QByteArray const& bytes, paint::StampSettings& settings)
{
    try {
        misc::ZipReader const zip(bytes, misc::ZipLimits::withCap(StampManager::maxStampInflated));
        QString const previewName = baseName + QStringLiteral("/preview.svg");
        int const count = zip.fileCount();
        for (int i = 0; i < count; ++i) {
            auto const index = unsigned(i);
            // Folders, empty files and entries that do not inflate whole all come back empty.
            QByteArray const content = zip.unzipFile(index);
            if (content.isEmpty())
                continue;
            QString const name = zip.fileName(index);
            int const dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0 && name.midRef(dot + 1) == QLatin1String("xml")) {
                if (!readSettingsDocument(content, settings))
                    return false;
            } else if (name == previewName) {
                if (std::optional<QByteArray> const preview = guardedPicture(content))
                    settings.setPreviewIcon(*preview);
            } else if (std::optional<QByteArray> const icon = guardedPicture(content)) {
                settings.addIcon(*icon);
            }
        }
        return true;
    } catch (std::exception const&) {
        // Not ZIP data, or an archive the reader refuses.
        return false;
    }
}

} // namespace

StampManager& StampManager::instance()
{
    static StampManager manager;
    return manager;
}

bool StampManager::loadStamp(QString const& path, paint::StampSettings& settings)
{
    QFileInfo const info(path);
    QString const suffix = info.suffix();
    if (suffix != svgSuffix && suffix != packageSuffix)
        return false;
    // Devices and pipes never end; anything larger than a stamp is not one.
    if (!info.isFile() || info.size() > maxStampFileSize)
        return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // QIODevice::read(n) would reserve the whole limit first, for a file of a few kilobytes.
    QByteArray const bytes = misc::readAtMost(file, maxStampFileSize + 1);
    file.close();
    if (bytes.size() > maxStampFileSize)
        return false;

    if (suffix == packageSuffix)
        return loadPackage(info.baseName(), bytes, settings);
    std::optional<QByteArray> const icon = guardedPicture(bytes);
    if (!icon)
        return false;
    settings.addIcon(*icon);
    return true;
}

paint::StampSettings StampManager::stamp(QString const& path) const
{
    paint::StampSettings settings;
    loadStamp(path, settings);
    return settings;
}

QVector<paint::StampSettings> StampManager::allStampSettings() const
{
    QVector<paint::StampSettings> stamps;
    for (QString const& path : misc::filesInFolder(stampFolder(), true, false)) {
        paint::StampSettings settings;
        if (loadStamp(path, settings))
            stamps.append(settings);
    }
    return stamps;
}

bool StampManager::copyStamp(QString const& path)
{
    QFileInfo const info(path);
    if (!info.exists() || !info.isFile())
        return false;
    QString const suffix = info.suffix();
    if (suffix != svgSuffix && suffix != packageSuffix)
        return false;

    QString const folder = stampFolder();
    if (!QFileInfo(folder).isDir() && !misc::createFolder(folder))
        return false;

    QString const target = QDir::fromNativeSeparators(
        misc::generateUniquePath(folder, info.completeBaseName(), QLatin1Char('.') + suffix));
    if (!QFile::copy(QDir::fromNativeSeparators(path), target))
        return false;
    emit stampAdd(target);
    return true;
}

QString StampManager::stampFolder() const
{
    return QDir::fromNativeSeparators(misc::stampPath());
}

} // namespace core::video

#include "moc_stamp_manager.cpp"
