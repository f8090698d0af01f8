#include "ui/main/scenes_widget.h"

#include "core/facade/facades.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/stacked_widget.h"
#include "ui/controls/widget_splitter.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/main/content_parts.h"
#include "ui/main/empty_video_preset.h"
#include "ui/main/properties_widget_regular.h"
#include "ui/main/scenes_view.h"
#include "ui/main/scenes_widget_presenter.h"
#include "ui/settings/objects_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/audio/audio_sources.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::main {

namespace {

using ui::common::types::DPIY;

int const scenesPage = 1;
int const propertiesPage = 2;
int const scenesSwitchDurationMs = 300;

// A field the user types into, which Escape first leaves, as it does when no shortcut takes the key.
bool isTextField(QWidget const* widget)
{
    if (!widget)
        return false;
    if (widget->inherits("ui::controls::LineEdit") || qobject_cast<QLineEdit const*>(widget) ||
        qobject_cast<QAbstractSpinBox const*>(widget))
        return true;
    if (auto const* const text = qobject_cast<QTextEdit const*>(widget))
        return !text->isReadOnly();
    if (auto const* const plain = qobject_cast<QPlainTextEdit const*>(widget))
        return !plain->isReadOnly();
    return false;
}

} // namespace

class ScenesWidget::Impl : public ui::WidgetImplBase, public IScenesView
{
public:
    Impl(ScenesWidget* owner, core::facade::Facades* core, Services const& services)
        : owner(owner), core(core), services(services),
          settings(services.settings ? services.settings->objectsWidgetSettings() : nullptr),
          stack(new ui::controls::StackedWidget(Qt::Horizontal, owner))
    {
        createSplitter();
        properties = new PropertiesWidgetRegular(core, services, stack);
        stack->addWidget(propertiesPage, properties);
        // Escape leaves a layer's panels from anywhere in the window: the layer was most likely picked in the live
        // view, which keeps the keyboard. Taken only while the panels are up, so that the key stays the window's
        // otherwise.
        escape = new QShortcut(QKeySequence(Qt::Key_Escape), owner, nullptr, nullptr, Qt::WindowShortcut);
        escape->setEnabled(false);
        connect(escape, &QShortcut::activated, this, &Impl::onEscape);
        // Another part of the window may take Escape for a mode of its own at the same time; the panels on show
        // are what the user sees and leaves.
        connect(escape, &QShortcut::activatedAmbiguously, this, &Impl::onEscape);
        presenter = new ScenesWidgetPresenter(this, core);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(stack);
    }

    ~Impl() override
    {
        delete presenter;
        presenter = nullptr;
    }

    void createSplitter()
    {
        splitter = new ui::controls::WidgetSplitter(Qt::Vertical, stack);
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(int(DPIY(1)));
        if (settings)
            connect(splitter, &QSplitter::splitterMoved, this,
                    [this] { settings->setMainSplitterValue(splitter->saveState()); });
        stack->addWidget(scenesPage, splitter);
        stack->setCurrentId(scenesPage);
    }

    void showVideoBox(VideoBoxState const& state) override
    {
        QWidget* made = nullptr;
        if (state.isEmpty) {
            auto* const prompt = new EmptyVideoPreset(core, state.scene, services);
            connect(prompt, &EmptyVideoPreset::templateRequested, owner, &ScenesWidget::templateRequested);
            made = prompt;
        } else {
            made = content_parts::createSceneWidget(core, state.scene, state.isLive, services);
            made->setMinimumHeight(int(DPIY(86)));
        }
        // The change may come from inside the old widget's own click ("Close", "Trans"), whose handlers still run
        // on it: it goes out of sight now and is deleted once control is back in the event loop.
        if (sceneWidget) {
            sceneWidget->setParent(nullptr);
            sceneWidget->deleteLater();
        }
        sceneWidget = made;
        splitter->insertWidget(0, made);
        splitter->setStretchFactor(0, 1);
        giveRoomToScene();
    }

    // Until the user has moved the splitter, the audio sources keep their minimum and the scene's layer list takes
    // the rest of the page, also as the window grows (the scene is the splitter's only part that stretches). A
    // position the user left is kept as it was stored.
    void giveRoomToScene()
    {
        if (!sceneWidget || !audioSources || (settings && !settings->mainSplitterValue().isEmpty()))
            return;
        int const audioIndex = splitter->indexOf(audioSources);
        int const sceneIndex = splitter->indexOf(sceneWidget);
        if (audioIndex < 0 || sceneIndex < 0)
            return;
        QList<int> sizes = splitter->sizes();
        int const pair = sizes[audioIndex] + sizes[sceneIndex];
        int const audio = audioSources->minimumHeight();
        sizes[audioIndex] = audio;
        sizes[sceneIndex] = std::max(pair - audio, sceneWidget->minimumSizeHint().height());
        splitter->setSizes(sizes);
    }

    void showAudioSources(core::facade::Facades* engine) override
    {
        audioSources = content_parts::createAudioSources(engine);
        audioSources->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        audioSources->setMinimumHeight(int(DPIY(200)));
        splitter->addWidget(audioSources);
        QByteArray const state = settings ? settings->mainSplitterValue() : QByteArray();
        // QSplitter refuses bytes that are not one of its states.
        if (!state.isEmpty())
            splitter->restoreState(state);
        else
            giveRoomToScene();
        connect(audioSources, &ui::tools::audio::AudioSources::audioSettingsRequested, owner,
                &ScenesWidget::audioSettingsRequested);
    }

    void showProperties() override
    {
        emit owner->openRequested();
        stack->setCurrentId(propertiesPage, scenesSwitchDurationMs);
        escape->setEnabled(true);
    }

    void showScenes() override
    {
        escape->setEnabled(false);
        stack->setCurrentId(scenesPage, scenesSwitchDurationMs);
    }

    void onEscape()
    {
        QWidget* const focus = QApplication::focusWidget();
        if (isTextField(focus) && owner->isAncestorOf(focus)) {
            focus->clearFocus();
            return;
        }
        if (presenter)
            presenter->stopEditing();
    }

    ScenesWidget* const owner;
    core::facade::Facades* const core;
    Services const services;
    // The splitter's position is kept here; null without the interface's settings.
    ui::settings::ObjectsWidgetSettings* const settings;
    ScenesWidgetPresenter* presenter = nullptr;
    ui::controls::StackedWidget* const stack;
    ui::controls::WidgetSplitter* splitter = nullptr;
    QPointer<QWidget> sceneWidget;
    ui::tools::audio::AudioSources* audioSources = nullptr;
    PropertiesWidgetRegular* properties = nullptr;
    QShortcut* escape = nullptr;
};

ScenesWidget::ScenesWidget(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, services))
{}

ScenesWidget::~ScenesWidget()
{
    delete d;
    d = nullptr;
}

ScenesWidgetPresenter* ScenesWidget::presenter() const
{
    return d->presenter;
}

QWidget* ScenesWidget::sceneWidget() const
{
    return d->sceneWidget;
}

int ScenesWidget::currentPage() const
{
    return d->stack->currentId();
}

void ScenesWidget::leaveProperties()
{
    if (d->stack->currentId() == propertiesPage && d->presenter)
        d->presenter->stopEditing();
}

void ScenesWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (d && d->presenter)
        d->presenter->stopEditing();
}

} // namespace ui::main

#include "moc_scenes_widget.cpp"
