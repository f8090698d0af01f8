#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::controls {

// A themed flat push button with a caption: the accent look for the button that confirms, the plain look for the
// others.
class FlatButton : public BaseButton
{
    Q_OBJECT

public:
    enum Style
    {
        Accent = 0,
        Plain = 1,
    };

    FlatButton(QWidget* parent, Style style);
    ~FlatButton() override;

    Style style() const;
    void setText(QString const& text);
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void onStateChanged(ui::common::State const& state) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
