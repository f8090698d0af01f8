#pragma once

#include <QSplitter>
#include <QSplitterHandle>

#include <memory>

namespace ui::common::theme {
class Theme;
}

namespace ui::controls {

// A splitter whose handles are plain bars in the dark background colour of its theme: of the theme it was given,
// or of the current one, whose changes it then follows.
class WidgetSplitter : public QSplitter
{
public:
    explicit WidgetSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    WidgetSplitter(std::shared_ptr<common::theme::Theme> theme, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~WidgetSplitter() override;

protected:
    QSplitterHandle* createHandle() override;

private:
    std::shared_ptr<common::theme::Theme> m_theme;
};

// A handle of a WidgetSplitter: a bar of one colour, without a grip.
class WidgetSplitterHandler : public QSplitterHandle
{
public:
    WidgetSplitterHandler(std::shared_ptr<common::theme::Theme> theme, Qt::Orientation orientation, QSplitter* parent);
    ~WidgetSplitterHandler() override;

    // Takes the colour again from the handle's own theme, or from the current one when it has none.
    void onThemeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<common::theme::Theme> m_theme;
    QColor m_color;
};

} // namespace ui::controls
