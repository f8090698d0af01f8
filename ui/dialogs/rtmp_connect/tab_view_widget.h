#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {
class SimpleColoredWidget;
}

namespace ui::dialogs {
class Header;
}

namespace ui::dialogs::rtmp_connect {

// The frame of one tab of the streaming dialog: a title bar, a content area and an optional bar under it, with a
// line under the title bar (while there is content or a bar) and one over the bar (while there are both). The
// content sets the title bar's text and buttons itself.
class TabViewWidget : public QWidget
{
    Q_OBJECT

public:
    TabViewWidget();
    ~TabViewWidget() override;

    ui::dialogs::Header* header() const;

    QWidget* contentWidget() const;
    // A widget set before is taken out and loses its parent (the caller owns it again); null only removes it.
    void setContentWidget(QWidget* widget);
    ui::controls::SimpleColoredWidget* bottomWidget() const;
    // The same for the bar under the content, which takes the page's background colour.
    void setBottomWidget(ui::controls::SimpleColoredWidget* widget);

    bool isTopLineShown() const;
    bool isBottomLineShown() const;

signals:
    // The title bar's close button was pressed.
    void closeClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
