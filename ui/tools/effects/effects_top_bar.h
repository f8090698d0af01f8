#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace ui::controls {
class FlatButton;
class LineEdit;
class PlainText;
} // namespace ui::controls

namespace ui::tools::effects {

class HelpTooltipWidget;

// The bar above the effects browser: back button, title (or, while searching, the search field with its clear
// button), favourites toggle, move-effects, add and help buttons, and the add menu. It decides nothing: every
// button and every change of the field's text comes out as a signal, one event-loop turn later.
// UI thread only.
class EffectsTopBar : public QWidget
{
    Q_OBJECT

public:
    explicit EffectsTopBar(QWidget* parent = nullptr);
    ~EffectsTopBar() override;

    void setTitle(QString const& title);
    QString title() const;
    // The title starts 8 points further right while the button is hidden.
    void setBackVisible(bool visible);
    void setFavouriteVisible(bool visible);
    void setFavouriteActive(bool active);
    void setMoveEffectsButtonVisible(bool visible);
    void setHelpButtonVisible(bool visible);
    void setSearchPlaceholder(QString const& text);
    void beginSearch();
    // Closes the field and empties it.
    void endSearch();
    bool isSearching() const;
    // Opens the add menu below the add button, its right edge 10 points inside the bar's; returns when it closes.
    void showAddMenu(bool withCreateFolder);

    // The parts, for the browser and for tests.
    controls::FlatButton* searchButton() const;
    controls::FlatButton* favouriteButton() const;
    controls::FlatButton* moveEffectsButton() const;
    controls::FlatButton* addButton() const;
    controls::FlatButton* helpButton() const;
    QWidget* backButton() const;
    QWidget* clearButton() const;
    controls::LineEdit* searchField() const;
    controls::PlainText* titleText() const;
    // The help balloon's content; null until the balloon first showed.
    HelpTooltipWidget* helpContent() const;

signals:
    void backClicked();
    void favouriteClicked();
    void moveEffectsClicked();
    void addClicked();
    void uploadFromAssetStore();
    void uploadFromComputer();
    void createNewFolder();
    void beginSearchRequest();
    void endSearchRequest();
    void searchTextChanged(QString text);

private:
    // The balloon below the help button, as wide as the bar, after the pointer rested on the button.
    void showHelpTooltip();
    void updateTheme();
    void retranslateUI();

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
