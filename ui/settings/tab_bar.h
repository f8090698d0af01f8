#pragma once

#include "ui/settings/view_id.h"

#include <QWidget>
#include <memory>

namespace ui::settings {

namespace tab_bar {
class View;
}

// The settings area's selector and pages: a titled list with one entry per page, and a stack that slides between
// the list and the pages.
class TabBar : public QWidget
{
    Q_OBJECT

public:
    class Button;

    explicit TabBar(QWidget* parent = nullptr);
    ~TabBar() override;

    // Appends an entry and files the view under the id; an id given twice is refused and the view deleted.
    void addTab(QString const& iconName, QString const& text, ViewId id, tab_bar::View* view);
    // Slides to the page of the id; an id without page shows the selector.
    void activateTab(ViewId id);
    void showTabSelector();
    ViewId currentActiveTab() const;
    // The pages, the selector included.
    int count() const;
    // Nothing for an id without entry.
    void setTabButtonText(ViewId id, QString const& text);

    // For tests and the pictures: the entry of an id (null without one), and the entries in order.
    Button* tabButton(ViewId id) const;
    QList<Button*> tabButtons() const;
    QWidget* selector() const;
    QWidget* pageOf(ViewId id) const;
    QString title() const;

signals:
    void closeClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings
