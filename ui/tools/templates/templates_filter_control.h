#pragma once

#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"

#include <QWidget>

#include <memory>

class QScrollArea;

namespace ui::tools::templates {

// The row of filter buttons over the templates: "All", then one button per group, scrolling sideways under two
// chevrons that show while buttons lie out of sight on their side. A click asks for the filter by name (the empty
// name for "All"); the marks change only when the owner answers with setSelectedFilter(), which also scrolls the
// chosen button into sight. The buttons take the theme's colours again at every theme change.
class TemplatesFilterControl : public QWidget
{
    Q_OBJECT

public:
    // A filter button: its colours are set by the control from the theme.
    class FilterButton : public ui::controls::FlatButton
    {
    public:
        explicit FilterButton(QWidget* parent = nullptr);
    };

    // A chevron over one end of the row; it fades the buttons under it into the background.
    class ChevronButton : public ui::controls::IconedButton
    {
    public:
        ChevronButton(bool forward, QWidget* parent);
        bool isForward() const;
        void setFadeColor(QColor const& color);

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        bool const m_forward;
        QColor m_fade;
    };

    explicit TemplatesFilterControl(QWidget* parent = nullptr);
    ~TemplatesFilterControl() override;

    void setKnownFilters(QStringList const& names);
    void setSelectedFilter(QString const& name);
    QString selectedFilter() const;

    FilterButton* allButton() const;
    QList<FilterButton*> filterButtons() const;
    ChevronButton* backwardChevron() const;
    ChevronButton* forwardChevron() const;
    QScrollArea* row() const;

signals:
    void filterTriggered(QString const& name);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::templates
