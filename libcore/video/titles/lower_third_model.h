#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/titles/i_lower_third_model.h"

#include <memory>

namespace core::video::mouse {
class Handler;
}

namespace core::video::lower_third {

class ITitleFilesManager;

// The title model of one box. Title packages are not read yet, so a model holds no titles: it draws nothing and
// nothing goes on air; what it keeps is the title last switched on.
class LowerThirdModel : public ILowerThirdModel, public AppSettingsObject
{
    Q_OBJECT

public:
    LowerThirdModel(std::shared_ptr<ITitleFilesManager> filesManager, QObject* parent = nullptr);
    ~LowerThirdModel() override;

    // Loads the model's state from its settings object, when it has one.
    void init();

    void load(int id) override;
    bool save(bool full) override;
    int ID() const override;

    std::list<MetaInfo> getUserCreatedLowerThirds() const override;
    int getNumberOfUserCreatedLowerThirds() const override;
    void activateUserLowerThird(int id) override;
    void deactivateUserLowerThird() override;
    void drawLowerThird(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    bool isFocused() const override;
    void setSelect(bool selected) override;
    bool isVisibleUserCreatedLowerThirds() const override;

    mouse::Handler* getMouseHandler() const;
    void activateUserLowerThirdOnEnableLiveMode(bool live);

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

public slots:
    void updateActiveUserLowerThird();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::lower_third
