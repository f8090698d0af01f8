#pragma once

#include "libcore/video/titles/i_title_files_manager.h"

#include <memory>

namespace core::video::lower_third {

// The title packages of the program: those of the built-in folder (core::misc::lowerThirdStorage()) and of its
// user folder "UserData", read once when the manager is built, the user's first, with one thumbnail each. Later
// changes come only through importTitleFile, deleteTitleFileFromUserData and the right-to-left slot; nothing
// watches the folders.
//
// Threads and locks: none. Everything runs on the user-interface thread, which is also the thread the title models
// ask from; the video thread never reaches the manager (the painters hold copies of what they draw).
//
// Deletion is limited to the files that really lie in the user folder, judged on resolved paths: neither "..", nor
// a link, nor a path elsewhere that merely contains the folder's name can make it remove anything else. Without
// the built-in folder the user folder is never set up; getUserDataDirectory() then gives a default QDir (a
// relative path), and whoever writes into the user folder must refuse (isUserDataDirectorySetUp).
class TitleFilesManager : public ITitleFilesManager
{
    Q_OBJECT

public:
    explicit TitleFilesManager(QObject* parent = nullptr);
    ~TitleFilesManager() override;

    QDir getUserDataDirectory() const override;
    MetaInfo getInfoForNewTitle() const override;
    std::list<TitleThumbnail> getUniqueThumbnails() const override;
    std::list<TitleThumbnail> const& getAllThumbnails() const override;
    void deleteTitleFileFromUserData(QString const& vzlt2FilePath) override;
    MetaInfo getTitleFileInfo(QString const& vzlt2FilePath) const override;
    AnimationFiles getTitleAnimationSvgFiles(QString const& vzlt2FilePath) const override;
    bool importTitleFile(QString const& vzlt2FilePath) override;
    bool exportTitleFile(MetaInfo const& metaInfo, QString const& targetPath) const override;
    bool isRtlEnabled() const override;

public slots:
    void onIsRightToLeftTextEnabledChanged(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::lower_third
