#include "libcore/video/paint/paint.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/interfaces/overlay_clock.h"
#include "libcore/video/paint/commands.h"
#include "libcore/video/paint/overlay_resource_manager.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/shape.h"
#include "libcore/video/paint/stamp_stroke.h"

#include <QPainter>
#include <QTimer>
#include <QVector>
#include <mutex>
#include <optional>

#include <atomic>

namespace core::video::paint {

namespace {

constexpr int maxSteps = 100;
constexpr int saveIntervalMs = 4000;
QSize const defaultBufferSize(1280, 720);
QString const bufferKey = QStringLiteral("paint_buffer");
QString const visibleKey = QStringLiteral("draw_visible");

QImage blankBuffer(QSize const& size)
{
    QImage buffer(size, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    return buffer;
}

// A stored drawing is held to the sizes a picture file may have: anything larger is no drawing of any frame.
bool withinPictureLimits(QImage const& image)
{
    return image.width() <= OverlayResourceManager::maxPictureSide &&
           image.height() <= OverlayResourceManager::maxPictureSide &&
           qint64(image.width()) * image.height() <= OverlayResourceManager::maxPicturePixels;
}

// What is shifted off the image is lost; what is uncovered is transparent.
void shiftImage(QImage& image, QPoint const& offset)
{
    if (offset.isNull())
        return;
    QImage const copy = image.copy();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(offset, copy);
}

} // namespace

class Paint::Impl : public QObject
{
public:
    Impl(Paint* owner, PaintToolSettings* toolSettings, std::shared_ptr<IOverlayClock> clock);

    bool accepts() const { return toolSettings && toolSettings->isEnabled() && visible; }

    // Draws a command into `image`; a move in progress (live) only adds to liveOffset. The caller holds bufferLock.
    void redoInto(Command* command, QImage& image, bool live);
    void applyLocked(Command* command, bool live = false);
    void applyCommand(Command* command, bool live = false);
    // Draws what a growing pen or eraser stroke's new points change, off the lock, and lays the patches in.
    void growStroke(StrokeCommand* stroke);
    // Draws a command into a copy of the drawing, off the lock, and puts the copy in its place.
    void applyAside(Command* command);
    // Draws the gesture in progress after a new point: a pen or eraser stroke as it grows, anything else whole.
    void applyGesture()
    {
        CommandType const type = currentCommand->type();
        if (type == CommandType::DrawLine || type == CommandType::Erase)
            growStroke(static_cast<StrokeCommand*>(currentCommand.get()));
        else
            applyCommand(currentCommand.get(), true);
    }
    void revertLocked(Command* command);
    void addStep(std::shared_ptr<Command> const& command);
    // Empties the history; the buffer as it stands is where an undone move rebuilds from. True when the current
    // step changed. The caller holds bufferLock.
    bool resetHistoryLocked();
    bool resizeBufferLocked(QSize const& size);

    void shapeComplete();
    void updateShapeWeight(float weight);
    void updateShapeColor(QColor const& color);
    void saveSoon();
    bool saveBufferNow();
    // A save that writes only a drawing changed since it was last stored in this object (the trailing save of a
    // burst, a full save of the objects that hold it); true when nothing needed writing.
    bool saveIfChanged();

    bool saveTimerActive() const { return clockTimer ? clockTimer->isActive() : saveTimer.isActive(); }
    void startSaveTimer()
    {
        if (clockTimer)
            clockTimer->start(saveIntervalMs);
        else
            saveTimer.start(saveIntervalMs);
    }

    Paint* owner;
    PaintToolSettings* toolSettings;
    // A standard mutex, which the race checker sees.
    mutable std::mutex bufferLock;
    // UI thread only, like every command (the video thread only lets go of history steps, under bufferLock). What a
    // command draws into the buffer it draws under bufferLock, but for a growing pen or eraser stroke, which draws
    // off it into pictures of its own.
    std::shared_ptr<Command> currentCommand;
    // Guarded by bufferLock, down to base.
    QImage buffer = blankBuffer(defaultBufferSize);
    bool blank = true;
    QPoint liveOffset;
    int currentStep = 0;
    QVector<std::shared_ptr<Command>> steps;
    // The drawing as it was before the oldest step: a loaded or set picture, or what dropped steps had drawn.
    QImage base = buffer;
    std::atomic<bool> visible{false};
    QTimer saveTimer;
    std::unique_ptr<IOverlayTimer> clockTimer;
    OverlayResourceManager overlayFiles;
    // What was last written to the store, to leave out a trailing save of a burst that changed nothing since:
    // a project import stores each drawing as it comes in, and the burst's second save of the same picture held
    // the interface thread for each of its drawings a few seconds later. UI thread only.
    struct Stored
    {
        int object = -1;
        bool blank = true;
        qint64 key = 0;
    };
    std::optional<Stored> lastStored;
    // The drawing's key as the store knows it: a buffer only scaled to the frame's size since (the video thread
    // does so as it first draws a scene) is the same drawing to the store, and PNG-encoding it again at the frame's
    // size held the interface thread for most of a project import. Guarded by bufferLock.
    qint64 scaledFromKey = 0;
    qint64 scaledKey = 0;
    qint64 drawingKeyLocked() const
    {
        if (blank)
            return 0;
        qint64 const key = buffer.cacheKey();
        return key == scaledKey ? scaledFromKey : key;
    }
    // UI thread only.
    std::shared_ptr<Shape> editedShape;
    std::shared_ptr<DrawShapeCommand> editedShapeCommand;
    bool shapeEditing = false;
};

Paint::Impl::Impl(Paint* owner, PaintToolSettings* toolSettings, std::shared_ptr<IOverlayClock> clock)
    : owner(owner), toolSettings(toolSettings)
{
    saveTimer.setSingleShot(true);
    connect(&saveTimer, &QTimer::timeout, this, [this] { saveIfChanged(); });
    if (clock) {
        clockTimer = clock->createTimer([this] {
            clockTimer->stop();
            saveIfChanged();
        });
    }
    if (toolSettings) {
        connect(toolSettings, &PaintToolSettings::toolChanged, this, [this] { shapeComplete(); });
        connect(toolSettings, &PaintToolSettings::enabledChanged, this, [this] { shapeComplete(); });
        connect(toolSettings, &PaintToolSettings::shapeChanged, this, [this] { shapeComplete(); });
        connect(toolSettings, &PaintToolSettings::weightChanged, this, &Impl::updateShapeWeight);
        connect(toolSettings, &PaintToolSettings::colorChanged, this, &Impl::updateShapeColor);
    }
}

void Paint::Impl::redoInto(Command* command, QImage& image, bool live)
{
    if (command->type() == CommandType::MoveOverlay) {
        auto* move = static_cast<MoveOverlayCommand*>(command);
        if (live) {
            move->redoCommand(liveOffset, image.size());
        } else {
            QPoint offset;
            move->redoCommand(offset, image.size());
            shiftImage(image, offset);
        }
        return;
    }
    command->redoCommand(image);
}

void Paint::Impl::applyLocked(Command* command, bool live)
{
    if (!command)
        return;
    redoInto(command, buffer, live);
    if (command->type() == CommandType::Clear)
        blank = true;
    else if (command->type() != CommandType::Erase)
        blank = false;
}

void Paint::Impl::applyCommand(Command* command, bool live)
{
    std::lock_guard<std::mutex> lock(bufferLock);
    applyLocked(command, live);
}

static void layPatches(QImage& image, std::vector<Patch> const& patches)
{
    for (Patch const& patch : patches) {
        if (patch.pixels.format() == image.format())
            putPixels(image, patch.at, patch.pixels);
    }
}

void Paint::Impl::growStroke(StrokeCommand* stroke)
{
    // A shared copy to read from: only this thread writes into the drawing's pixels, and not while it reads. The
    // video thread may put another picture in the buffer's place meanwhile (one of another size), never change this
    // one.
    QImage view;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        view = buffer;
    }
    std::vector<Patch> patches;
    bool const grown = stroke->drawGrowth(view, patches);
    QSize const size = view.size();
    view = QImage();
    if (!grown) {
        applyCommand(stroke);
        return;
    }
    if (patches.empty())
        return;
    bool const pen = stroke->type() == CommandType::DrawLine;
    QImage shared;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        // Brought to another size meanwhile: the next growth starts again on the new picture.
        if (buffer.size() != size)
            return;
        if (buffer.isDetached()) {
            layPatches(buffer, patches);
            if (pen)
                blank = false;
            return;
        }
        shared = buffer;
    }
    // Something else holds the picture too (the store's value of the last save): laying the patches into the
    // buffer would copy it whole under the lock, so the copy is made here and put in the buffer's place.
    QImage own = shared.copy();
    layPatches(own, patches);
    QImage replaced;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        if (buffer.cacheKey() != shared.cacheKey())
            return;
        replaced = std::move(buffer);
        buffer = std::move(own);
        if (pen)
            blank = false;
    }
}

void Paint::Impl::applyAside(Command* command)
{
    QImage view;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        view = buffer;
    }
    QImage work = view.copy();
    command->redoCommand(work);
    QImage replaced;
    std::lock_guard<std::mutex> lock(bufferLock);
    if (buffer.cacheKey() == view.cacheKey()) {
        replaced = std::move(buffer);
        buffer = std::move(work);
        if (command->type() != CommandType::Erase)
            blank = false;
    } else {
        // Another picture meanwhile (brought to another size): the command is drawn into it as it is.
        applyLocked(command);
    }
    // The lock is released before the old picture (and the copy's source) let go of their memory.
}

void Paint::Impl::revertLocked(Command* command)
{
    if (!command)
        return;
    if (command->type() == CommandType::MoveOverlay) {
        // The shift took pixels off the buffer for good: the drawing is rebuilt from before the oldest step.
        buffer = base;
        for (int i = 0; i + 1 < currentStep; ++i)
            applyLocked(steps[i].get());
    } else {
        command->undoCommand(buffer);
    }
    if (command->type() != CommandType::Erase)
        blank = false;
}

void Paint::Impl::addStep(std::shared_ptr<Command> const& command)
{
    if (!command)
        return;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        steps.resize(currentStep);
        steps.append(command);
        if (steps.size() > maxSteps) {
            // What the dropped step drew becomes part of where an undone move rebuilds from.
            redoInto(steps.first().get(), base, false);
            steps.removeFirst();
        }
        changed = steps.size() != currentStep;
        currentStep = steps.size();
    }
    if (changed)
        emit owner->currentStepChanged();
}

bool Paint::Impl::resetHistoryLocked()
{
    steps.clear();
    base = buffer;
    bool const changed = currentStep != 0;
    currentStep = 0;
    return changed;
}

bool Paint::Impl::resizeBufferLocked(QSize const& size)
{
    // A scale of a scale is still the drawing that was scaled first.
    qint64 const drawing = drawingKeyLocked();
    QImage resized = blankBuffer(size);
    QSize const scaled = buffer.size().scaled(size, Qt::KeepAspectRatio);
    QPainter scaler(&resized);
    // Painted rather than QImage::scaled, whose smooth scaling hands the work to Qt's own worker threads.
    scaler.setRenderHint(QPainter::SmoothPixmapTransform);
    scaler.drawImage(
        QRect(QPoint(size.width() / 2 - scaled.width() / 2, size.height() / 2 - scaled.height() / 2), scaled), buffer);
    scaler.end();
    buffer = resized;
    scaledFromKey = drawing;
    scaledKey = buffer.cacheKey();
    // The commands hold pixels of the old size.
    return resetHistoryLocked();
}

void Paint::Impl::shapeComplete()
{
    if (!shapeEditing)
        return;
    shapeEditing = false;
    std::shared_ptr<DrawShapeCommand> const command = editedShapeCommand;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        editedShape->setFlag(ShapeItemFlags::Creating);
        applyLocked(command.get());
    }
    editedShape.reset();
    editedShapeCommand.reset();
    currentCommand.reset();
    addStep(command);
    saveSoon();
}

void Paint::Impl::updateShapeWeight(float weight)
{
    if (!shapeEditing)
        return;
    std::lock_guard<std::mutex> lock(bufferLock);
    editedShape->setWeight(weight);
    applyLocked(editedShapeCommand.get());
}

void Paint::Impl::updateShapeColor(QColor const& color)
{
    if (!shapeEditing)
        return;
    std::lock_guard<std::mutex> lock(bufferLock);
    editedShape->setColor(color);
    applyLocked(editedShapeCommand.get());
}

void Paint::Impl::saveSoon()
{
    if (saveTimerActive())
        return;
    saveBufferNow();
    startSaveTimer();
}

bool Paint::Impl::saveBufferNow()
{
    QVariant value;
    Stored now;
    {
        std::lock_guard<std::mutex> lock(bufferLock);
        if (!blank)
            value = QVariant(buffer); // shared, not copied, until the buffer changes
        now = {owner->ID(), blank, drawingKeyLocked()};
    }
    bool const written = value.isValid() ? owner->setValue(bufferKey, value) : owner->deleteValue(bufferKey);
    // The ID after the write: an unbound drawing is bound by it.
    now.object = owner->ID();
    lastStored = written ? std::optional<Stored>(now) : std::nullopt;
    return written;
}

bool Paint::Impl::saveIfChanged()
{
    if (lastStored) {
        std::lock_guard<std::mutex> lock(bufferLock);
        // A picture's key changes with every change of its pixels.
        Stored const now{owner->ID(), blank, drawingKeyLocked()};
        if (now.object == lastStored->object && now.blank == lastStored->blank && now.key == lastStored->key)
            return true;
    }
    return saveBufferNow();
}

Paint::Paint(PaintToolSettings* toolSettings, std::shared_ptr<IOverlayClock> clock)
    : d(new Impl(this, toolSettings, std::move(clock)))
{}

Paint::~Paint()
{
    delete d;
}

misc::CursorShape Paint::cursorShape() const
{
    if (d->toolSettings && d->toolSettings->isEnabled())
        return toolShape(d->toolSettings->tool());
    return misc::CursorShape::Arrow;
}

bool Paint::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (!d->accepts())
        return false;
    if (d->shapeEditing) {
        bool hit = false;
        {
            std::lock_guard<std::mutex> lock(d->bufferLock);
            hit = d->editedShape->contains(point, d->buffer.size());
            if (hit) {
                d->currentCommand->addPoint(point);
                d->applyLocked(d->currentCommand.get());
            }
        }
        if (!hit)
            d->shapeComplete();
        return true;
    }

    double const weight = d->toolSettings->weight();
    QColor const color = d->toolSettings->color();
    std::shared_ptr<Command> command;
    switch (d->toolSettings->tool()) {
    case PaintToolType::PenTool:
        command = std::make_shared<DrawLineCommand>(weight, color);
        break;
    case PaintToolType::FillTool:
        command = std::make_shared<FillCommand>(color);
        break;
    case PaintToolType::EraserTool:
        command = std::make_shared<EraseCommand>(weight);
        break;
    case PaintToolType::ShapeTool:
        d->editedShape = std::make_shared<Shape>(d->toolSettings->shape(), weight, color);
        d->editedShapeCommand = std::make_shared<DrawShapeCommand>(d->editedShape);
        command = d->editedShapeCommand;
        break;
    case PaintToolType::MoveOverlayTool:
        command = std::make_shared<MoveOverlayCommand>();
        break;
    case PaintToolType::StampTool:
        command = std::make_shared<DrawStampCommand>(weight, color, d->toolSettings->stampSettings());
        break;
    default:
        return true;
    }
    d->currentCommand = command;
    d->currentCommand->addPoint(point);
    d->applyGesture();
    return true;
}

bool Paint::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers)
{
    if (!d->accepts())
        return false;
    if (!d->currentCommand)
        return true;
    double const weight = d->toolSettings->weight();
    QColor const color = d->toolSettings->color();
    CommandType const type = d->currentCommand->type();
    std::shared_ptr<Command> finished;
    if (modifiers == Qt::ShiftModifier) {
        if (type == CommandType::DrawShape) {
            static_cast<DrawShapeCommand*>(d->currentCommand.get())->setModifiers(Qt::ShiftModifier);
        } else if (type == CommandType::DrawLine) {
            auto* stroke = static_cast<DrawLineCommand*>(d->currentCommand.get());
            auto line = std::make_shared<DrawStraightLineCommand>(weight, color);
            stroke->setSmoothLine(true);
            d->applyAside(stroke);
            line->addPoint(stroke->lastPoint());
            finished = d->currentCommand;
            d->currentCommand = line;
        }
    } else {
        if (type == CommandType::DrawShape) {
            static_cast<DrawShapeCommand*>(d->currentCommand.get())->setModifiers(modifiers);
        } else if (type == CommandType::DrawStraightLine) {
            auto* line = static_cast<DrawStraightLineCommand*>(d->currentCommand.get());
            auto stroke = std::make_shared<DrawLineCommand>(weight, color);
            stroke->addPoint(line->lastPoint());
            finished = d->currentCommand;
            d->currentCommand = stroke;
        }
    }
    d->addStep(finished);
    d->currentCommand->addPoint(point);
    d->applyGesture();
    return true;
}

void Paint::mouseLeftButtonReleaseEvent(QPointF const&)
{
    if (!d->currentCommand)
        return;
    CommandType const type = d->currentCommand->type();
    if (type == CommandType::DrawLine) {
        // Smoothed, the stroke is drawn again whole.
        static_cast<DrawLineCommand*>(d->currentCommand.get())->setSmoothLine(true);
        d->applyAside(d->currentCommand.get());
    } else if (type == CommandType::Erase) {
        static_cast<EraseCommand*>(d->currentCommand.get())->endGrowth();
    }
    {
        std::lock_guard<std::mutex> lock(d->bufferLock);
        if (type == CommandType::DrawShape && d->editedShape && d->editedShapeCommand) {
            // The shape stays editable until something completes it.
            d->shapeEditing = true;
            d->editedShape->setFlag(ShapeItemFlags::Placed);
            d->applyLocked(d->currentCommand.get());
            return;
        } else if (type == CommandType::MoveOverlay) {
            shiftImage(d->buffer, d->liveOffset);
            d->liveOffset = QPoint();
        }
    }
    std::shared_ptr<Command> const command = std::move(d->currentCommand);
    d->currentCommand.reset();
    d->addStep(command);
    bool blank = false;
    {
        std::lock_guard<std::mutex> lock(d->bufferLock);
        blank = d->blank;
    }
    if (!blank)
        d->saveSoon();
}

void Paint::clear()
{
    d->shapeComplete();
    if (d->currentCommand)
        return;
    auto const command = std::make_shared<ClearCommand>();
    d->applyCommand(command.get());
    d->addStep(command);
    d->saveSoon();
}

bool Paint::hasNextStep() const
{
    std::lock_guard<std::mutex> lock(d->bufferLock);
    return d->currentStep < d->steps.size();
}

bool Paint::hasPrevStep() const
{
    std::lock_guard<std::mutex> lock(d->bufferLock);
    return d->currentStep > 0;
}

void Paint::gotoPrevStep()
{
    if (!hasPrevStep())
        return;
    d->shapeComplete();
    {
        // Checked again under the lock: the video thread may have emptied the history meanwhile.
        std::lock_guard<std::mutex> lock(d->bufferLock);
        if (d->currentStep == 0)
            return;
        d->revertLocked(d->steps[d->currentStep - 1].get());
        --d->currentStep;
    }
    emit currentStepChanged();
    d->saveSoon();
}

void Paint::gotoNextStep()
{
    if (!hasNextStep())
        return;
    if (d->shapeEditing) {
        d->shapeEditing = false;
        {
            std::lock_guard<std::mutex> lock(d->bufferLock);
            d->revertLocked(d->editedShapeCommand.get());
        }
        d->editedShape.reset();
        d->editedShapeCommand.reset();
        d->currentCommand.reset();
    }
    {
        std::lock_guard<std::mutex> lock(d->bufferLock);
        if (d->currentStep >= d->steps.size())
            return;
        d->applyLocked(d->steps[d->currentStep].get());
        ++d->currentStep;
    }
    emit currentStepChanged();
    d->saveSoon();
}

void Paint::setVisible(bool visible)
{
    if (d->visible.exchange(visible) == visible)
        return;
    emit visibleChanged();
    setValue(visibleKey, visible);
}

bool Paint::isVisible() const
{
    return d->visible;
}

QImage Paint::copyBuffer() const
{
    std::lock_guard<std::mutex> lock(d->bufferLock);
    return d->buffer.copy();
}

QString Paint::saveOverlayBuffer() const
{
    QImage image;
    {
        // A shared copy: the file is written after the lock is released, and a change meanwhile detaches the buffer.
        std::lock_guard<std::mutex> lock(d->bufferLock);
        image = d->buffer;
    }
    return d->overlayFiles.saveOverlayImage(image);
}

void Paint::loadOverlayBuffer(QString const& path)
{
    QImage image;
    d->overlayFiles.loadOverlayImage(image, path);
    setOverlayBuffer(image);
}

void Paint::setOverlayBuffer(QImage const& image)
{
    if (image.isNull())
        return;
    d->shapeComplete();
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(d->bufferLock);
        d->buffer = image;
        d->blank = false;
        changed = d->resetHistoryLocked();
    }
    if (changed)
        emit currentStepChanged();
    d->saveBufferNow();
}

void Paint::loadFromSettings()
{
    QVariant const stored = getValue(bufferKey);
    QImage image;
    if (stored.userType() == QMetaType::QImage)
        image = stored.value<QImage>();
    if (!image.isNull() && !withinPictureLimits(image))
        image = QImage();
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    d->visible = getValue(visibleKey, false).toBool();
    std::lock_guard<std::mutex> lock(d->bufferLock);
    d->blank = image.isNull();
    d->buffer = d->blank ? blankBuffer(defaultBufferSize) : image;
    if (d->steps.isEmpty())
        d->base = d->buffer;
    // A picture read whole is what the store holds; anything else (none, or one refused) is written at the next
    // save as it stands.
    if (!d->blank)
        d->lastStored = Impl::Stored{ID(), false, d->drawingKeyLocked()};
    else
        d->lastStored.reset();
}

bool Paint::saveToSettings(bool full)
{
    if (!full)
        return true;
    // A full save of the objects around the drawing (each change of a scene's object list saves every object in
    // it) writes the picture only when it changed since this object stored it: PNG-encoding a 1280x720 drawing
    // again for each such save held the interface thread during a project import.
    return d->saveIfChanged();
}

void Paint::overlay(QImage* image, QSize const& size)
{
    if (!image || image->isNull() || size.isEmpty() || !d->visible)
        return;
    bool historyReset = false;
    {
        std::lock_guard<std::mutex> lock(d->bufferLock);
        if (d->blank)
            return;
        if (d->buffer.size() != size)
            historyReset = d->resizeBufferLocked(size);
        QPainter painter(image);
        if (image->size() == size) {
            painter.drawImage(d->liveOffset, d->buffer);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(image->rect()), d->buffer, QRectF(d->buffer.rect()));
        }
    }
    if (historyReset)
        emit currentStepChanged();
}

void Paint::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    if (!painter || !d->shapeEditing)
        return;
    QRectF relative;
    {
        std::lock_guard<std::mutex> lock(d->bufferLock);
        relative = d->editedShape->rectShape();
    }
    QRectF const rect = misc::relativePositionToGlobal(relative, previewRect);
    painter->save();
    QPen pen(Qt::black, 1, Qt::SolidLine);
    painter->setPen(pen);
    QSizeF const handle(10, 10);
    for (QPointF const& corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
        painter->drawRect(QRectF(corner - QPointF(5, 5), handle));
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    painter->restore();
}

} // namespace core::video::paint

#include "moc_paint.cpp"
