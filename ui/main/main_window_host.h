#pragma once

#include "ui/main/main_window.h"

#include <QRect>
#include <QWidget>

#include <memory>

class QGridLayout;
class QStackedWidget;
class QVBoxLayout;

namespace ui::main {

// The window's widget as far as dialogs need it: the page stack with the layered background over it in one cell of
// its layout, so that the background covers the pages exactly, the stand-alone dialogs' presenter, the pending
// geometry and the bring-to-front sequence. The whole window (MainWindow::Impl) builds its header, menu bar and
// pages on it; the operations only the whole window has do nothing here.
class MainWindow::Host : public QWidget
{
public:
    // The window object the host is the widget of; its stand-alone dialogs bring it to the front.
    explicit Host(MainWindow* owner);
    ~Host() override;

    void showWindow();
    void hideWindow();
    void bringToFront();
    // Each counts its run on modalDialogs() from before the dialog is shown until its wait has ended.
    void showWidgetDialog(common::DialogWidget* dialog);
    void showInLayeredBackground(common::DialogWidget* dialog);
    void adjustGeometryLater(int left, int top, int right, int bottom);

    virtual MainWidget* widgetPage() const;
    virtual void showSettingsDialog(settings::ViewId view);
    virtual void showLoginDialog(bool mandatory, bool autoLogin);
    virtual void showSignUpDialog(bool mandatory, bool autoLogin);

    common::LayeredBackground* layeredBackground() const { return m_layeredBackground; }
    common::DialogPresenter* dialogPresenter() const { return m_dialogPresenter.get(); }
    common::ModalDialogNotifier* modalDialogs() const { return m_modalDialogs.get(); }
    QStackedWidget* pages() const { return m_pages; }
    // The window's layout: the rows above the pages go in front of the grid.
    QVBoxLayout* column() const { return m_column; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The runs themselves, uncounted. The window may be gone when they return: nothing of it is touched then.
    void runWidgetDialog(common::DialogWidget* dialog);
    void runInLayeredBackground(common::DialogWidget* dialog);

    common::LayeredBackground* m_layeredBackground = nullptr;
    std::unique_ptr<common::DialogPresenter> m_dialogPresenter;
    std::unique_ptr<common::ModalDialogNotifier> m_modalDialogs;
    QStackedWidget* m_pages = nullptr;
    QVBoxLayout* m_column = nullptr;
    QRect m_pendingGeometry;
    bool m_standaloneDialogs = false;
};

} // namespace ui::main
