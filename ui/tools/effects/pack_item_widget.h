#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace ui::tools::effects::pack {

// One row of the pack list: the new-item dot, the pack's icon, its name and, while the pointer is over the row, the
// buttons that move effects into the pack, pin or unpin it and remove it (a pinned row keeps its pin button). The row
// owns no data: every action is a signal, and its owner opens and closes the name editor.
//
// A click reaches picked() only when no double click follows; a double click asks to edit the name. While editing,
// Return or leaving the field asks to end (endEditingRequest) and Escape asks to cancel (cancelEditingRequest); the
// editor stays open until endTitleEditing(). Requests come one event-loop turn after the input. UI thread only.
class ItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ItemWidget(QWidget* parent = nullptr);
    ~ItemWidget() override;

    void setTitle(QString const& title);
    QString title() const;
    void setPinned(bool pinned);
    // Read at the next change of the row's hover or press state.
    void setRemovable(bool removable);
    void setMoveToAvailable(bool available);
    // Shows or hides the new-item dot.
    void setNotify(bool notify);

    // Opens the name editor with the title selected and focused; nothing while it is open.
    void beginTitleEditing();
    bool isTitleEditing() const;
    // The editor's text; empty while no editor is open.
    QString editingTitleText() const;
    // Closes the editor; nothing while none is open.
    void endTitleEditing();

signals:
    void picked();
    void beginEditingRequest();
    void endEditingRequest();
    void cancelEditingRequest();
    void removeRequest();
    void pinRequest();
    void unpinRequest();
    void moveToRequest();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::effects::pack
