#pragma once

#include <QWidget>

#include <memory>

namespace ui::common {
class DialogWidget;
class DialogPresenter;
class LayeredBackground;
} // namespace ui::common

namespace ui::main {

// The window dialogs are shown over. Its content widget and the layered background share one cell of its layout,
// so that the background covers the content exactly; dialogs in windows of their own follow it when it hides, shows
// or comes to the front.
class MainWindow : public QWidget
{
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* contentWidget() const;
    common::LayeredBackground* layeredBackground() const;
    common::DialogPresenter* dialogPresenter() const;

    // Returns when the dialog has been closed: in a window of its own when the build asks for standalone dialogs,
    // else over the content.
    void showWidgetDialog(common::DialogWidget* dialog);
    // Always over the content.
    void showInLayeredBackground(common::DialogWidget* dialog);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The window dialogs are shown over: the first main window made and not yet destroyed; null when there is none.
MainWindow* mainWindow();

} // namespace ui::main
