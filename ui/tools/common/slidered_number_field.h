#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools {

// A titled slider with a number box beside it, both showing one integer value. The user may change it through
// either; setValue() changes both without valueChanged().
class SlideredNumberField : public QWidget
{
    Q_OBJECT

public:
    explicit SlideredNumberField(QWidget* parent = nullptr);
    ~SlideredNumberField() override;

    void setTitle(QString const& title);
    QString title() const;
    // Given to the slider and the number box; until then each keeps its own.
    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const;
    bool isSliderDown() const;

signals:
    void valueChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools
