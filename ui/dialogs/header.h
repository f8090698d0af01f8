#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QString>

class QEvent;

namespace ui::dialogs {

// The title bar at the top of many dialogs: an optional back button, the title, an optional small icon, an
// optional help link and the close button. It only lays these out and themes them; the dialog decides what a click
// does.
class Header : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit Header(QWidget* parent = nullptr);
    ~Header() override;

    QString text() const;
    void setText(QString const& text);
    void setTextVisible(bool visible);

    // A second icon while one is shown is ignored; removeIcon() first to change it.
    void addIcon(QString const& iconName);
    void removeIcon();

    // Made on first use; an empty text leaves the link hidden.
    void addHelpButton(QString const& text);
    void removeHelpButton();

    // The back button can only be hidden once added, never removed.
    void addBackButton();
    void showBackButton(bool show);

    void setVisibleCloseButton(bool visible);

signals:
    void backClicked();
    void closeClicked();
    void helpButtonClicked();
    // Part of the interface for dialogs that listen to them; the header itself never sends them.
    void infoButtonClicked();
    void linkClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::dialogs
