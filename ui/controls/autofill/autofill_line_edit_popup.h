#pragma once

#include <memory>

class QWidget;

namespace ui::controls {

class AutofillLineEdit;

// The drop-down of an autofill field: a frameless tool-tip window with a drop shadow, as wide as the field and hung
// right under it (above it when there is no room below), with a scroll area around the list. It never takes the
// keyboard focus, so typing goes on in the field while it is shown.
class AutofillLineEditPopup
{
public:
    explicit AutofillLineEditPopup(AutofillLineEdit* field);
    ~AutofillLineEditPopup();
    AutofillLineEditPopup(AutofillLineEditPopup const&) = delete;
    AutofillLineEditPopup& operator=(AutofillLineEditPopup const&) = delete;

    void showPopup();
    void hidePopup();
    bool isVisible() const;
    // Deletes the previous content; the popup owns the new one.
    void setContent(QWidget* content);
    // The list's height limit in pixels; 0 or less for none.
    void setMaxHeight(int height);
    // Places the window by the field and the screen; nothing without content.
    void updatePos();
    void scrollToWidget(QWidget* widget);

    // The window, for those who need to look at it.
    QWidget* window() const;

private:
    class Window;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
