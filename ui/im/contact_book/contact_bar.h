#pragma once

#include <QWidget>

#include <memory>

namespace ui::im {

// The strip above the contact list: a menu button, the title and an "+ Add" button. It only reports clicks; in the
// list's avatar-only mode it shows the menu button alone.
class ContactBar : public QWidget
{
    Q_OBJECT

public:
    explicit ContactBar(QWidget* parent = nullptr);
    ~ContactBar() override;

    // True hides the title and the add button and drops the right margin; false brings both back.
    void setMinimizedMode(bool minimized);

signals:
    void requiredShowContactMenu();
    void addButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
