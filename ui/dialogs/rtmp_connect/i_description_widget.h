#pragma once

#include <QWidget>

namespace ui::dialogs::rtmp_connect {

// The base of the three stream-description editors (YouTube, Facebook, Twitch).
//
// deferredApply: true keeps edits in the form until applyChanges(); false writes every edit to the service's stored
// description at once. Fixed at construction.
class IDescriptionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit IDescriptionWidget(bool deferredApply, QWidget* parent = nullptr);
    ~IDescriptionWidget() override;

    // 0 YouTube, 1 Facebook, 2 Twitch.
    virtual int serviceType() const = 0;
    // Writes the form when deferred; the base writes nothing. False keeps the form showing.
    virtual bool applyChanges();
    // Reloads the form from the stored description; the base does nothing.
    virtual void reset();

    bool deferredApply() const { return m_deferredApply; }

signals:
    // Each editor emits it with itself on its first show.
    void needShowWidgetToUser(QWidget* widget);

private:
    bool const m_deferredApply;
};

} // namespace ui::dialogs::rtmp_connect
