#pragma once

// The parts the layouts and the scenes page are built from that belong to the live view and the scene presets
// panel: the live preview, the box editors, the bars, the video panel, the scenes panel, the tool bar over the
// picture, the scene widget with its header, and the audio sources panel. Until those panels exist each part is a
// themed stand-in of the part's minimum size that names what will be there, made here and nowhere else, so that the
// real widgets replace these functions' bodies and the layouts stay as they are.

#include "ui/controls/simple_colored_widget.h"

#include <QLayout>
#include <QString>

namespace core {
class Core;
}
namespace core::video::box {
class IBox;
class ICollection;
} // namespace core::video::box

namespace ui::main::content_parts {

enum class Kind
{
    LiveRenderer,
    EditBoxRenderer,
    EditBox,
    ScenesPanel,
    TopBar,
    LiteBottomBar,
    VideoPanel,
    ExpandableToolBar,
    SceneWidget,
    SceneHeader,
    AudioSources,
};

// A stand-in: the theme's colour for its kind (or the one the layout sets), its title centred in the theme's text
// colour, and the kind's minimum size. It carries the few calls and signals the layouts make of the real part.
class Placeholder : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    Placeholder(Kind kind, QString const& title, QWidget* parent = nullptr);
    ~Placeholder() override;

    Kind kind() const;
    QString title() const;
    // Replaces the title (a scene header shows the box's name).
    void setTitle(QString const& title);

    // A colour set here stays until the next call; before the first call the colour follows the theme.
    void setBackgroundColor(QColor const& color);
    QColor backgroundColor() const;

    // The live preview's snapshot: counted, since the snapshot animation belongs to the real preview.
    void takeSnapshot();
    int snapshotRequests() const;

    // The lite bottom bar's scenes-panel button state.
    void setVisibilityScenePanel(bool shown);
    bool scenePanelVisibility() const;

signals:
    // The video panel's snapshot button; the lite bottom bar's scenes-panel button.
    void snapshotButtonClicked();
    void changeScenePanelVisibility();
    // The audio sources panel's settings link.
    void audioSettingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// The live renderer mode picks the OpenGL preview (2) or the painter preview (any other).
Placeholder* createLiveRenderer(core::Core* core, int liveRendererMode, QWidget* parent = nullptr);
Placeholder* createEditBoxRenderer(core::Core* core, core::video::box::ICollection* collection,
                                   core::video::box::IBox* box, QWidget* parent = nullptr);
Placeholder* createEditBox(core::Core* core, QWidget* parent = nullptr);
Placeholder* createScenesPanel(core::Core* core, QWidget* parent = nullptr);
Placeholder* createTopBar(core::Core* core, QWidget* parent = nullptr);
Placeholder* createLiteBottomBar(core::Core* core, QWidget* parent = nullptr);
// The two flags of the video panel's configuration: the lite layout's panel, and whether buttons carry captions.
Placeholder* createVideoPanel(core::Core* core, bool lite, bool captions, QWidget* parent = nullptr);
Placeholder* createExpandableToolBar(core::Core* core, QWidget* parent = nullptr);
// The scenes page's widget for a scene: live (type 0) or being edited (type 2).
Placeholder* createSceneWidget(core::video::box::ICollection* collection, core::video::box::IBox* box, int type,
                               QWidget* parent = nullptr);
// The header of a scene widget: the box's name and its menu.
Placeholder* createSceneHeader(core::video::box::IBox* box, core::video::box::ICollection* collection,
                               QWidget* parent = nullptr);
Placeholder* createAudioSources(core::Core* core, QWidget* parent = nullptr);

// The split of the live view: the top part over the bottom part, sharing the height by the persisted ratio as far
// as both parts' minimum heights allow, whatever their size policies say. A locked bottom keeps only its minimum.
class SplittingManager : public QLayout
{
public:
    SplittingManager(QWidget* top, QWidget* bottom);
    ~SplittingManager() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(QRect const& rect) override;

    QWidget* topWidget() const;
    QWidget* bottomWidget() const;

    // adjustWindow asks the real manager to change the window's height instead of the live view's; the stand-in
    // notes it only.
    void lockBottomPart(bool locked, bool adjustWindow);
    bool isBottomPartLocked() const;

private:
    QWidget* m_top;
    QWidget* m_bottom;
    QList<QLayoutItem*> m_items;
    bool m_locked = false;
};

} // namespace ui::main::content_parts
