#pragma once

#include <QWidget>

namespace ui::profile {

enum class ViewId : int;

// The profile page's dark menu column: a list of entries, of which one is always selected, and the switch between
// the day and the night theme at its foot.
class LeftMenu : public QWidget
{
    Q_OBJECT

public:
    LeftMenu();
    ~LeftMenu() override;

    // An entry with the icon at the resource path and the label; the first one added starts selected. The view id
    // names the entry for the caller only: the entries open nothing yet.
    void addItem(ViewId id, QString const& iconPath, QString const& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::profile
