#pragma once

#include "core/facade/settings.h"

#include <QObject>
#include <QString>

#include <memory>

class QVBoxLayout;

namespace ui::controls {
class CheckBox;
class LineEdit;
class PlainText;
} // namespace ui::controls

namespace ui::settings::view::common {

class ChoosePathButton;
class Path;

// The upper part the Recordings and Snapshots pages share: the folder the files are saved to, "Save Copy" with one
// row per copy folder and the button that adds one, and the file name pattern with its numbering hint. Every
// control stores at once through the settings facade. The add button is off while the most folders the store
// keeps are listed, and on again once a row is deleted.
class OutputFilesSection : public QObject
{
public:
    struct Look
    {
        // The "Save Copy" box: text beside the top of the switch and wrapped, in the regular font of 12 points.
        bool wrappedSaveCopy = false;
        // The gaps above and below the "Output File Naming" label, and the hint's top margin.
        int gapAboveNaming = 16;
        int gapBelowNaming = 4;
        int hintTopMargin = 0;
    };

    OutputFilesSection(QWidget* page, core::facade::Settings* settings, core::facade::Settings::OutputFiles files,
                       Look const& look);
    ~OutputFilesSection() override;

    // Adds the section to the page's layout, top to bottom.
    void addTo(QVBoxLayout* layout);
    void retranslate();
    void onThemeChanged();

    // For tests and the pictures.
    Path* saveTo() const;
    ui::controls::CheckBox* saveCopy() const;
    ChoosePathButton* addButton() const;
    ui::controls::LineEdit* naming() const;
    QList<Path*> copyRows() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::common
