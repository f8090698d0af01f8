#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QPaintEvent;

namespace core::facade {
class Facades;
}

namespace ui::settings {
class PropertyWidgetSettings;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::tools::lower_third {

class EmptyElement;
class PresetView;

// The titles panel of one lower third object (by the Objects facade's ID): a header with a back button and the
// title "Titles" over a scrolling list of one editor per title, in the object's order, closed by the "Add a new
// Title" row. Whether each editor is unfolded is kept per scene in the stored settings (the global scene while the
// selection lies in the global box, else the live scene); a title with nothing stored opens unfolded and is stored
// so at once. While the panel exists, the application shortcut that shows or hides the next title acts on its
// object. When the object leaves its scene the panel empties: its editors go and its list goes out of view.
//
// Without facades the panel lists nothing; without settings nothing is kept; without a shortcut manager the
// shortcut never fires. UI thread only.
class LowerThirdWidget : public QWidget
{
    Q_OBJECT

public:
    LowerThirdWidget(core::facade::Facades* core, int objectId, ui::settings::PropertyWidgetSettings* settings,
                     ui::shortcuts::AppShortcutManager* shortcuts, QWidget* parent = nullptr);
    ~LowerThirdWidget() override;

    // For the tests and the pictures: the editors top to bottom, the closing row, and whether the object left its
    // scene.
    QList<PresetView*> editors() const;
    EmptyElement* emptyElement() const;
    bool isEmptied() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::lower_third
