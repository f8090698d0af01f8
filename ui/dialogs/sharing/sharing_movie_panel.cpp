/*
 * Transport controls for a movie that someone else owns: play/pause, repeat and a seek slider.
 * While a movie is set, a timer polls its position and moves the slider; the user's actions go the
 * other way, straight to the movie. Reaching the end swaps the play button for the repeat button,
 * and onRepeat() or a new setMovie() swaps them back.
 */
#include "ui/dialogs/sharing/sharing_movie_panel.h"

#include "core/facade/file_preview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

namespace ui::dialogs {

namespace {

// Slider steps for the movie's position as a fraction from 0 to 1: position 0.25 is step 250, and
// releasing at 250 seeks to 0.25.
constexpr int kProgressSteps = 1000;

} // namespace

SharingMoviePanel::SharingMoviePanel(QWidget* parent)
    : QWidget(parent), m_playOrPause(new QPushButton(this)), m_repeat(new QPushButton(this)),
      m_slider(new QSlider(Qt::Horizontal))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(36);

    m_playOrPause->setObjectName(QStringLiteral("playOrPauseButton"));
    m_playOrPause->setFixedSize(45, 24);
    m_playOrPause->setCheckable(true);
    m_playOrPause->setFocusPolicy(Qt::NoFocus);
    m_repeat->setObjectName(QStringLiteral("repeatButton"));
    m_repeat->setFixedSize(45, 24);
    m_repeat->setFocusPolicy(Qt::NoFocus);
    m_repeat->hide();

    auto* const frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("darkBackground"));
    auto* const frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(5, 0, 5, 0);
    m_slider->setRange(0, kProgressSteps);
    m_slider->setFixedHeight(14);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // The slider was created without a parent; adding it to the layout makes the frame its parent,
    // and so its owner.
    frameLayout->addWidget(m_slider);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_playOrPause);
    layout->addWidget(m_repeat);
    layout->addWidget(frame);

    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &SharingMoviePanel::onTick);
    connect(m_playOrPause, &QPushButton::clicked, this, &SharingMoviePanel::onPlayOrPause);
    connect(m_repeat, &QPushButton::clicked, this, &SharingMoviePanel::onRepeat);
    connect(m_slider, &QSlider::sliderReleased, this, &SharingMoviePanel::onSliderReleased);
    retranslate();
    // Starts in the detached state. This comes last because it touches the buttons, the slider and
    // the timer.
    setMovie(nullptr);
}

SharingMoviePanel::~SharingMoviePanel() = default;

// Only the pointer is kept, so the caller must pass null before the movie goes away. Setting a
// movie, even the same one, also leaves the repeat state.
void SharingMoviePanel::setMovie(core::facade::FilePreview* movie)
{
    m_movie = movie;
    if (movie) {
        m_timer.start();
        m_playOrPause->setChecked(!movie->isPaused());
        m_playOrPause->setEnabled(true);
        m_slider->setEnabled(true);
        m_repeat->hide();
        m_playOrPause->show();
        return;
    }
    m_playOrPause->setChecked(false);
    m_playOrPause->setEnabled(false);
    m_slider->setValue(0);
    m_slider->setEnabled(false);
    m_timer.stop();
}

void SharingMoviePanel::onTick()
{
    // During a drag the tick does nothing, so the handle stays under the mouse and the end of the
    // movie is not acted on until release.
    if (!m_movie || m_slider->isSliderDown())
        return;
    float const position = m_movie->position();
    // setValue() does not emit sliderReleased, so following the movie never causes a seek.
    m_slider->setValue(int(float(kProgressSteps) * position));
    if (position >= 1.0f) {
        // The end: the movie waits at its start for repeat.
        m_playOrPause->hide();
        m_repeat->show();
        // No seeking while the movie waits; onRepeat() enables the slider again.
        m_slider->setEnabled(false);
        m_movie->pause();
        m_movie->setPosition(0.0f);
    }
}

void SharingMoviePanel::onPlayOrPause()
{
    if (!m_movie)
        return;
    if (m_movie->isPaused())
        m_movie->play();
    else
        m_movie->pause();
    // A checkable button has already toggled itself on the click. Setting it from the movie's real
    // state keeps "checked" meaning "playing", even if the call changed nothing.
    m_playOrPause->setChecked(!m_movie->isPaused());
}

void SharingMoviePanel::onRepeat()
{
    if (!m_movie)
        return;
    // Rewinds before playing, then undoes the control changes onTick() made at the end. The timer
    // was never stopped, so it needs no restart.
    m_movie->setPosition(0.0f);
    m_movie->play();
    m_playOrPause->setChecked(true);
    m_playOrPause->setEnabled(true);
    m_slider->setEnabled(true);
    m_repeat->hide();
    m_playOrPause->show();
}

void SharingMoviePanel::onSliderReleased()
{
    // Seeks once, on release, rather than at each step of the drag.
    if (m_movie)
        m_movie->setPosition(float(m_slider->value()) / float(kProgressSteps));
}

void SharingMoviePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SharingMoviePanel::retranslate()
{
    m_playOrPause->setToolTip(QCoreApplication::translate("Mix", "Play/Pause"));
    m_repeat->setToolTip(QCoreApplication::translate("Mix", "Repeat"));
    m_slider->setToolTip(QCoreApplication::translate("AudioTab", "Playback progress"));
}

} // namespace ui::dialogs
