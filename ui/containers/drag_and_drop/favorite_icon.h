#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::containers::drag_and_drop {

// The star of a favourite wrapper: an outline for an ordinary tool widget, filled for a favourite. It reports
// clicks through the button base; the owner decides what a click means and sets the status.
class FavoriteIcon : public ui::controls::BaseButton
{
public:
    explicit FavoriteIcon(QWidget* parent = nullptr);
    ~FavoriteIcon() override;

    void setFavourite(bool favourite);
    bool favourite() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The star moves to the look of the button's new state.
    void onStateChanged(ui::common::State const& state) override;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;

    void resetToolTip();
};

} // namespace ui::containers::drag_and_drop
