#pragma once

#include "libcore/video/transition/type.h"

#include <QWidget>

#include <memory>

namespace ui::dialogs::trans {

// The name of the current transition type between a left and a right arrow that step through the types, wrapping
// at both ends.
class TypePreviewSelector : public QWidget
{
    Q_OBJECT

public:
    explicit TypePreviewSelector(QWidget* parent = nullptr);
    ~TypePreviewSelector() override;

    // Without a signal.
    void setCurrentType(core::video::transition::Type type);
    core::video::transition::Type currentType() const;

signals:
    // After an arrow click, with the new current type.
    void typeSelected(core::video::transition::Type type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::trans
