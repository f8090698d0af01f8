#pragma once

#include "ui/settings/view/common/i_list_item.h"

#include <chrono>
#include <memory>

namespace ui::common {
class State;
}

namespace ui::dialogs::rtmp_connect {

// The row of one streaming destination (a streaming service, a custom RTMP server, the NDI output) in the
// streaming lists: an icon, a name, for an expandable row a "Description" label with an expand button, the stream
// button that reads "Stream", a status or a running time, and a right-hand area the row kind fills with its own
// buttons. The row kind says whether streaming is possible and whether it streams; the base only shows it.
//
// Visibility: while streaming is possible, the stream button and the right-hand widget show while streaming or
// while the pointer is over the row; while it is not, the stream button stays hidden and the right-hand widget
// shows only under the pointer. A click on the stream button asks the row kind to start (start state) or stop
// (stop state); the button's state changes only when the row kind reports it.
//
// As a row of an ItemList it has an edit form: the widget createEditWidget() makes, under the header row (which
// a row built so hides meanwhile). Interface thread only.
class ServerItemBase : public ui::settings::view::common::IListItem
{
    Q_OBJECT

public:
    ServerItemBase(bool hideHeaderWhileEditing, bool expandable);
    ~ServerItemBase() override;

    void transtoNormalForm() override;
    void transToEditForm() override;
    bool isEditForm() const override;

    virtual void startStreaming() = 0;
    virtual void stopStreaming() = 0;
    // The edit form's widget, owned by the row from then on; null when the row has none.
    virtual QWidget* createEditWidget() = 0;
    // The row's state (0 normal form, 1 edit form, with hover while the pointer is over it) after every refresh.
    virtual void stateChanged(ui::common::State& state);

    // A theme icon key or an icon path.
    void setIcon(QString const& icon);
    void setServiceName(QString const& name);
    // The stream button's text; an empty text reads "Stream".
    void setStatusText(QString const& text);
    // The running time on the stream button: whole hours (at least two digits, not wrapped at a day), minutes and
    // seconds.
    void setStatusDuration(std::chrono::milliseconds duration);
    // The row takes the widget (null for none) and deletes the previous one later.
    void setRightWidget(QWidget* widget);
    // The expand button and its label, together; nothing on a row that has none.
    void setExpandButtonVisibility(bool visible);
    // The stream button's stop state (true) or start state (false).
    void setStreamingState(bool streaming);
    void setStreamingPossible(bool possible);

    // The running time as the stream button shows it.
    static QString durationText(std::chrono::milliseconds duration);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
