#pragma once

#include "ui/common/dialog_widget.h"

#include <QSharedPointer>

#include <memory>

namespace core::video {
class ICore;
namespace layer {
class ILayer;
}
} // namespace core::video

namespace ui::dialogs {

// The properties of the source a layer plays: its crop and its settings pages.
class SourcePropertiesDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    SourcePropertiesDialog(core::video::ICore* core, QSharedPointer<core::video::layer::ILayer> const& layer);
    ~SourcePropertiesDialog() override;

    // True when there is no settings page to show.
    bool isEmpty() const;
    QSharedPointer<core::video::layer::ILayer> layer() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
