#pragma once

#include <QWidget>

#include <chrono>
#include <memory>

class QPaintEvent;
class QString;

namespace ui::tools {

// The collapsible section in which a tool panel shows its settings: a header with an arrow, a title (editable in
// place when asked), optional header widgets and an optional on/off switch, above a body that rolls out and in.
//
// The section holds at most one body and owns neither it nor the header widget: its owner makes them, hands them
// over with setContent, takes them back with clearContent and deletes them itself. What the user asks for comes as
// the signals below; whether a panel was open last time is its owner's to remember. The switch, when there is one,
// is on exactly while the section has a body: a click on it asks for a body or for its removal, and the switch shows
// the answer, not the click.
//
// UI thread only. The header's, the switch's and the body's reports are handled from the event loop (queued), so a
// click is answered after it has returned.
class ToolExpander : public QWidget
{
    Q_OBJECT

public:
    explicit ToolExpander(bool withSwitch, QWidget* parent = nullptr);
    ~ToolExpander() override;

    // The label's text and the editor's with it.
    void setHeaderTitle(QString const& title);
    // The editor's text: after an edit the new text, while the label keeps the old one until setHeaderTitle.
    QString getTitle() const;
    // An editable title turns into its editor while the pointer is over it.
    void setHeaderTitleEditable(bool editable);
    // In pixels, as given.
    void setHeaderTitleEditFixedSize(int width, int height);

    // Clears the body first. Then a non-null content becomes the body (rolled out, with changeExpand(true), when
    // expand is set) and a non-null header content goes into the header before the switch. Either may be null.
    void setContent(QWidget* content, bool expand, QWidget* headerContent = nullptr);
    // Rolls an open body in, takes the header content out of the header and lets the body go; deletes neither.
    void clearContent();
    bool haveContent() const;
    // With true (the default) the header content shows only while the body is fully out.
    void setTitleContentIsHideable(bool hideable);
    std::chrono::milliseconds expansionDuration() const;

signals:
    // A header click, or the switch turned on, while there is no body.
    void createContent();
    // The switch turned off while there is a body.
    void removeContent();
    // The body starts to roll out (true) or in (false) after a header click, or out after setContent with expand.
    void changeExpand(bool state);
    // The user finished editing the title; getTitle() gives the new text.
    void changedTitle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools
