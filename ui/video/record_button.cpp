#include "ui/video/record_button.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace ui::video {

using State = core::facade::RecordingState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;
using ui::controls::FlatButton;

namespace {

QString windowText(char const* text)
{
    return QCoreApplication::translate("VideoWindow", text);
}

// The mark beside the pause and stop buttons that says a recording runs: a red dot and "REC"; while paused a hollow
// dot and "PAUSED" in the text colour. Compact, it shows the dot alone and leaves the word to its tool tip.
class RecordingMark : public QWidget
{
public:
    explicit RecordingMark(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("recordingIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        retranslate();
    }

    void setPaused(bool value)
    {
        paused = value;
        retranslate();
    }

    void setCompact(bool value)
    {
        compact = value;
        updateGeometry();
        update();
    }

    void setColors(QColor const& textColor, QColor const& recordingColor, QFont const& textFont)
    {
        text = textColor;
        recording = recordingColor;
        QFont bold = textFont;
        bold.setBold(true);
        setFont(bold);
        updateGeometry();
        update();
    }

    void retranslate()
    {
        caption = paused ? windowText("PAUSED") : windowText("REC");
        setToolTip(paused ? windowText("The recording is paused") : windowText("Recording"));
        updateGeometry();
        update();
    }

    QString shownText() const { return caption; }
    bool isPaused() const { return paused; }

    QSize sizeHint() const override { return QSize(widthFor(caption), int(DPIY(30))); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The width of the wider of its two words, so that a pause does not widen the control.
    int widestWidth() const { return std::max(widthFor(windowText("REC")), widthFor(windowText("PAUSED"))); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        double const size = DPIX(dot);
        QRectF const circle(0.5, (height() - size) / 2.0, size - 1, size - 1);
        if (paused) {
            painter.setPen(QPen(text, DPIX(1.5)));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(recording);
        }
        painter.drawEllipse(circle);
        if (compact)
            return;
        painter.setPen(paused ? text : recording);
        QRect const area(int(DPIX(dot + gap)), 0, width() - int(DPIX(dot + gap)), height());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }

private:
    int widthFor(QString const& word) const
    {
        if (compact)
            return int(DPIX(dot + trailing));
        return int(DPIX(dot + gap + trailing)) + fontMetrics().horizontalAdvance(word);
    }

    static constexpr int dot = 10;
    static constexpr int gap = 5;
    static constexpr int trailing = 8;
    QString caption;
    QColor text = Qt::white;
    QColor recording = QColor(0xe5, 0x39, 0x35);
    bool paused = false;
    bool compact = false;
};

// The longest running time the control keeps room for: ten hours on, the stop button widens.
QString const longestReservedTime = QStringLiteral("0:00:00");

} // namespace

QString formatRecordingTime(qint64 milliseconds)
{
    // The hours keep counting past a day: a time of day would start again from "00:00" after 24 hours.
    qint64 const seconds = milliseconds > 0 ? milliseconds / 1000 : 0;
    qint64 const hours = seconds / 3600;
    int const minutes = static_cast<int>((seconds / 60) % 60);
    int const rest = static_cast<int>(seconds % 60);
    QString const minutesAndSeconds =
        QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return minutesAndSeconds;
    return QString::number(hours) + QLatin1Char(':') + minutesAndSeconds;
}

QString recordingFailureText(qint32 error, QString const& file, bool kept)
{
    using Error = core::facade::RecordingFailure;
    auto const cause = static_cast<Error>(error);
    if (kept) {
        QString const where = QDir::toNativeSeparators(file);
        switch (cause) {
        case Error::DiskFull:
            return windowText("Recording stopped: there is no space left on the disk. The recording up to that point "
                              "was saved to “%1”.")
                .arg(where);
        case Error::MaximumFileSizeReached:
            return windowText("Recording stopped: the file has reached the largest size that its disk allows. The "
                              "recording up to that point was saved to “%1”.")
                .arg(where);
        case Error::NoWritePermission:
            return windowText("Recording stopped: writing in its folder is no longer permitted. The recording up to "
                              "that point was saved to “%1”.")
                .arg(where);
        default:
            return windowText("Recording stopped: the file could not be written any further. The recording up to "
                              "that point was saved to “%1”.")
                .arg(where);
        }
    }
    QString const folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    switch (cause) {
    case Error::DiskFull:
        return windowText("Unable to record: there is no space left on the disk of the folder “%1”. "
                          "Please free some space, or choose another folder for recordings at settings.")
            .arg(folder);
    case Error::MaximumFileSizeReached:
        return windowText("Unable to record: the disk of the folder “%1” does not take a file of this "
                          "size. Please choose another folder for recordings at settings.")
            .arg(folder);
    case Error::NoWritePermission:
        return windowText("Unable to start recording: there is no permission to write in the folder "
                          "“%1”. Please choose another folder for recordings at settings.")
            .arg(folder);
    case Error::OutputFolderMissing:
        return windowText("Unable to start recording: the folder “%1” does not exist. Please choose "
                          "another folder for recordings at settings.")
            .arg(folder);
    case Error::InvalidOutputFilePath:
        return windowText("Unable to start recording: “%1” cannot be used as a file name. Please choose "
                          "another folder or file name for recordings at settings.")
            .arg(QDir::toNativeSeparators(file));
    default:
        return windowText("Unable to start recording. Please choose another recording format at settings.");
    }
}

class RecordButton::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(RecordButton* owner, core::facade::Facades* core, bool caption);

    void retranslateUI();
    // The control's width while a recording runs or is paused, with the longest time it keeps room for.
    int recordingWidth() const;

public slots:
    void onThemeChanged();
    void onRecordingStateChanged();
    void onRecordingTimer(qint64 ms);
    void onStartStopClicked();
    void onPlayPauseClicked();

public:
    QWidget* owner;
    QPointer<core::facade::Outputs> outputs;
    FlatButton* startButton = nullptr;
    FlatButton* stopButton = nullptr;
    FlatButton* pauseButton = nullptr;
    RecordingMark* mark = nullptr;
    QHBoxLayout* layout = nullptr;
    bool caption = false;

private:
    // A click is handled once the button's own mouse handling is over.
    void connectQueued(FlatButton* button, void (Impl::*slot)())
    {
        connect(button, &FlatButton::clicked, this,
                [this, slot] { QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection); });
    }

    State state() const { return outputs ? outputs->recordingState() : State::Stopped; }
};

RecordButton::Impl::Impl(RecordButton* owner, core::facade::Facades* core, bool caption)
    : owner(owner), caption(caption)
{
    if (core)
        outputs = &core->outputs();

    if (caption) {
        startButton =
            new FlatButton(QStringLiteral("record"), DPIX(10), windowText("Record"), owner, FlatButton::Custom);
        startButton->setFixedSize(DPIX(84), DPIY(30));
    } else {
        startButton = new FlatButton(QStringLiteral("record"), 0, QString(), owner, FlatButton::Custom);
        startButton->setFixedSize(DPIX(30), DPIY(30));
    }
    startButton->setObjectName(QStringLiteral("recordStartButton"));
    startButton->setCursor(Qt::PointingHandCursor);
    connectQueued(startButton, &Impl::onStartStopClicked);

    pauseButton = new FlatButton(owner, FlatButton::Custom);
    pauseButton->setIconPath(QStringLiteral("common_play_pause"));
    pauseButton->setObjectName(QStringLiteral("recordPauseButton"));
    pauseButton->setCursor(Qt::PointingHandCursor);
    pauseButton->setFixedSize(DPIX(30), DPIY(30));
    pauseButton->setRoundingType(FlatButton::Left);
    connectQueued(pauseButton, &Impl::onPlayPauseClicked);
    pauseButton->hide();

    stopButton = new FlatButton(QStringLiteral("stop_record"), DPIX(8), QString(), owner, FlatButton::Custom);
    stopButton->setObjectName(QStringLiteral("recordStopButton"));
    stopButton->setCursor(Qt::PointingHandCursor);
    stopButton->setFixedHeight(DPIY(30));
    stopButton->setMinimumWidth(DPIX(68));
    stopButton->setRoundingType(FlatButton::Right);
    // The time it starts with, so that its width can be told before the first recording.
    stopButton->setText(QStringLiteral("00:00"));
    connectQueued(stopButton, &Impl::onStartStopClicked);
    stopButton->hide();

    mark = new RecordingMark(owner);
    mark->hide();

    // The control keeps the width of its recording state in every state (RecordButton::sizeHint): the room it
    // does not use lies before its buttons, which stay at its trailing edge beside the panel's next button. The
    // start button and the pause button are never shown together, and a hidden widget takes no room nor spacing.
    layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addStretch(1);
    layout->addWidget(mark);
    layout->addWidget(startButton);
    layout->addWidget(pauseButton);
    layout->addWidget(stopButton);

    if (ui::Application* const application = ui::app())
        connect(application->themeManager(), &ui::common::theme::ThemeManager::themeChanged, this,
                &Impl::onThemeChanged);
    onThemeChanged();

    if (outputs) {
        connect(outputs, &core::facade::Outputs::recordingStateChanged, this, &Impl::onRecordingStateChanged);
        connect(outputs, &core::facade::Outputs::recordingTimeChanged, this, &Impl::onRecordingTimer);
    }
    onRecordingStateChanged();
}

void RecordButton::Impl::retranslateUI()
{
    if (caption)
        startButton->setText(windowText("Record"));
    startButton->setToolTip(windowText("Start Recording"));
    stopButton->setToolTip(windowText("Stop recording"));
    pauseButton->setToolTip(state() == State::Recording ? windowText("Pause recording")
                                                        : windowText("Resume recording"));
    mark->retranslate();
}

int RecordButton::Impl::recordingWidth() const
{
    QFontMetrics const metrics = stopButton->fontMetrics();
    int const stopWidth = std::max(stopButton->minimumWidth(), stopButton->sizeHint().width() +
                                                                   metrics.horizontalAdvance(longestReservedTime) -
                                                                   metrics.horizontalAdvance(stopButton->text()));
    return mark->widestWidth() + pauseButton->minimumWidth() + stopWidth + 2 * layout->spacing();
}

void RecordButton::Impl::onThemeChanged()
{
    ui::Application* const application = ui::app();
    if (!application)
        return;
    auto const theme = application->themeManager()->currentTheme();
    if (!theme)
        return;
    ui::common::State const normal(0, ui::common::VisualState::normal);
    QColor const second = theme->second().color(normal);
    QColor const controls = theme->controls().color(normal);
    QColor const middle = theme->backgroundMiddle();
    ui::common::ColorTable const startBackground(middle, second, second, middle);
    ui::common::ColorTable const border(second);
    ui::common::ColorTable const stopBackground(controls, second, second, controls);

    startButton->setBorderColors(border);
    startButton->setBackgroundColors(startBackground);
    startButton->setTextColors(theme->text());
    stopButton->setTextColors(theme->text());
    stopButton->setFont(theme->textFont());
    stopButton->setBackgroundColors(stopBackground);
    stopButton->setBorderColors(border);
    pauseButton->setBackgroundColors(stopBackground);
    pauseButton->setBorderColors(border);
    mark->setColors(theme->text().color(normal), theme->errorColor(), theme->textFont());
    owner->updateGeometry();
}

void RecordButton::Impl::onRecordingStateChanged()
{
    State const current = state();
    bool const idle = current == State::Stopped;
    startButton->setVisible(idle);
    pauseButton->setVisible(!idle);
    stopButton->setVisible(!idle);
    mark->setVisible(!idle);
    mark->setPaused(current == State::Paused);
    if (current == State::Paused) {
        pauseButton->activateState(0);
        pauseButton->setToolTip(windowText("Resume recording"));
    } else {
        pauseButton->activateState(1);
        pauseButton->setToolTip(windowText("Pause recording"));
    }
}

void RecordButton::Impl::onRecordingTimer(qint64 ms)
{
    stopButton->setText(formatRecordingTime(ms));
}

void RecordButton::Impl::onStartStopClicked()
{
    if (!outputs)
        return;
    switch (outputs->recordingState()) {
    case State::Starting:
    case State::Recording:
    case State::Paused:
        outputs->stopRecording();
        break;
    case State::Stopped:
        stopButton->setText(QStringLiteral("00:00"));
        outputs->startRecording();
        break;
    case State::Stopping:
        break;
    }
}

void RecordButton::Impl::onPlayPauseClicked()
{
    if (!outputs)
        return;
    if (outputs->recordingState() == State::Recording)
        outputs->pauseRecording(true);
    else if (outputs->recordingState() == State::Paused)
        outputs->pauseRecording(false);
}

RecordButton::RecordButton(core::facade::Facades* core, bool caption, QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, caption))
{}

RecordButton::~RecordButton()
{
    delete d;
}

void RecordButton::setCompact(bool compact)
{
    d->mark->setCompact(compact);
    updateGeometry();
}

QSize RecordButton::sizeHint() const
{
    QSize const own = QWidget::sizeHint();
    return QSize(std::max(own.width(), d->recordingWidth()), own.height());
}

QSize RecordButton::minimumSizeHint() const
{
    return sizeHint();
}

void RecordButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::video

#include "record_button.moc"

#include "moc_record_button.cpp"
