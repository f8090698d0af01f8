#pragma once

#include "ui/dialogs/video_overlay/view_type.h"

#include <QWidget>

#include <memory>

namespace ui::dialogs::video_overlay::view_type {

// A two-segment pill that switches the live window between the rectangular and the oval view. A click only reports
// the segment (viewTypeClicked, also for the segment already shown); the shown type follows setViewType.
class ViewSwitcher : public QWidget
{
    Q_OBJECT

public:
    explicit ViewSwitcher(QWidget* parent = nullptr);
    ~ViewSwitcher() override;

    void setViewType(ui::dialogs::video_overlay::ViewType type);
    ui::dialogs::video_overlay::ViewType viewType() const;
    // The segment button of the type, for tests that click it; null for a value that is no type.
    QWidget* button(ui::dialogs::video_overlay::ViewType type) const;

signals:
    void viewTypeClicked(ui::dialogs::video_overlay::ViewType type);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::view_type
