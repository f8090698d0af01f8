#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <memory>

namespace ui::settings::view::general {

// The bar under the General view while a form of it is open: a cancel button left of the action button, both at
// the right edge.
class BottomPanel : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit BottomPanel(QWidget* parent = nullptr);
    ~BottomPanel() override;

    // Replaced by the default text at the next language change.
    void setActionButtonText(QString const& text);
    void showCancelButton(bool visible);

    QWidget* actionButton() const;
    QWidget* cancelButton() const;

signals:
    void actionButtonClicked();
    void cancelButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::general
