/*
 * Keeps the chosen source, shape and background flag, and passes source choices on to the engine's
 * scenes. Each setter returns early when nothing changes, which keeps controls that follow the
 * signals from calling back without end.
 */
#include "ui/dialogs/video_overlay/render_settings.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"

namespace ui::dialogs::video_overlay {

RenderSettings::RenderSettings(core::facade::Facades* facades, QObject* parent) : QObject(parent), m_facades(facades)
{
    if (m_facades)
        connect(&m_facades->scenes(), &core::facade::Scenes::removed, this, &RenderSettings::onBoxRemoved);
}

RenderSettings::~RenderSettings() = default;

VideoSourceType RenderSettings::videoSourceType() const
{
    return m_sourceType;
}

int RenderSettings::selectedPresetID() const
{
    // With facades the engine's answer counts, even if it differs from the scene remembered here.
    if (m_facades)
        return m_facades->scenes().overlaySceneId();
    return m_sourceType == VideoSourceType::PresetSource ? m_chosenScene : -1;
}

QString RenderSettings::cameraName() const
{
    return m_cameraName;
}

void RenderSettings::selectLiveBox()
{
    if (m_sourceType == VideoSourceType::LiveSource)
        return;
    m_sourceType = VideoSourceType::LiveSource;
    m_chosenScene = -1;
    emit videoSourceChanged();
    if (m_facades)
        m_facades->scenes().setOverlayLiveSelected(true);
}

void RenderSettings::selectPreset(int id)
{
    // Compared with the engine's scene, so a choice the engine has dropped can be made again: with
    // 4 remembered and the engine at -1, choosing 4 goes through.
    if (m_sourceType == VideoSourceType::PresetSource && id == selectedPresetID())
        return;
    m_sourceType = VideoSourceType::PresetSource;
    m_chosenScene = id;
    // The engine is told before the signal, so a listener reading selectedPresetID() gets the new
    // scene.
    if (m_facades)
        m_facades->scenes().setOverlaySceneId(id);
    emit videoSourceChanged();
}

void RenderSettings::selectCamera(QString const& name)
{
    if (m_sourceType == VideoSourceType::CameraSource && name == m_cameraName)
        return;
    m_sourceType = VideoSourceType::CameraSource;
    m_cameraName = name;
    m_chosenScene = -1;
    // A camera needs neither engine choice, so both the live mark and the scene are released.
    if (m_facades) {
        m_facades->scenes().setOverlayLiveSelected(false);
        m_facades->scenes().setOverlaySceneId(-1);
    }
    emit videoSourceChanged();
}

void RenderSettings::onBoxRemoved(int boxID)
{
    if (m_sourceType != VideoSourceType::PresetSource || boxID < 0)
        return;
    // Either match counts. If scene 5 was chosen and the engine already reports -1, the remembered
    // 5 still matches. Negative ids were turned away above, since -1 means no scene.
    if (boxID != m_chosenScene && boxID != selectedPresetID())
        return;
    m_sourceType = VideoSourceType::LiveSource;
    m_chosenScene = -1;
    emit videoSourceChanged();
    if (m_facades)
        m_facades->scenes().setOverlayLiveSelected(true);
}

void RenderSettings::setViewType(ViewType type)
{
    if (type == m_viewType)
        return;
    m_viewType = type;
    emit viewTypeChanged();
}

ViewType RenderSettings::viewType() const
{
    return m_viewType;
}

void RenderSettings::setReplaceBGEnabled(bool enabled)
{
    if (enabled == m_replaceBackground)
        return;
    m_replaceBackground = enabled;
    emit replaceBGEnabledChanged();
}

bool RenderSettings::isReplaceBGEnabled() const
{
    return m_replaceBackground;
}

} // namespace ui::dialogs::video_overlay

#include "moc_render_settings.cpp"
