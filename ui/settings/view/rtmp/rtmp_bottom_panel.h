#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <memory>

namespace ui::settings::view::rtmp {

// The bar under the RTMP view: a "Reset to default" link at the left, and a cancel button left of the action
// button at the right.
class BottomPanel : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit BottomPanel(QWidget* parent = nullptr);
    ~BottomPanel() override;

    void setActionButtonText(QString const& text);
    void setActionButtonEnabled(bool enabled);
    void showCancelButton(bool visible);
    // A second call does nothing.
    void addResetButton();
    void removeResetButton();
    // Nothing without the link.
    void showResetButton(bool visible);

    QWidget* actionButton() const;
    QWidget* cancelButton() const;
    // Null without the link.
    QWidget* resetButton() const;

signals:
    void actionButtonClicked();
    void cancelButtonClicked();
    void resetButtonClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::rtmp
