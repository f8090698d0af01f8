#pragma once

#include "ui/coach_popups/coach_popup_info.h"

#include <QObject>

#include <memory>

namespace ui::coach_popups {

class CoachPopupWidget;

// Shows one hint at a time beside its target and tells how it left the screen. A hint whose target is hidden or
// destroyed while it shows is closed as if the user had closed it.
class CoachPopupPresenter : public QObject
{
    Q_OBJECT

public:
    CoachPopupPresenter();
    ~CoachPopupPresenter() override;

    // Refused (false) for a target that is null or not visible in its window. A hint on screen is replaced
    // without any signal.
    bool activatePopup(CoachPopupInfo const& info);
    // The hint on screen goes and currentPopupClosed tells which it was; nothing without one.
    void closeCurrentPopup();

    // The hint on screen; null while none.
    CoachPopupWidget* currentPopup() const;
    CoachPopupInfo currentInfo() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void currentPopupClosed(ui::coach_popups::CoachPopupInfo const& info);
    void nextPopupRequested();
    void skipAllRequested();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::coach_popups
