#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::controls {

// One entry of an autofill list: a row with one string, lit while the pointer is over it or while the keyboard
// highlights it. At most one entry of a list is lit; the list takes care of that.
class AutofillItem : public BaseButton
{
    Q_OBJECT

public:
    AutofillItem();
    ~AutofillItem() override;

    // Also the entry's tool tip, for strings cut short.
    void setText(QString const& text);
    QString text() const;
    void setTextFont(QFont const& font);
    void setHoverColor(QColor const& color);
    void setTextColor(QColor const& color);
    void setHoverTextColor(QColor const& color);
    // The keyboard's highlight, which looks the same as the pointer's.
    void setHover(bool hover);
    bool isHover() const;

signals:
    void hoverStateChanged(bool hover);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHover();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
