#pragma once

#include "libcore/video/transition/type.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace ui::dialogs::trans {

class TypePreviewSelector;

// The animated preview with the type selector laid over its lower part. The selector's choice is not wired to the
// preview: the owner listens to selector()'s typeSelected and answers with setType.
class TypePreviewComboWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TypePreviewComboWidget(QWidget* parent = nullptr);
    ~TypePreviewComboWidget() override;

    // The preview's type and the selector's current type.
    void setType(core::video::transition::Type type);
    // The preview's speed only.
    void setDuration(std::chrono::milliseconds const& duration);
    TypePreviewSelector* selector() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::trans
