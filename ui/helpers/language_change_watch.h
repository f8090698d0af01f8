#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace ui {

// For objects that are not widgets and must follow a switch of the interface language: calls its function after
// the application object received QEvent::LanguageChange. Qt sends that event when a translator is installed,
// removed or loaded anew, and the program posts one after it loaded a language; widgets react in changeEvent().
// The function runs from the event loop, never inside the call that announced the change: the watches hear the
// event as filters of the application, and a function that made or destroyed other watches while Qt goes through
// its list of filters would have some of them called twice or not at all. Announcements made before the function
// ran give one call. A watch destroyed before its turn is not called.
// The watch is an event filter on the application for as long as both exist; one made without an application
// calls nothing. UI thread.
class LanguageChangeWatch : public QObject
{
public:
    explicit LanguageChangeWatch(std::function<void()> onChange, QObject* parent = nullptr);
    ~LanguageChangeWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> const m_onChange;
    QPointer<QObject> const m_application;
    bool m_pending = false;
};

} // namespace ui
