#pragma once

#include <QWidget>

class QEvent;

namespace core::facade {
class Facades;
}

namespace ui::settings {
class PropertyWidgetSettings;
}

namespace ui::tools::lower_third {

// The editor of one title of a lower third object: a block that folds to its header (name, switch, menu button) and
// unfolds to the title's theme, texts, fonts, colours, animation and hide-after time. It mirrors the title through
// its presenter and reports each fold and unfold. The settings say whether removing a saved theme asks first; null
// settings always ask. UI thread only.
class PresetView : public QWidget
{
    Q_OBJECT

public:
    PresetView(core::facade::Facades* core, int objectId, int titleId, bool expanded,
               ui::settings::PropertyWidgetSettings* settings, QWidget* parent = nullptr);
    ~PresetView() override;

    int titleId() const;
    bool isExpanded() const;

signals:
    // The title's ID and whether its editor is now unfolded.
    void changedExpandedState(int titleId, bool expanded);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::lower_third
