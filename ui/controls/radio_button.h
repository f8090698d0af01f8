#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::controls {

class RadioButton;

// What groups radio buttons: every button of a group holds the same relater and announces through it that it was
// checked; the others of the group uncheck themselves.
class RadioButtonRelater : public QObject
{
    Q_OBJECT

public:
    void emitRadioButtonChecked(RadioButton* button);

signals:
    void radioButtonChecked(RadioButton* button);
};

// A radio button drawn as an icon with a text beside it. Its state id is its check state: 0 unchecked, 1 checked,
// 2 locked. A locked button keeps its look: clicks do not check it and its group does not uncheck it.
class RadioButton : public BaseButton
{
    Q_OBJECT

public:
    // Without a relater the button stands alone: clicks can only check it.
    RadioButton(QString const& text, std::shared_ptr<RadioButtonRelater> const& relater = nullptr);
    ~RadioButton() override;

    bool checked() const;
    // Checking also lifts a lock and tells the group; unchecking lifts a lock too.
    void setChecked(bool checked);
    bool locked() const;
    void lock();

    std::shared_ptr<RadioButtonRelater> relater() const;
    void setRelater(std::shared_ptr<RadioButtonRelater> const& relater);

    QString text() const;
    void setText(QString const& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;
    void clickEvent() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
