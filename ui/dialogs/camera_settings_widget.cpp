#include "ui/dialogs/camera_settings_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/camera_format_widget.h"
#include "ui/dialogs/sync_offset_controller.h"
#include "ui/helpers/widget_impl_base.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs {

class CameraSettingsWidget::Impl : public ui::WidgetImplBase
{
public:
    Impl(CameraSettingsWidget* owner, core::facade::Cameras* cameras, QString const& name) : cameraName(name)
    {
        syncOffset = new ui::dialogs6::SyncOffsetController(cameras, cameraName, owner);
        syncOffset->setMinimumWidth(170_dpx);
        separator = new ui::controls::Separator(owner);
        separator->setFixedHeight(1_dpy);
        format = new CameraFormatWidget(cameras, cameraName, owner);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 7_dpy, 0, 8_dpy);
        layout->setSpacing(0);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(syncOffset, 1);
        row->addStretch();
        layout->addLayout(row);
        layout->addSpacing(24_dpy);
        layout->addWidget(separator);
        layout->addSpacing(24_dpy);
        layout->addWidget(format);
        updateTheme();
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            separator->setFillColor(theme->controls().hover(0));
    }

    QString const cameraName;
    ui::dialogs6::SyncOffsetController* syncOffset = nullptr;
    ui::controls::Separator* separator = nullptr;
    CameraFormatWidget* format = nullptr;
};

CameraSettingsWidget::CameraSettingsWidget(core::facade::Cameras* cameras, QString const& cameraName, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, cameras, cameraName))
{}

CameraSettingsWidget::~CameraSettingsWidget() = default;

bool CameraSettingsWidget::isEmpty() const
{
    return d->format->isEmpty();
}

} // namespace ui::dialogs

#include "moc_camera_settings_widget.cpp"
