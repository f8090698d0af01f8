#pragma once

#include "ui/dialogs/video_overlay/view_type.h"

#include <QObject>
#include <QString>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay {

// The model behind the Overlay Mode live window: which source it shows (the live output, one scene or one camera),
// in which shape, and whether the person's background is removed. For scenes and the live output it keeps the
// engine's overlay scene choice in step, so that the engine keeps the chosen scene running. Nothing is stored: every
// run starts with the live output, the oval view and the background kept.
//
// A removed scene that was shown falls back to the live output. Without facades (a widget built alone) the source
// choice is kept here only.
//
// Interface thread only; every signal is emitted once per real change, never for a repeated choice.
class RenderSettings : public QObject
{
    Q_OBJECT

public:
    explicit RenderSettings(core::facade::Facades* facades, QObject* parent = nullptr);
    ~RenderSettings() override;

    VideoSourceType videoSourceType() const;
    // The engine's overlay scene, -1 for none (the live output and cameras hold none).
    int selectedPresetID() const;
    // Meaningful while the source is a camera.
    QString cameraName() const;

    void selectLiveBox();
    void selectPreset(int id);
    // The name is not checked: a camera that is not there shows an empty picture.
    void selectCamera(QString const& name);

    void setViewType(ViewType type);
    ViewType viewType() const;

    void setReplaceBGEnabled(bool enabled);
    bool isReplaceBGEnabled() const;

signals:
    void videoSourceChanged();
    void viewTypeChanged();
    void replaceBGEnabledChanged();

public slots:
    void onBoxRemoved(int boxID);

private:
    core::facade::Facades* const m_facades;
    VideoSourceType m_sourceType = VideoSourceType::LiveSource;
    QString m_cameraName;
    ViewType m_viewType = ViewType::Oval;
    bool m_replaceBackground = false;
    // The scene this object chose last; the engine drops its own choice of a removed scene before it reports the
    // removal, so the removal is matched against this one.
    int m_chosenScene = -1;
};

} // namespace ui::dialogs::video_overlay
