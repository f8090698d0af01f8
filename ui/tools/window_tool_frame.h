#pragma once

#include <QWidget>

#include <memory>

class QString;

namespace ui::tools {

// The frame of a floating tool window: a header with the tool's title, when asked for a switch that turns what the
// panel edits on or off, and a close button; a separator line; below it the panel itself, which scrolls when the
// frame is lower than the panel. The frame only reports the clicks: closing and switching are the owner's.
class WindowToolFrame : public QWidget
{
    Q_OBJECT

public:
    explicit WindowToolFrame(bool withEnableSwitch, QWidget* parent = nullptr);
    ~WindowToolFrame() override;

    // The frame takes the panel; the previous one is deleted later. Null leaves the frame empty. The switch shows
    // whether the panel is enabled as it comes.
    void setContent(QWidget* content);
    QWidget* content() const;
    // The height of the panel's part, in pixels, whatever the panel's own hints: a panel lower than it fills it,
    // a taller one scrolls in it. 0 goes back to the panel's own hints.
    void setPanelHeight(int height);
    int panelHeight() const;
    // What of the panel must stay in sight: its own minimum height; 0 without a panel.
    int leastPanelHeight() const;
    // The height the panel asks for, its size hint, never below leastPanelHeight; 0 without a panel.
    int preferredPanelHeight() const;
    void setTitle(QString const& title);
    QString title() const;
    bool hasEnableSwitch() const;
    // The switch follows what the panel edits; setting it emits nothing.
    void setEnabledState(bool enabled);
    bool enabledState() const;

signals:
    void requestClose();
    void requestChangeEnabled(bool enabled);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools
