#pragma once

#include "libcore/video/titles/records.h"

#include <QDir>
#include <QImage>
#include <QObject>
#include <QString>

#include <list>

namespace core::video::lower_third {

// The preview of one loaded title package.
struct TitleThumbnail
{
    QString path;
    QString name;
    QImage image;
    bool isUserData = false;
};

// Every title package the program knows: the built-in ones and the user's own, loaded at start. One instance, made
// by the video engine and shared by the boxes; used on the user-interface thread only.
class ITitleFilesManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The user's own folder, the only one written into. Until it is set up (the built-in folder is missing) a
    // default QDir, which names the working directory: check it with isUserDataDirectorySetUp before writing.
    virtual QDir getUserDataDirectory() const = 0;
    // The default theme of new titles; an empty MetaInfo when nothing is loaded.
    virtual MetaInfo getInfoForNewTitle() const = 0;
    virtual std::list<TitleThumbnail> getUniqueThumbnails() const = 0;
    virtual std::list<TitleThumbnail> const& getAllThumbnails() const = 0;
    virtual void deleteTitleFileFromUserData(QString const& vzlt2FilePath) = 0;
    virtual MetaInfo getTitleFileInfo(QString const& vzlt2FilePath) const = 0;
    virtual AnimationFiles getTitleAnimationSvgFiles(QString const& vzlt2FilePath) const = 0;
    virtual bool importTitleFile(QString const& vzlt2FilePath) = 0;
    virtual bool exportTitleFile(MetaInfo const& metaInfo, QString const& targetPath) const = 0;
    virtual bool isRtlEnabled() const = 0;

signals:
    void deletedTitleFile(QString const& vzlt2FilePath);
};

// Whether a folder from getUserDataDirectory() may be written into: a set-up folder is absolute and exists.
inline bool isUserDataDirectorySetUp(QDir const& folder)
{
    return folder.isAbsolute() && folder.exists();
}

} // namespace core::video::lower_third
