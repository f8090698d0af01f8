#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::common {

// A full-width title row with a drop-down arrow that folds a section of a popup or a panel: a click toggles the
// expanded flag, which the arrow mirrors. It shows and hides nothing itself; owners follow expandedChanged().
class SectionHeader : public QWidget
{
    Q_OBJECT

public:
    SectionHeader();
    ~SectionHeader() override;

    void setText(QString const& text);
    QString text() const;
    // A new value turns the arrow and is announced as a click's is; the present value changes nothing.
    void setExpanded(bool expanded);
    bool isExpanded() const;

signals:
    void expandedChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::common
