#pragma once

#include <QWidget>
#include <memory>

namespace ui::controls {
class SimpleColoredWidget;
}
namespace ui::settings {
class ViewWidget;
}

namespace ui::settings::tab_bar {

class Header;

// One page of the settings area: its header above the page's content, in a scroll area when the page asks for one,
// and an optional bottom panel under it. Content and bottom panel that are replaced are handed back, not deleted.
class View : public QWidget
{
    Q_OBJECT

public:
    explicit View(bool scrollable);
    ~View() override;

    Header* header() const;
    ViewWidget* widget() const;
    ui::controls::SimpleColoredWidget* bottomWidget() const;
    bool isScrollable() const;

    // Takes the content; the previous one loses its parent and its links to the view. Null only removes it.
    void setWidget(ViewWidget* widget);
    // The same for the panel under the content.
    void setBottomWidget(ui::controls::SimpleColoredWidget* widget);

signals:
    // The content asked to leave the page.
    void backRequested();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::tab_bar
