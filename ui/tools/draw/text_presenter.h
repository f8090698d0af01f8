#pragma once

#include "ui/tools/draw/i_text_view.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::draw {

// Between the text tool panel and one text object of a scene (by the Objects facade's ID): the panel's actions
// become changes of the text, and what the text reports comes back to the view, whoever changed it. The presenter
// keeps no copy of the text's values; after an action it waits for the text's report. When the text leaves its
// scene the view is emptied and disabled and every action is ignored from then on; null facades show and drive
// nothing.
class TextPresenter
{
public:
    // The view is not owned and outlives the presenter. Pushes the text's whole state into the view.
    TextPresenter(ITextView* view, core::facade::Facades* core, int objectId);
    ~TextPresenter();

    TextPresenter(TextPresenter const&) = delete;
    TextPresenter& operator=(TextPresenter const&) = delete;

    // Leaves the editing of the scene's objects; the text stays as it is.
    void stopEdit();
    void setTextVisible(bool visible);
    void selectFont(QFont const& font);
    // Only the point size changes; family, weight, italic, underline and strike-out stay.
    void selectFontSize(int points);
    void selectTextAlignment(AlignmentType alignment);
    // Each call turns the decoration over.
    void selectTextUnderline();
    void selectTextStrikethrough();
    // Alpha included.
    void selectTextColor(QColor const& color);
    void selectBackgroundColor(QColor const& color);
    void changeText(QString const& text);
    // On: left to right. Off: still, with the text's default speed.
    void setScrollingEnabled(bool enabled);
    void selectScrollingType(ScrollingType type);
    // The text keeps it within 0..1 (below 0: its default 0.2).
    void selectScrollingSpeed(float speed);

    // Whether the text is still in its scene.
    bool hasText() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::draw
