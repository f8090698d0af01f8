#pragma once

#include <QWidget>

namespace core::facade {
class Facades;
}

namespace ui::tools::draw {

// The tool panel of one text object of a scene (by the Objects facade's ID): its words, font family, size,
// alignment, underline and strike-out, text and background colours with their opacity, whether it shows, and
// whether and how it runs as a ticker. It keeps nothing itself: every control shows what the text reports. Null
// facades, or a text that has left its scene, leave the panel empty and disabled.
class TextWidget : public QWidget
{
    Q_OBJECT

public:
    // The caller places the panel.
    TextWidget(core::facade::Facades* core, int objectId, QWidget* parent = nullptr);
    ~TextWidget() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    Impl* d = nullptr;
};

} // namespace ui::tools::draw
