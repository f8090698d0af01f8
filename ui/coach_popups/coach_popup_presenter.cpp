#include "ui/coach_popups/coach_popup_presenter.h"

#include "ui/coach_popups/coach_popup_widget.h"

#include <QEvent>
#include <QPointer>

namespace ui::coach_popups {

struct CoachPopupPresenter::Impl
{
    CoachPopupInfo info;
    QPointer<CoachPopupWidget> popup;
    // The target the filter sits on, which may go before the popup does.
    QPointer<QWidget> watched;
    QMetaObject::Connection targetGone;

    // Forgets the popup on screen, hides it and deletes it; the info it had. Deleting waits for the event loop
    // unless asked for now: a close may come from inside Qt's walk over the window's children (the target hidden
    // with its window), which must not lose a child under its feet.
    CoachPopupInfo drop(CoachPopupPresenter* presenter, bool now = false)
    {
        CoachPopupInfo const had = info;
        info = CoachPopupInfo();
        unwatch(presenter);
        CoachPopupWidget* const shown = popup;
        popup = nullptr;
        if (!shown)
            return had;
        QObject::disconnect(shown, nullptr, presenter, nullptr);
        if (now) {
            delete shown;
        } else {
            shown->hide();
            shown->deleteLater();
        }
        return had;
    }

    void unwatch(CoachPopupPresenter* presenter)
    {
        if (watched)
            watched->removeEventFilter(presenter);
        watched = nullptr;
        QObject::disconnect(targetGone);
    }
};

CoachPopupPresenter::CoachPopupPresenter() : d(std::make_unique<Impl>()) {}

CoachPopupPresenter::~CoachPopupPresenter()
{
    d->drop(this, true);
}

bool CoachPopupPresenter::activatePopup(CoachPopupInfo const& info)
{
    QWidget* const target = info.target;
    if (!target || !target->isVisible())
        return false;
    if (d->popup)
        d->drop(this);

    d->info = info;
    auto* const popup = new CoachPopupWidget(target->window());
    popup->setMessage(info.message);
    d->popup = popup;
    connect(popup, &CoachPopupWidget::gotItClicked, this, [this, popup] {
        if (popup != d->popup)
            return;
        CoachPopupInfo const dismissed = d->drop(this);
        emit currentPopupClosed(dismissed);
        emit nextPopupRequested();
    });
    connect(popup, &CoachPopupWidget::skipAllClicked, this, &CoachPopupPresenter::skipAllRequested);
    // Gone with its window: the hint is forgotten, as nothing of it is left to close.
    connect(popup, &QObject::destroyed, this, [this, popup] {
        if (d->popup && d->popup.data() != popup)
            return;
        d->popup = nullptr;
        d->info = CoachPopupInfo();
        d->unwatch(this);
    });

    d->watched = target;
    target->installEventFilter(this);
    d->targetGone = connect(target, &QObject::destroyed, this, [this] { closeCurrentPopup(); });
    popup->show(target, info.edge, info.offset);
    return true;
}

void CoachPopupPresenter::closeCurrentPopup()
{
    if (!d->popup)
        return;
    CoachPopupInfo const closed = d->drop(this);
    emit currentPopupClosed(closed);
}

CoachPopupWidget* CoachPopupPresenter::currentPopup() const
{
    return d->popup;
}

CoachPopupInfo CoachPopupPresenter::currentInfo() const
{
    return d->info;
}

bool CoachPopupPresenter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->watched && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy))
        closeCurrentPopup();
    return QObject::eventFilter(watched, event);
}

} // namespace ui::coach_popups

#include "moc_coach_popup_presenter.cpp"
