#pragma once

#include "ui/controls/tabs/tab_bar.h"

namespace ui::controls::tabs {

// A horizontal tab bar with a search button at its right end. The button, or Ctrl+F, switches the bar into search
// mode with an animation: the other tabs fade out, the search button stretches over the whole bar, a search field
// rolls out and takes the focus, and a close button with a cross appears at the right end. The close button, the
// search button again, Escape, finishSearching() or hiding the bar switch back. What is searched is the owner's.
class SearchableTabBar : public TabBar
{
    Q_OBJECT

public:
    SearchableTabBar();
    ~SearchableTabBar() override;

    void setSearchTabButtonSize(QSize const& size);
    bool searchModeIsActivated() const;
    void finishSearching();
    // Whether the underline fades with the mode animation; while off, the bar draws no underline at all.
    void enableUnderlineElements(bool enable);

signals:
    void searchingBegan();
    void searchingTextChanged(QString text);
    void searchingFinished();

protected:
    // Called at the start of every entry into search mode; empty here.
    virtual void searchingBeganEvent();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs
