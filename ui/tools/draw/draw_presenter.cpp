#include "ui/tools/draw/draw_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/helpers/dpi.h"

#include <QObject>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <optional>

namespace ui::tools::draw {

namespace {

using core::facade::Objects;

constexpr int shapeToolNumber = 4;

bool isFloatingTools()
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    return ui && ui->isFloatingTools();
}

} // namespace

class DrawPresenter::Impl : public QObject
{
public:
    Impl(IDrawView* view, core::facade::Facades* core, int objectId) : view(view), core(core), objectId(objectId) {}

    // The facade while the drawing is in its scene; null before, after and without facades.
    Objects* live() const { return core && !gone ? &core->objects() : nullptr; }

    bool blurEditing() const
    {
        std::optional<Objects::BlurState> const state = live() ? live()->blurState(blurScene) : std::nullopt;
        return state && state->editing;
    }

    void endBlurEditing()
    {
        if (blurEditing())
            live()->setBlurEditing(blurScene, false);
    }

    void endPainting()
    {
        if (live() && live()->paintToolState().enabled)
            live()->disablePainting();
    }

    // The shape tool is shown as its shape; a shape the panel has no button for becomes the rectangle.
    ToolType shapeTool()
    {
        int shape = live()->paintToolState().shape;
        if (shape < 0 || shape > 2) {
            live()->setPaintShape(0);
            shape = 0;
        }
        return static_cast<ToolType>(static_cast<int>(ToolType::Rectangle) + shape);
    }

    void connectReports()
    {
        Objects& objects = core->objects();
        QObject::connect(&objects, &Objects::drawingObjectRemoved, this, [this](int id) {
            if (id == objectId)
                leave();
        });
        QObject::connect(&objects, &Objects::drawingStepChanged, this, [this](int id) {
            if (id == objectId)
                showSteps();
        });
        QObject::connect(&objects, &Objects::drawingVisibleChanged, this, [this](int id, bool) {
            // Read as it is now: reports that pile up end on the latest state.
            if (id != objectId || !live() || live()->isDrawingVisible(objectId))
                return;
            endBlurEditing();
            endPainting();
        });
        QObject::connect(&objects, &Objects::paintToolEnabledChanged, this, [this](bool) { paintingChanged(); });
        QObject::connect(&objects, &Objects::paintToolWeightChanged, this, [this](float weight) {
            if (live())
                view->setToolWeight(static_cast<int>(weight));
        });
        QObject::connect(&objects, &Objects::paintToolColorChanged, this, [this](QColor const&) {
            if (live())
                view->setToolColor(live()->paintToolState().color);
        });
        QObject::connect(&objects, &Objects::penStyleRemoved, this, [this](int key) {
            if (live())
                view->removePenItem(key);
        });
        QObject::connect(&objects, &Objects::recentDrawingRemoved, this, [this](int key) {
            if (live())
                view->removeDrawOverlayItem(key);
        });
        QObject::connect(&objects, &Objects::blurEditingChanged, this, [this](int scene, bool) {
            if (scene != blurScene || !live())
                return;
            if (blurEditing())
                view->setActiveTool(ToolType::Blur);
            // Editing ended for a drawing tool: that tool was shown already.
            else if (!live()->paintToolState().enabled)
                view->setActiveTool(ToolType::Cursor);
        });
        QObject::connect(&objects, &Objects::blurVisibleChanged, this, [this](int scene, bool) {
            if (scene != blurScene || !live())
                return;
            std::optional<Objects::BlurState> const state = live()->blurState(blurScene);
            bool const visible = state && state->visible;
            view->setBlurVisibleChecked(visible);
            if (!visible)
                endBlurEditing();
        });
        QObject::connect(&objects, &Objects::blurAdded, this, [this](int scene) {
            if (scene != blurScene || !live())
                return;
            view->setBlurControlsVisible(true);
            view->setBlurVisibleChecked(true);
        });
    }

    void paintingChanged()
    {
        if (!live())
            return;
        Objects::PaintToolState const tools = live()->paintToolState();
        if (!tools.enabled) {
            if (!blurEditing())
                view->setActiveTool(ToolType::Cursor);
            return;
        }
        // Blur editing ends first, so that the drawing tool is what the view shows last.
        endBlurEditing();
        if (!live()->isDrawingVisible(objectId))
            live()->setDrawingVisible(objectId, true);
        view->setActiveTool(tools.tool == shapeToolNumber ? shapeTool() : static_cast<ToolType>(tools.tool));
    }

    void showSteps()
    {
        if (live())
            view->setStepButtonsEnabled(live()->drawingHasPrevStep(objectId), live()->drawingHasNextStep(objectId));
    }

    void leave()
    {
        if (gone)
            return;
        endBlurEditing();
        endPainting();
        gone = true;
        view->setEnabled(false);
    }

    IDrawView* const view;
    core::facade::Facades* const core;
    int const objectId;
    int blurScene = -1;
    bool gone = false;
};

DrawPresenter::DrawPresenter(IDrawView* view, core::facade::Facades* core, int objectId)
    : d(std::make_unique<Impl>(view, core, objectId))
{
    if (!core || !core->objects().object(objectId)) {
        // Nothing to draw on: a disabled panel.
        d->gone = true;
        view->setEnabled(false);
        return;
    }
    Objects& objects = core->objects();
    if (!objects.paintToolState().hasStamp)
        objects.setCurrentStamp(0);
    d->blurScene = objects.blurScene();
    d->connectReports();
    d->showSteps();

    Objects::PaintToolState const tools = objects.paintToolState();
    std::optional<Objects::BlurState> const blur = objects.blurState(d->blurScene);
    DrawViewState state;
    state.shapeTool = d->shapeTool();
    state.weight = static_cast<int>(tools.weight);
    state.color = tools.color;
    state.blurExists = blur && blur->exists;
    state.blurVisible = blur && blur->visible;
    state.floatingTools = isFloatingTools();
    view->setInitialState(state);
}

DrawPresenter::~DrawPresenter()
{
    d->endBlurEditing();
    d->endPainting();
}

bool DrawPresenter::hasDrawing() const
{
    return d->live() && d->live()->object(d->objectId).has_value();
}

void DrawPresenter::stopEdit()
{
    if (d->live())
        d->core->layers().stopEditingObjects();
}

void DrawPresenter::activateTool(ToolType tool)
{
    Objects* const objects = d->live();
    if (!objects)
        return;
    int const number = static_cast<int>(tool);
    switch (tool) {
    case ToolType::Pen:
    case ToolType::Fill:
    case ToolType::Eraser:
    case ToolType::Shape:
    case ToolType::MoveOverlay:
    case ToolType::Stamp:
        objects->setPaintTool(number);
        return;
    case ToolType::Rectangle:
    case ToolType::Ellipse:
    case ToolType::Arrow:
        objects->setPaintShape(number - static_cast<int>(ToolType::Rectangle));
        objects->setPaintTool(shapeToolNumber);
        return;
    case ToolType::Cursor:
        d->endBlurEditing();
        d->endPainting();
        return;
    case ToolType::Blur:
        objects->setBlurEditing(d->blurScene, true);
        objects->disablePainting();
        objects->setBlurVisible(d->blurScene, true);
        return;
    }
}

void DrawPresenter::finishPainting()
{
    if (d->live())
        d->live()->disablePainting();
}

void DrawPresenter::activateStampChoice()
{
    if (!d->live())
        return;
    QList<QByteArray> const stamps = d->live()->stampPreviews();
    for (int i = 0; i < stamps.size(); ++i)
        d->view->addStampItem(stamps[i], i);
    d->view->showStampChoice();
}

void DrawPresenter::activateStampSettings(int index)
{
    if (d->live() && d->live()->setCurrentStamp(index))
        d->live()->setPaintTool(static_cast<int>(ToolType::Stamp));
}

void DrawPresenter::openStampSettings(QString const& path)
{
    if (d->live())
        d->live()->addStampFile(path);
}

void DrawPresenter::activatePenChoice()
{
    if (!d->live())
        return;
    QSize const size(ui::helpers::considerDpiX(20), ui::helpers::considerDpiY(20));
    QMap<int, Objects::PenStyle> const styles = d->live()->penStyles();
    for (auto it = styles.cbegin(); it != styles.cend(); ++it)
        d->view->addPenItem(penIcon(it.value().color, it.value().weight, size), it.key());
    d->view->showPenChoice();
}

void DrawPresenter::activatePenSettings(int key)
{
    Objects* const objects = d->live();
    if (!objects)
        return;
    QMap<int, Objects::PenStyle> const styles = objects->penStyles();
    auto const found = styles.constFind(key);
    if (found == styles.cend())
        return;
    objects->setPaintTool(0);
    objects->setPaintColor(found->color);
    objects->setPaintWeight(static_cast<float>(found->weight));
}

void DrawPresenter::savePenSettings()
{
    Objects* const objects = d->live();
    if (!objects)
        return;
    Objects::PaintToolState const tools = objects->paintToolState();
    objects->addPenStyle(tools.color, tools.weight);
    QMap<int, Objects::PenStyle> const styles = objects->penStyles();
    if (styles.isEmpty())
        return;
    QSize const size(ui::helpers::considerDpiX(16), ui::helpers::considerDpiY(16));
    d->view->addPenItem(penIcon(tools.color, tools.weight, size), styles.lastKey());
}

void DrawPresenter::removePenSettings(int key)
{
    if (d->live())
        d->live()->removePenStyle(key);
}

void DrawPresenter::activateDrawOverlayChoice()
{
    if (!d->live())
        return;
    QMap<int, QString> const pictures = d->live()->recentDrawings();
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        d->view->addDrawOverlayItem(it.value(), it.key());
    d->view->showDrawOverlayChoice();
}

void DrawPresenter::clearDrawOverlay()
{
    if (d->live())
        d->live()->clearDrawing(d->objectId);
}

void DrawPresenter::saveDrawOverlay()
{
    if (!d->live())
        return;
    QString const path = d->live()->saveDrawing(d->objectId);
    if (!path.isEmpty())
        d->live()->addRecentDrawing(path);
}

void DrawPresenter::loadDrawOverlay(int key)
{
    if (!d->live())
        return;
    QString const path = d->live()->recentDrawings().value(key);
    if (!path.isEmpty())
        d->live()->loadDrawing(d->objectId, path);
}

void DrawPresenter::openDrawOverlay(QString const& path)
{
    if (!d->live() || path.isEmpty())
        return;
    d->live()->loadDrawing(d->objectId, path);
    d->live()->addRecentDrawing(path);
}

void DrawPresenter::removeDrawOverlay(int key)
{
    if (d->live())
        d->live()->removeRecentDrawing(key);
}

void DrawPresenter::nextDrawingStep()
{
    if (d->live())
        d->live()->drawingNextStep(d->objectId);
}

void DrawPresenter::prevDrawingStep()
{
    if (d->live())
        d->live()->drawingPrevStep(d->objectId);
}

void DrawPresenter::toolWeightChange(int weight)
{
    if (d->live())
        d->live()->setPaintWeight(static_cast<float>(weight));
}

void DrawPresenter::toolColorChange(QColor const& color)
{
    if (d->live())
        d->live()->setPaintColor(color);
}

void DrawPresenter::clearBlur()
{
    if (!d->live())
        return;
    d->live()->clearBlur(d->blurScene);
    d->view->setBlurControlsVisible(false);
}

void DrawPresenter::setVisibleBlur(bool visible)
{
    if (d->live())
        d->live()->setBlurVisible(d->blurScene, visible);
}

QImage DrawPresenter::penIcon(QColor const& color, double weight, QSize const& size)
{
    QImage icon(size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen outline(QColor(255, 255, 255, static_cast<int>(std::lround(0.3 * 255))));
    outline.setWidthF(ui::helpers::considerDpiX(0.5));
    outline.setCapStyle(Qt::SquareCap);
    outline.setJoinStyle(Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(color);
    double const radius = weight / 2.;
    painter.drawEllipse(QPointF(size.width() / 2, size.height() / 2), radius, radius);
    return icon;
}

} // namespace ui::tools::draw
