#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/titles/activation_deactivation_manager.h"
#include "libcore/video/titles/i_activation_model.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/titles/i_movement_resizing_model.h"

#include <list>
#include <memory>
#include <vector>

namespace core::video::lower_third {

class IPainterFactory;
class ITitleFilesManager;
class MetaInfoSettingsObject;

// The title model of one box: the box's titles in list (hotkey) order, kept in the settings store; which of them
// is on air; the drawing of that title into the box's frame and of its selection frame on the preview. It owns
// the activation manager that plays titles in and out and the mouse handler that moves and resizes the title on
// air; the title packages belong to the one files manager of the program.
//
// Construct, then init() once while the model is owned by a std::shared_ptr, then load or use it.
//
// Threads and locks: the video thread calls drawLowerThird for every frame; everything else runs on the
// user-interface thread; the queries may come from any thread. The titles lock guards the title list, the
// painter lock the painter on air; both are non-recursive, never held together, never held across a signal, a
// call into the activation manager or the files' I/O: a title's settings object is copied under the titles lock
// and written to the settings store after it is released.
class LowerThirdModel : public ILowerThirdModel,
                        public IActivationModel,
                        public IMovementResizingModel,
                        public AppSettingsObject,
                        public std::enable_shared_from_this<LowerThirdModel>
{
    Q_OBJECT

public:
    // A null files manager gives a model without packages: it can hold and show no titles. `painterFactory`
    // replaces the factory init() makes and `makeTimer` the activation manager's timers (tests hand in painters
    // on a clock they step, and timers they fire).
    explicit LowerThirdModel(std::shared_ptr<ITitleFilesManager> filesManager, QObject* parent = nullptr,
                             std::shared_ptr<IPainterFactory> painterFactory = nullptr,
                             ActivationTimerFactory makeTimer = {});
    ~LowerThirdModel() override;

    // Throws std::bad_weak_ptr when the model is not owned by a std::shared_ptr.
    void init() override;
    int ID() const override;
    void load(int id) override;
    bool save(bool full) override;

    std::list<MetaInfo> getUserCreatedLowerThirds() const override;
    MetaInfo getUserLowerThird(int id) const override;
    MetaInfo getVzlt2MetaInfo(QString const& vzlt2FilePath) const override;
    AnimationFiles getVzlt2AnimationSvgFiles(QString const& vzlt2FilePath) const;
    int getNumberOfUserCreatedLowerThirds() const override;
    // -1 for a position outside the list.
    int getUserLowerThirdIdByPositionInList(int position) const;
    // The id of the only title when the box has exactly one, else -1.
    int getUserTitleIdOnEnableLiveMode() const;
    void initBeforeShowing() override;
    MetaInfo createNewLowerThird() override;
    void removeLowerThird(int id) override;
    void removeAllUserCreatedLowerThirds() override;
    std::list<TitleThumbnail> getUniqueThumbnails() const override;
    std::list<TitleThumbnail> const& getAllThumbnails() const override;
    TitleThumbnail getThumbnail(QString const& vzlt2FilePath) const override;
    void activateUserLowerThirdOnEnableLiveMode(bool on) override;
    void activateUserLowerThird(int id) override;
    void deactivateUserLowerThird() override;
    void changeTitleUserLowerThird(int id, Title const& title) override;
    void changeSubtitleUserLowerThird(int id, Title const& subtitle) override;
    void changeUserLowerThirdAnimationType(int id, AnimationType type) override;
    void changeAutoTurnOffAfterSec(int id, int seconds) override;
    MetaInfo duplicateUserLowerThird(int id) override;
    void changeUserLowerThirdName(int id, QString const& name) override;
    mouse::Handler* getMouseHandler() override;
    void drawLowerThird(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    bool isFocused() const override;
    void setSelect(bool selected) override;
    void showHideNextLowerThird() override;
    bool isVisibleUserCreatedLowerThirds() const override;

    // Themes and user packages (lower_third_model_packages.cpp).
    MetaInfo changeUserLowerThirdView(int id, QString const& vzlt2FilePath, bool reset) override;
    void changeSavedTitleName(QString const& vzlt2FilePath, QString const& newName) override;
    void saveUserLowerThird(int id, QString const& name) override;
    void importLowerThird(int id, QString const& sourceFilePath) override;
    void importLowerThird(int id, QByteArray const& data, QString const& name) override;
    bool exportLowerThird(int id, QString const& targetFilePath) const override;
    void deleteSavedLowerThird(QString const& vzlt2FilePath) override;
    QString addNewLowerThirdTheme(QString const& sourceFilePath) override;
    QString addNewLowerThirdTheme(QByteArray const& data, QString const& name) override;

    // For the activation manager.
    void setLowerThirdPainter(std::shared_ptr<IPainter> painter) override;
    void playBackAnimationOfActivatedPainter() override;
    int getActivatedPainterLowerThirdId() const override;
    void setActivatedUserLowerThird(int id, bool activated) override;
    void setVisibleUserLowerThird(int id, bool visible) override;
    UserLowerThirdInfo getPreparedUserLowerThirdInfo(int id) const override;

    // For the mouse handler.
    RectPosition getLowerThirdPosition() const override;
    void setLowerThirdPosition(RectPosition const& rect) override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

public slots:
    void updateActiveUserLowerThird();
    void onIsRightToLeftTextEnabledChanged(bool enabled);
    void onAutoTurnOnTitleOptionChanged(bool allowed);
    void onDeletedTitleFile(QString const& vzlt2FilePath);

private:
    struct Impl;

    int nextFreeIdentifier();
    QString nextFreeName() const;
    MetaInfo createNewLowerThirdByMetaInfo(MetaInfo const& metaInfo);
    int getNextUserLowerThirdPositionInList(int shownId) const;
    // Puts the new look of a title switched on into its painter (or a painter of its new animation type).
    void updateActivatedUserLowerThird(int id);
    // The title's copy with its general SVG and its animation frames coloured by the title; empty when the id
    // names no valid title.
    UserLowerThirdInfo prepareUserLowerThirdInfo(int id) const;
    // The first title switched on, or -1.
    int loadUserCreatedLowerThirds();
    bool saveUserCreatedLowerThirds(bool full);

    QString saveLowerThirdIntoUserDataFolder(MetaInfo const& metaInfo, QString const& name);
    // Gives the titles of the deleted package the fallback's design; returns copies of the changed ones to store
    // once the titles lock, which the caller holds, is released.
    static std::vector<MetaInfoSettingsObject> replaceUserLowerThirdTheme(QString const& deletedVzlt2FilePath,
                                                                          MetaInfo const& fallback,
                                                                          std::vector<MetaInfoSettingsObject>& titles);
    static QString generateNewVzlt2FileName(QString const& folderPath, QString const& sourceName);

    std::unique_ptr<Impl> d;
};

} // namespace core::video::lower_third
