#pragma once

#include <QWidget>

namespace ui::controls {
class PlainText;
class SvgIconWidget;
class WaitingAnimation;
} // namespace ui::controls

namespace ui::dialogs::youtube {

// Registers the dialog's compiled-in pictures (the error sign, the thumbnail's stand-in); once is enough.
void registerImages();

// The page before anything is typed: what to do.
class StartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StartWidget(QWidget* parent);

private:
    void updateTheme();

    ui::controls::PlainText* m_text = nullptr;
};

// The page while a well-formed address is being looked up.
class LoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingWidget(QWidget* parent);

private:
    void updateTheme();

    ui::controls::PlainText* m_text = nullptr;
    ui::controls::WaitingAnimation* m_animation = nullptr;
};

// The page for an address of the wrong form and for a lookup that found nothing usable alike; `spacing` pixels
// lie between its two lines.
class ErrorWidget : public QWidget
{
    Q_OBJECT

public:
    ErrorWidget(QWidget* parent, int spacing);

private:
    void updateTheme();

    ui::controls::SvgIconWidget* m_icon = nullptr;
    ui::controls::PlainText* m_failed = nullptr;
    ui::controls::PlainText* m_hint = nullptr;
};

} // namespace ui::dialogs::youtube

namespace ui::dialogs::effects {

// The spinner of the effects store page while the page loads: one fixed grey in every theme, no text.
class LoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingWidget(QWidget* parent);
};

} // namespace ui::dialogs::effects
