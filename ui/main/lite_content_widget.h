#pragma once

#include "ui/main/main_content.h"

namespace core {
class Core;
}

namespace ui::main {

// The lite layout: one column of the top bar, the live view, the bottom bar with the video panel and the scenes
// panel; its editing panels open in a floating tool window that follows the window's showing and hiding. The
// video panel is left out when the build hides all of recording, snapshots and streaming. It keeps nothing of its
// own in its state object, and has no settings page to open.
class LiteContentWidget : public IMainContent
{
    Q_OBJECT

public:
    LiteContentWidget(core::Core* core, QWidget* parent = nullptr);
    ~LiteContentWidget() override;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;
    QSize startSize() const override;

    // The parts, for tests; the video panel is null when left out.
    QWidget* topBar() const;
    QWidget* liveRendererWidget() const;
    QWidget* editBox() const;
    QWidget* bottomBar() const;
    QWidget* videoPanel() const;
    QWidget* scenesPanel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::main
