#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <memory>

class QEvent;

namespace ui::controls {
class FlatButton;
}

namespace ui::dialogs::rtmp_connect {

// The bar under the streaming tab: a "Streaming Settings" link at the left, and a cancel button left of the action
// button at the right. The tab's content decides what the buttons say and which of them show; a language change
// puts every text back to the bar's own.
class BottomPanel : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit BottomPanel(QWidget* parent = nullptr);
    ~BottomPanel() override;

    void setActionButtonText(QString const& text);
    void showCancelButton(bool show);
    void showSettingsButton(bool show);

    ui::controls::FlatButton* actionButton() const;
    ui::controls::FlatButton* cancelButton() const;
    ui::controls::FlatButton* settingsButton() const;

signals:
    void actionButtonClicked();
    void cancelButtonClicked();
    void settingsButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
