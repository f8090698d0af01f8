/*
 * Shows a floating bar of drawing tools and turns clicks on it into changes of the tool settings,
 * commands to the painter or signals of the owner. The chosen tool lives in the settings: a click
 * writes it there, and the change signal comes back to mark the buttons. The panels are built on
 * first opening and share one balloon. Pictures are opened and saved through free functions that
 * bound the size of what is read and complete the name of what is written. The window is a
 * separate widget, which the owner shows, hides and gives its level.
 */
#include "ui/desktop/drawing/tool_bar.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/check_box.h"
#include "ui/controls/drop_down_button.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame_button.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/window_drag_handle.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/panels/menu_panel.h"
#include "ui/desktop/drawing/panels/pen_panel.h"
#include "ui/desktop/drawing/panels/stamp_panel.h"
#include "ui/desktop/drawing/panels/text_panel.h"
#include "ui/desktop/drawing/tool_settings.h"
#include "ui/dialogs/message_dialogs.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/mac/native_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

namespace ui::desktop::drawing {

namespace {

QString iconPath(char const* name)
{
    return QStringLiteral(":images/desktop/drawing/tools/%1").arg(QLatin1String(name));
}

// Looks the text up in the VideoOverlay translation context; where there is no translation, the
// text itself comes back.
QString barText(char const* text)
{
    return QCoreApplication::translate("VideoOverlay", text);
}

QColor const blue(0x17, 0xC0, 0xFF);
QColor const ground(0x31, 0x35, 0x38);
QColor const lighter(0x3A, 0x3E, 0x41);

// The tool buttons' and "more"'s colours: state 0 not chosen, state 1 chosen.
common::ColorTable toolColors()
{
    common::ColorTable table;
    table.setStateColors(0, ground, lighter, blue, ground);
    table.setStateColors(1, blue, blue, blue, ground);
    return table;
}

// An action button: the bar's ground, and a border that turns blue while it is pressed.
class BorderedButton : public controls::FlatButton
{
public:
    BorderedButton(char const* icon, RoundingType corners, bool transparent)
        : FlatButton(iconPath(icon), 0, QString(), nullptr, Custom)
    {
        QColor normal = ground;
        if (transparent)
            normal.setAlpha(0);
        setBackgroundColors(common::ColorTable(normal, lighter, lighter, ground));
        // Blue at alpha 0: the border stays enabled throughout, and only its colour makes it
        // appear.
        QColor clear = blue;
        clear.setAlpha(0);
        setBorderColors(common::ColorTable(clear, clear, blue, clear));
        setEnabledBorder(true);
        setRoundedRadius(static_cast<double>(6_dpx), corners);
        setContentsMargins(7_dpx, 7_dpy, 7_dpx, 7_dpy);
    }
};

// Made without a parent, the button becomes a child of the bar when the bar's layout takes it.
controls::FlatButton* toolButton(char const* icon, controls::FlatButton::RoundingType corners, int sideMargin)
{
    auto* const button = new controls::FlatButton(iconPath(icon), 0, QString(), nullptr, controls::FlatButton::Custom);
    button->setBackgroundColors(toolColors());
    button->setEnabledBorder(false);
    button->setRoundedRadius(static_cast<double>(6_dpx), corners);
    button->setContentsMargins(sideMargin, 7_dpy, sideMargin, 7_dpy);
    return button;
}

// With round false the radius is 0 and the corners value has no effect, which gives the square
// buttons in the middle of the tool strip.
controls::DropDownButton* dropDownButton(char const* icon, controls::FrameButton::RoundingType corners, bool round)
{
    auto* const button = new controls::DropDownButton(iconPath(icon));
    button->setBackgroundColors(toolColors());
    button->setEnabledBorder(false);
    button->setCornerRadius(round ? static_cast<double>(6_dpx) : 0.0, corners);
    return button;
}

// The grip the bar is dragged by.
class Handle : public controls::WindowDragHandle
{
public:
    Handle() : WindowDragHandle(true)
    {
        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(8_dpx, 0, 8_dpx, 0);
        layout->addWidget(new controls::SvgIconWidget(iconPath("drag_handle"), this), 0, Qt::AlignVCenter);
    }
};

} // namespace

// Every failure logs a warning and gives a null image, which the caller has to test for. A side of
// exactly maxDrawingImageSide is still accepted.
QImage readDrawingImage(QString const& path)
{
    QImageReader reader(path);
    // Where the size can't be told before decoding, this is an invalid QSize of -1 by -1, which
    // passes the check below. The second check, on the decoded image, covers that case.
    QSize const declared = reader.size();
    // The header's size comes first: a small file may declare a picture that takes gigabytes once decoded.
    if (declared.width() > maxDrawingImageSide || declared.height() > maxDrawingImageSide) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "drawing: " << path << " declares " << declared.width() << "x" << declared.height() << ", over "
            << maxDrawingImageSide << " a side; not opened";
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "drawing: " << path << " is no readable picture: " << reader.errorString();
        return QImage();
    }
    if (image.width() > maxDrawingImageSide || image.height() > maxDrawingImageSide) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "drawing: " << path << " is over " << maxDrawingImageSide << " a side; not opened";
        return QImage();
    }
    return image;
}

// "sketch" becomes "sketch.png", while "sketch.v2" already has the suffix "v2" and stays as it is.
// The warning shown after a failed save calls this too, so it names the file that was really
// tried.
QString drawingFileName(QString const& path)
{
    // A bare name would leave the format to no suffix at all.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".png") : path;
}

bool saveDrawingImage(QImage const& image, QString const& path)
{
    QString const target = drawingFileName(path);
    // The format is passed explicitly, so the suffix does not choose it. PNG keeps the
    // transparency of the drawing.
    if (!image.save(target, "PNG")) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui) << "drawing: could not save " << target;
        return false;
    }
    return true;
}

// The bar's window, without a parent widget and owned by ToolBar's unique_ptr. Buttons are deleted
// as its children, panels and balloon as its members; the pointers to the settings and the painter
// become null when those objects die.
class ToolBar::Impl : public QWidget
{
public:
    Impl(ToolBar* owner, ToolSettings* toolSettings, core::facade::Objects* objects)
        : owner(owner), toolSettings(toolSettings), objects(objects), balloon(false)
    {
        // Without this the window would be opaque behind the rounded, partly transparent ground
        // that paintEvent draws.
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

        handle = new Handle();
        whiteboardFrame = new controls::FrameButton();
        whiteboardFrame->setBackgroundColors(common::ColorTable(ground, lighter, lighter, lighter));
        whiteboardFrame->setEnabledBorder(false);
        whiteboardFrame->setCornerRadius(static_cast<double>(6_dpx), controls::FrameButton::All);
        auto* const frameLayout = new QHBoxLayout(whiteboardFrame);
        frameLayout->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        whiteboardCheck = new controls::CheckBox(nullptr, false, controls::CheckBox::SwitcherStyle);
        whiteboardCheck->setTextColor(common::ColorTable(Qt::white));
        frameLayout->addWidget(whiteboardCheck);

        arrow = toolButton("arrow", controls::FlatButton::All, 7_dpx);
        // Pen, text, stamp and marker form one strip: only its outer ends are rounded, and the
        // gaps inside it are 1 wide. Undo and redo are paired in the same way.
        pen = dropDownButton("pen", controls::FrameButton::Left, true);
        text = dropDownButton("text", controls::FrameButton::All, false);
        stamp = dropDownButton("stamp", controls::FrameButton::All, false);
        marker = toolButton("marker", controls::FlatButton::Right, 16_dpx);
        eraser = toolButton("eraser", controls::FlatButton::All, 7_dpx);
        clear = new BorderedButton("clear", controls::FlatButton::All, false);
        undo = new BorderedButton("undo", controls::FlatButton::Left, false);
        redo = new BorderedButton("redo", controls::FlatButton::Right, false);
        more = toolButton("more", controls::FlatButton::All, 7_dpx);
        close = new BorderedButton("close", controls::FlatButton::All, true);

        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 8_dpy, 4_dpx, 8_dpy);
        layout->setSpacing(0);
        // The layout's own spacing is 0, so the gap after a widget is the one given here; 0 adds
        // none.
        auto const add = [layout](QWidget* widget, int spacing) {
            layout->addWidget(widget);
            if (spacing > 0)
                layout->addSpacing(spacing);
        };
        add(handle, 0);
        add(whiteboardFrame, 8_dpx);
        add(arrow, 8_dpx);
        add(pen, 1_dpx);
        add(text, 1_dpx);
        add(stamp, 1_dpx);
        add(marker, 8_dpx);
        add(eraser, 8_dpx);
        add(clear, 8_dpx);
        add(undo, 1_dpx);
        add(redo, 8_dpx);
        add(more, 8_dpx);
        layout->addWidget(close);
        layout->addStretch(1);

        // Queued, so that an action, which may open a panel or tell the owner that close was
        // clicked, runs from the event loop after the button has finished handling the click.
        auto const onClick = [this](controls::BaseButton* button, auto action) {
            connect(button, &controls::BaseButton::clicked, this, action, Qt::QueuedConnection);
        };
        // The lambdas need "this->" for owner and toolSettings: the plain names would mean the
        // constructor's parameters, which are not captured.
        onClick(whiteboardFrame, [this] { emit this->owner->whiteboardClicked(); });
        onClick(whiteboardCheck, [this] { emit this->owner->whiteboardClicked(); });
        onClick(arrow, [this] { choose(Tool::Arrow); });
        onClick(pen, [this] { choose(Tool::Pen); });
        onClick(text, [this] { choose(Tool::Text); });
        onClick(marker, [this] { choose(Tool::Marker); });
        onClick(eraser, [this] { choose(Tool::Eraser); });
        // A click selects the stamp tool only when a valid stamp is set; otherwise it opens the
        // panel, where picking a stamp selects the tool as well.
        onClick(stamp, [this] {
            if (this->toolSettings && this->toolSettings->stamp().isValid())
                choose(Tool::Stamp);
            else
                openStampPanel();
        });
        onClick(more, [this] { openMenuPanel(); });
        onClick(clear, [this] {
            if (painter)
                painter->reset();
        });
        onClick(undo, [this] {
            if (painter)
                painter->undo();
        });
        onClick(redo, [this] {
            if (painter)
                painter->redo();
        });
        onClick(close, [this] { emit this->owner->closeClicked(); });

        connect(pen, &controls::DropDownButton::dropClicked, this, &Impl::openPenPanel, Qt::QueuedConnection);
        connect(text, &controls::DropDownButton::dropClicked, this, &Impl::openTextPanel, Qt::QueuedConnection);
        connect(stamp, &controls::DropDownButton::dropClicked, this, &Impl::openStampPanel, Qt::QueuedConnection);
        connect(&balloon, &controls::Balloon::hided, this, &Impl::undrop, Qt::QueuedConnection);

        if (toolSettings) {
            connect(toolSettings, &ToolSettings::toolChanged, this, &Impl::markTool, Qt::QueuedConnection);
            connect(toolSettings, &QObject::destroyed, this, [this] { this->toolSettings = nullptr; });
        }
        // The signals report later changes only, so the present state is applied once here.
        markTool();
        updateUndoRedo();
        retranslate();
    }

    // The panel works in fractions of the painter's largest pen weight: if that is 40, a fraction
    // of 0.25 sets a weight of 10, and at the next opening 10 / 40 gives 0.25 back. Without a
    // painter the width is neither stored nor refreshed.
    void openPenPanel()
    {
        if (!penPanel) {
            penPanel = std::make_unique<PenPanel>();
            connect(penPanel.get(), &PenPanel::colorSelected, this, [this](QColor const& color) {
                if (toolSettings)
                    toolSettings->setColor(color);
            });
            connect(penPanel.get(), &PenPanel::penWidthChanged, this, [this](float fraction) {
                if (toolSettings && painter)
                    toolSettings->setWeight(painter->maxPenWeight() * fraction);
            });
        }
        // Done at each opening, since the panel is kept and the colour may have changed meanwhile:
        // the text panel writes the same setting.
        if (toolSettings) {
            penPanel->setColor(toolSettings->color());
            if (painter)
                penPanel->setPenWidth(float(toolSettings->weight() / painter->maxPenWeight()));
        }
        openPanel(penPanel.get(), pen);
    }

    void openTextPanel()
    {
        if (!textPanel) {
            textPanel = std::make_unique<TextPanel>();
            connect(
                textPanel.get(), &TextPanel::colorSelected, this,
                [this](QColor const& color) {
                    if (toolSettings)
                        toolSettings->setColor(color);
                },
                Qt::QueuedConnection);
            connect(
                textPanel.get(), &TextPanel::fontSelected, this,
                [this](QFont const& font) {
                    if (toolSettings)
                        toolSettings->setFont(font);
                },
                Qt::QueuedConnection);
        }
        // The kept panel may still hold an older font, so it gets the current one at each opening.
        if (toolSettings)
            textPanel->setFont(toolSettings->font());
        openPanel(textPanel.get(), text);
    }

    void openStampPanel()
    {
        if (!stampPanel) {
            stampPanel = std::make_unique<StampPanel>(objects);
            connect(stampPanel.get(), &StampPanel::stampSelected, this,
                    [this](core::video::paint::StampSettings const& chosen) {
                        if (toolSettings) {
                            // The stamp is stored before the tool changes, so whoever reacts to
                            // the new tool already finds its stamp.
                            toolSettings->setStamp(chosen);
                            toolSettings->setTool(Tool::Stamp);
                        }
                        // The balloon is shared, so it is closed only while it still holds this
                        // panel and not another one.
                        if (balloon.isVisible() && balloon.contentWidget() == stampPanel.get())
                            balloon.hide();
                    });
        }
        openPanel(stampPanel.get(), stamp);
    }

    void openMenuPanel()
    {
        if (!painter)
            return;
        if (!menuPanel) {
            menuPanel = std::make_unique<MenuPanel>();
            connect(
                menuPanel.get(), &MenuPanel::openFileClicked, this,
                [this] {
                    // Hidden first, because openFile returns only after its file dialog has been
                    // answered.
                    balloon.hide();
                    openFile();
                },
                Qt::QueuedConnection);
            connect(
                menuPanel.get(), &MenuPanel::saveFileClicked, this,
                [this] {
                    balloon.hide();
                    saveFile();
                },
                Qt::QueuedConnection);
        }
        // Set at each opening, because the drawing may have been emptied or drawn on since the
        // last one.
        menuPanel->setSaveFileVisible(!painter->isEmpty());
        menuPanel->setOpacityControlVisible(false);
        openPanel(menuPanel.get(), more);
    }

    // The panel in the balloon under its button, the button's arrow shown dropped while it is open.
    void openPanel(QWidget* panel, controls::BaseButton* button)
    {
        // The "more" button is a FlatButton without an arrow: the cast gives null and nothing is
        // marked as dropped.
        if (auto* const dropDown = dynamic_cast<controls::DropDownButton*>(button))
            dropDown->setDropped(true);
        balloon.setContentWidget(panel);
        balloon.show(button, Qt::BottomEdge, QRect(), false);
    }

    // Runs when the balloon reports that it has hidden. Which arrow was dropped is not recorded,
    // so all three are reset.
    void undrop()
    {
        for (controls::DropDownButton* const button : {pen, text, stamp})
            button->setDropped(false);
    }

    // The panel that shows now, for looking at it.
    QWidget* shownPanel() const { return balloon.isVisible() ? balloon.contentWidget() : nullptr; }

    // Marks no button itself: the toolChanged signal of the settings leads to markTool, so a tool
    // set from elsewhere is shown in the same way.
    void choose(Tool tool)
    {
        if (toolSettings)
            toolSettings->setTool(tool);
    }

    // Without settings the arrow counts as chosen. All six buttons are set in one pass, so the one
    // chosen before goes back to state 0 without being remembered.
    void markTool()
    {
        Tool const current = toolSettings ? toolSettings->tool() : Tool::Arrow;
        auto const mark = [current](controls::BaseButton* button, Tool tool) {
            button->activateState(current == tool ? 1 : 0);
        };
        mark(arrow, Tool::Arrow);
        mark(pen, Tool::Pen);
        mark(text, Tool::Text);
        mark(stamp, Tool::Stamp);
        mark(marker, Tool::Marker);
        mark(eraser, Tool::Eraser);
    }

    // The same painter returns early, or its signals would be connected twice. The old painter is
    // disconnected before the new one takes its place, and the buttons are refreshed at the end
    // because the new painter's history may differ without any signal arriving.
    void setPainter(Painter* value)
    {
        if (painter == value)
            return;
        if (painter)
            disconnect(painter, nullptr, this, nullptr);
        painter = value;
        if (painter) {
            connect(painter, &Painter::hasUndoChanged, this, &Impl::updateUndoRedo, Qt::QueuedConnection);
            connect(painter, &Painter::hasRedoChanged, this, &Impl::updateUndoRedo, Qt::QueuedConnection);
        }
        updateUndoRedo();
    }

    void updateUndoRedo()
    {
        undo->setEnabled(painter && painter->hasUndo());
        redo->setEnabled(painter && painter->hasRedo());
    }

    void retranslate() { whiteboardCheck->setText(barText("Whiteboard")); }

    // The whiteboard's canvas while it is the target, the whole desktop otherwise.
    QSize drawingSize() const
    {
        // With no size source the result is an invalid QSize with sides of -1, so openFile and
        // saveFile stop at their test for less than 1.
        if (whiteboardCheck->isChecked())
            return whiteboardSize ? whiteboardSize() : QSize();
        return QApplication::desktop()->geometry().size();
    }

    void openFile()
    {
        QSize const size = drawingSize();
        if (!painter || size.width() < 1 || size.height() < 1)
            return;
        QString const path = helpers::openFileDialogAt(
            barText("Open File"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            helpers::openImageFilesFilter());
        // The painter is tested again because it may have been destroyed while the dialog was
        // open; the QPointer is null then.
        if (path.isEmpty() || !painter)
            return;
        QImage const image = readDrawingImage(path);
        if (image.isNull())
            return;
        // Centres the picture without scaling it. On a canvas 1920 wide, a picture 800 wide starts
        // at 959 - 399 = 560. A picture larger than the canvas gets a negative start and sticks
        // out on both sides: 2000 high on 1080 gives 539 - 999 = -460.
        QPoint const topLeft((size.width() - 1) / 2 - (image.width() - 1) / 2,
                             (size.height() - 1) / 2 - (image.height() - 1) / 2);
        painter->replaceContent(image, topLeft);
    }

    void saveFile()
    {
        QSize const size = drawingSize();
        if (!painter || painter->isEmpty() || size.width() < 1 || size.height() < 1)
            return;
        QString const path = helpers::saveFileDialogAt(
            barText("Save File"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            helpers::savePNGFilesFilter());
        if (path.isEmpty() || !painter)
            return;
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so it must be filled before anything is painted on
        // it. Places the drawing leaves free stay transparent in the file.
        image.fill(Qt::transparent);
        {
            // Lives in its own block so that painting has ended before the image is saved.
            QPainter into(&image);
            painter->render(into, QRect(QPoint(0, 0), size));
        }
        if (!saveDrawingImage(image, path))
            dialogs::showWarningDialog(barText("Could not save the drawing to %1.").arg(drawingFileName(path)));
    }

    // Places the bar at the top centre of the target screen when it has no explicit position yet
    // or changes screens; otherwise it reappears where it was left.
    void showOn(QScreen* screen)
    {
        // Hides the member of the same name, the drag grip. It is null until the native window
        // exists.
        QWindow* const handle = windowHandle();
        // The given screen comes first, then the one the window is already on, then the primary
        // one.
        QScreen* target = screen ? screen : (handle ? handle->screen() : nullptr);
        if (!target)
            target = QGuiApplication::primaryScreen();
        // The move() below sets WA_Moved, so a later show on the same screen skips this block and
        // keeps the place the bar was dragged to.
        if (!testAttribute(Qt::WA_Moved) || !handle || handle->screen() != target) {
            if (handle && handle->screen() != target)
                handle->setScreen(target);
            else if (!handle) {
                // There is no window handle to assign a screen to before the native window is
                // created.
                create();
                windowHandle()->setScreen(target);
            }
            QRect const area = target->availableGeometry();
            QSize const hint = sizeHint();
            // On an area 1920 wide that starts at 0, a bar 700 wide goes to x = (1920 - 700) / 2 =
            // 610.
            move(area.left() + (area.width() - hint.width()) / 2, area.top() + static_cast<int>(58_dpy));
        }
        // A negative level means that none is set; any other is applied again at each show.
        if (level >= 0)
            helpers::mac::setWindowLevel(this, level);
        QWidget::show();
    }

    ToolBar* const owner;
    QPointer<ToolSettings> toolSettings;
    // The stamp library, for the stamp panel; may be null.
    core::facade::Objects* const objects;
    QPointer<Painter> painter;
    whiteboard::Settings* whiteboardSettings = nullptr;
    std::function<QSize()> whiteboardSize;
    controls::WindowDragHandle* handle = nullptr;
    controls::FrameButton* whiteboardFrame = nullptr;
    controls::CheckBox* whiteboardCheck = nullptr;
    controls::FlatButton* arrow = nullptr;
    controls::DropDownButton* pen = nullptr;
    controls::DropDownButton* text = nullptr;
    controls::DropDownButton* stamp = nullptr;
    controls::FlatButton* marker = nullptr;
    controls::FlatButton* eraser = nullptr;
    controls::FlatButton* clear = nullptr;
    controls::FlatButton* undo = nullptr;
    controls::FlatButton* redo = nullptr;
    controls::FlatButton* more = nullptr;
    // Within this class the name hides QWidget::close(), which has to be called with its
    // qualifier.
    controls::FlatButton* close = nullptr;
    // Before the balloon, which hands its content back as it goes, so that the panels outlive it.
    std::unique_ptr<PenPanel> penPanel;
    std::unique_ptr<TextPanel> textPanel;
    std::unique_ptr<StampPanel> stampPanel;
    std::unique_ptr<MenuPanel> menuPanel;
    controls::Balloon balloon;
    int level = -1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // This local hides the member painter, which belongs to the drawing. The fill drawn with
        // it is the only ground the translucent window has.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill(0x1F, 0x1F, 0x1F);
        fill.setAlphaF(0.8);
        painter.setBrush(fill);
        painter.drawRoundedRect(contentsRect(), static_cast<double>(8_dpx), static_cast<double>(8_dpy));
    }

    // The check box stores its label as a finished string, so it must be set again in the new
    // language. The dialog texts are translated each time they are used.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            retranslate();
        QWidget::changeEvent(event);
    }
};

ToolBar::ToolBar(ToolSettings* toolSettings, core::facade::Objects* objects)
    : d(std::make_unique<Impl>(this, toolSettings, objects))
{}

// Deletes the window as well. It is defined here because unique_ptr needs the complete Impl for
// that.
ToolBar::~ToolBar() = default;

void ToolBar::show(QScreen* screen)
{
    d->showOn(screen);
}

void ToolBar::hide()
{
    d->hide();
}

bool ToolBar::isVisible() const
{
    return d->isVisible();
}

// The level is remembered for later shows and passed to the balloon, so that the panels keep step
// with the bar. A negative level does not touch the bar's window, which keeps the level it has.
void ToolBar::setNSWindowLevel(int level)
{
    if (level == d->level)
        return;
    d->level = level;
    d->balloon.setWindowLevel(level);
    if (level >= 0)
        helpers::mac::setWindowLevel(d.get(), level);
}

void ToolBar::setPainter(Painter* painter)
{
    d->setPainter(painter);
}

void ToolBar::setWhiteboardSettings(whiteboard::Settings* settings)
{
    d->whiteboardSettings = settings;
}

// This sets more than the look: drawingSize() reads the check box to choose between the whiteboard
// and the desktop, so it must match the current target before a file is opened or saved.
void ToolBar::setWhiteboardChecked(bool checked)
{
    d->whiteboardCheck->setChecked(checked);
}

// The source is called at each open or save while the whiteboard is checked, so whatever it
// captures must stay valid until it is replaced or the bar is gone.
void ToolBar::setWhiteboardSizeSource(std::function<QSize()> source)
{
    d->whiteboardSize = std::move(source);
}

// Takes the same path as the menu entry, with the same checks, so a call without a painter does
// nothing.
void ToolBar::openFile()
{
    d->openFile();
}

void ToolBar::saveFile()
{
    d->saveFile();
}

// The tool bar keeps ownership: the pointer is valid only as long as the tool bar lives.
QWidget* ToolBar::window() const
{
    return d.get();
}

QWidget* ToolBar::shownPanel() const
{
    return d->shownPanel();
}

} // namespace ui::desktop::drawing

#include "moc_tool_bar.cpp"
