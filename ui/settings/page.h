#pragma once

#include "ui/settings/view_id.h"

#include <QWidget>
#include <memory>

namespace core::facade {
class Facades;
}
namespace ui {
struct Services;
}

namespace ui::settings {

class TabBar;

// The settings area of the main window: the selector of the settings views and the views themselves, each built
// once with the page. It shows nothing until a view (or the selector, ViewId::none) is asked for.
class Page : public QWidget
{
    Q_OBJECT

public:
    // The services' hidden features leave tabs out (the application's when none are given); the views take the
    // services they need.
    Page(core::facade::Facades* core, ui::Services const& services, QWidget* parent = nullptr);
    ~Page() override;

    // Slides to the view; an id with no view shows the selector.
    void showView(ViewId id);
    ViewId currentView() const;

    TabBar* tabBar() const;

signals:
    void closed();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings
