#pragma once

#include "ui/controls/list.h"

#include <memory>

namespace core::facade {
class Scenes;
}

namespace ui::dialogs::video_overlay {
class RenderSettings;
}

namespace ui::dialogs::video_overlay::view_type {

// A row of the live window's source list: a check mark (kept in place while hidden) and a text. Each kind of row
// shows its mark exactly while the render settings show its source, and chooses its source when the list selects
// it.
class PreviewSourceItem : public ui::controls::ListItem
{
    Q_OBJECT

public:
    explicit PreviewSourceItem(QWidget* parent = nullptr);
    ~PreviewSourceItem() override;

    void markSelected(bool selected);
    bool isMarked() const;
    void setText(QString const& text);
    QString text() const;
    static int defaultItemHeight();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// "Live Preview": the live output, following every cut.
class LiveSelectionListItem : public PreviewSourceItem
{
    Q_OBJECT

public:
    LiveSelectionListItem(RenderSettings* settings, QWidget* parent = nullptr);
    ~LiveSelectionListItem() override;
    void onSelected(bool selected) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateMark();
    RenderSettings* const m_settings;
};

// One scene by its ID, named as the scene is (and renamed with it).
class PresetSelectionListItem : public PreviewSourceItem
{
    Q_OBJECT

public:
    PresetSelectionListItem(int boxId, QString const& name, RenderSettings* settings, core::facade::Scenes* scenes,
                            QWidget* parent = nullptr);
    ~PresetSelectionListItem() override;
    void onSelected(bool selected) override;
    int boxId() const;

private:
    void updateMark();
    int const m_boxId;
    RenderSettings* const m_settings;
};

// One camera by its name.
class CameraSelectionListItem : public PreviewSourceItem
{
    Q_OBJECT

public:
    CameraSelectionListItem(QString const& cameraName, RenderSettings* settings, QWidget* parent = nullptr);
    ~CameraSelectionListItem() override;
    void onSelected(bool selected) override;
    QString cameraName() const;

private:
    void updateMark();
    QString const m_cameraName;
    RenderSettings* const m_settings;
};

} // namespace ui::dialogs::video_overlay::view_type
