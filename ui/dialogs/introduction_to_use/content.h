#pragma once

#include <QWidget>

#include <memory>

namespace ui::dialogs::introduction_to_use {

// A small slide show: one picture per slide, previous and next arrows and a dot per slide, sliding between them.
class Content : public QWidget
{
    Q_OBJECT

public:
    Content();
    ~Content() override;

    // Moves on as the next arrow does; from the last slide it wraps to the first.
    void selectNextSlide();

signals:
    // Every move that ends on the last slide, also a click on its dot while it is already shown.
    void reachedLastSlide();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::introduction_to_use
