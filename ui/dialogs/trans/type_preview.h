#pragma once

#include "libcore/video/transition/type.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace ui::dialogs::trans {

// Plays one transition type over and over between two sample pictures, back and forth, 40 frames a second while
// it is visible and not at all while hidden.
class TypePreview : public QWidget
{
    Q_OBJECT

public:
    explicit TypePreview(QWidget* parent = nullptr);
    ~TypePreview() override;

    // A run under way keeps its type and length; the new ones show from the next run.
    void setType(core::video::transition::Type type);
    core::video::transition::Type type() const;
    void setDuration(std::chrono::milliseconds const& duration);
    std::chrono::milliseconds duration() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::trans
