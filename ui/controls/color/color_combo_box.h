#pragma once

#include "ui/controls/base_button.h"

#include <memory>

class QMargins;

namespace ui::controls {

// The field that stands for one colour setting: a small preview of the colour over a checkerboard, its name and
// an arrow. It does not open the chooser itself: a click emits showContextContent(), and the owner, once its
// chooser has closed, emits the combo box's contextContentHidden(), which returns the field and its arrow to rest.
// State id 1 marks the chooser as open.
class ColorComboBox : public BaseButton
{
    Q_OBJECT

public:
    explicit ColorComboBox(QWidget* parent = nullptr);
    ~ColorComboBox() override;

    // A colour equal to the one shown changes nothing.
    void setColor(QColor const& color);
    QColor color() const;

    // Replaces the tooltip balloon, shown at the edge while the field is hovered.
    void setToolTip(QString const& text, Qt::Edge const& edge);
    void setToolTipMargins(QMargins const& margins);

signals:
    void showContextContent();
    void contextContentHidden();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void onStateChanged(common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
