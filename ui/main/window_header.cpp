/*
 * Builds the header row: the logo or main menu button, the help and account buttons, the info
 * panel's alert and strip, the centred product name and the Overlay Mode button at the right end.
 * The features decide once, at construction, which of them exist, so later code checks its
 * pointers before use. Positions are set by hand rather than by a layout, and layOut() renews
 * those that depend on the width. Key presses, focus policy and the focus ring go through
 * Impl::eventFilter(). Clicks leave as signals, except that the main menu and the help menu are
 * run from here through runMenu().
 */
#include "ui/main/window_header.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_svg_view.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/info_panel_widget.h"
#include "ui/main/main_menu_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRectF>

#include <algorithm>

namespace ui::main {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::helpers::mac::CocoaFlatButton;
using ui::helpers::mac::CocoaSVGView;
using ui::helpers::mac::CocoaTooltipedView;

namespace {

// How a control looks while it cannot be used yet, as disabled texts do.
constexpr double disabledOpacity = 0.4;

// The ring round the header button that has the keyboard: the buttons draw no focus of their own, and the
// style's focus frame draws nothing on this platform.
class FocusRing : public QWidget
{
public:
    explicit FocusRing(QWidget* parent) : QWidget(parent)
    {
        // The ring lies on top of the button it marks, so without this it would take that button's
        // clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    void setColor(QColor const& color)
    {
        m_color = color;
        update();
    }

    // Round the widget, in the header's coordinates; null hides the ring.
    void follow(QWidget* widget, QWidget* header)
    {
        if (!widget) {
            hide();
            return;
        }
        // Mapped rather than read from pos(), because the Overlay Mode button sits inside its
        // tooltip view, where its own position is (0, 0).
        setGeometry(QRect(widget->mapTo(header, QPoint(0, 0)), widget->size()));
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using namespace ui::common::types;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double const width = double(1.5_dpx);
        QPen pen(m_color, width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so half the pen width is added: the outer edge of the ring
        // then stays 2_dpx inside the button.
        double const inset = width / 2 + double(2_dpx);
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), double(4_dpx), double(4_dpx));
    }

private:
    QColor m_color = Qt::white;
};

} // namespace

class WindowHeader::Impl : public QObject
{
public:
    Impl(WindowHeader* header, core::facade::Facades* core, QWidget* mainWindow,
         std::shared_ptr<core::feature::IUIFeatureManager const> features, ui::Application* application)
        : header(header), core(core), application(application), mainWindow(mainWindow), features(std::move(features))
    {
        using namespace ui::common::types;
        // Stays null without an application; updateTheme() then falls back to a default
        // ColorTable.
        if (ui::app() && ui::app()->themeManager())
            theme = ui::app()->themeManager()->vezmoraDarkTheme();

        infoPanelView = new InfoPanelView(theme, mainWindow);

        // The row's own ground is the dark header colour, whatever theme the window has.
        header->setAutoFillBackground(true);

        // Read through this-> because the constructor's parameter of the same name has been moved
        // from and is empty by now.
        QString const suffix = this->features ? this->features->applicationIconNameSuffix() : QString();
        if (this->features && this->features->showApplicationNameOnHeader()) {
            productName = new CocoaSVGView(header);
            productName->setTheme(theme);
            productName->setSvgRasterOptions(headerButtonSVGRasterOptions());
            productName->setIconPath(QStringLiteral("vezmora_text") + suffix);
            productName->resize(productName->fittingSize().width(), 40_dpy);
        }

        // Hidden only when the features say so; with no features or no hidden set the button is
        // made.
        bool const overlayHidden =
            this->features && this->features->hiddenFeatures() && this->features->hiddenFeatures()->hideVideoOverlay();
        if (!overlayHidden) {
            // Made without a parent, because the tooltip view that will hold it takes its size
            // from the finished button.
            overlayButton = makeButton(QStringLiteral(":images/window/collapse"), false, nullptr);
            overlayButton->resize(overlayButton->fittingSize());
            overlayButton->setClickHandler([this] { emit this->header->collapseButtonClicked(); });
            overlayTooltip = new CocoaTooltipedView(header);
            overlayTooltip->setTheme(theme);
            overlayTooltip->resize(overlayButton->size());
            overlayButton->setParent(overlayTooltip);
            overlayButton->move(0, 0);
            // The tooltip view keeps the delegate, so the button is held weakly; once it is gone
            // the anchor is an empty rectangle.
            QPointer<CocoaFlatButton> const button = overlayButton;
            overlayTooltip->setAnchorRectDelegate(
                [button] { return button ? QRectF(button->iconViewFrame()) : QRectF(); });
            // A header built without the application's Overlay Mode (a window made alone) has the button, and says
            // so by its being unusable. A button that cannot be used takes no keyboard focus either (the event
            // filter follows its state).
            if (!application || !application->videoOverlay()) {
                overlayButton->setEnabled(false);
                overlayButton->setFocusPolicy(Qt::NoFocus);
                auto* const dimmed = new QGraphicsOpacityEffect(overlayTooltip);
                dimmed->setOpacity(disabledOpacity);
                overlayButton->setGraphicsEffect(dimmed);
            }
        }

        // Without features the main menu button and the account button are shown, while the help
        // button and the product name are left out.
        if (!this->features || this->features->appIconOpensMainMenu()) {
            mainMenuButton = makeButton(QStringLiteral("header_logo") + suffix, true, header);
            mainMenuButton->setGeometry(0, 0, 44_dpx, 40_dpy);
            mainMenuButton->setClickHandler([this] { openMainMenu(); });
        } else {
            logo = new CocoaSVGView(header);
            logo->setTheme(theme);
            logo->setSvgRasterOptions(headerButtonSVGRasterOptions());
            logo->setIconPath(QStringLiteral("header_logo") + suffix);
            logo->setGeometry(0, 0, 44_dpx, 40_dpy);
        }

        // The left edge of the next item, moved on by each button that is made. At a scale of 1,
        // with both help and account shown, the alert starts at 44 + 40 + 40 = 124; with neither
        // it starts at 44.
        int x = 44_dpx;
        if (this->features && this->features->showHelpButtonOnHeader()) {
            helpButton = makeButton(QStringLiteral("common_help"), true, header);
            helpButton->setGeometry(x, 0, 40_dpx, 40_dpy);
            helpButton->setClickHandler([this] { this->header->showHelpMenu(); });
            x += helpButton->width();
        }
        if (!this->features || this->features->showAccountButtonOnHeader()) {
            accountButton = makeButton(QStringLiteral("header_account"), true, header);
            accountButton->setGeometry(x, 0, 40_dpx, 40_dpy);
            accountButton->setClickHandler([this] { emit this->header->accountButtonClicked(); });
            x += accountButton->width();
        }

        infoPanelView->updateSvgRasterOptions();
        CocoaTooltipedView* const alert = infoPanelView->getAlertBalloonWidget();
        alert->setParent(header);
        alert->move(x, 0);
        alert->show();
        InfoPanelWidget* const strip = infoPanelView->getInfoPanelWidget();
        // setParent() hides a widget, so the strip's state is read before the move and put back
        // after it. The alert is shown explicitly for the same reason.
        bool const stripShown = strip->isShownInfoPanel();
        strip->setParent(header);
        strip->move(x + alert->width(), 0);
        strip->setVisible(stripShown);
        // This button does not come from makeButton(), so it gets its Tab focus and the event
        // filter here.
        infoPanelView->getInfoPanelButton()->setFocusPolicy(Qt::TabFocus);
        infoPanelView->getInfoPanelButton()->installEventFilter(this);

        focusRing = new FocusRing(header);
        // Tab goes through the buttons left to right, Overlay Mode at the right end last.
        QWidget* previous = nullptr;
        // Missing buttons are skipped without breaking the chain: with no help button, Tab goes
        // from the main menu straight to the account.
        for (QWidget* const button :
             {static_cast<QWidget*>(mainMenuButton.data()), static_cast<QWidget*>(helpButton.data()),
              static_cast<QWidget*>(accountButton.data()), static_cast<QWidget*>(infoPanelView->getInfoPanelButton()),
              static_cast<QWidget*>(overlayButton.data())}) {
            if (!button)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, button);
            previous = button;
        }

        layOut();

        // The theme object was taken once above and is not replaced; the signal only makes its
        // colours be applied again.
        if (ui::app() && ui::app()->themeManager()) {
            connect(ui::app()->themeManager(), &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        }
        retranslateUI();
        updateTheme();

        if (mainWindow)
            mainWindow->installEventFilter(this);
    }

    ~Impl() override
    {
        // The window may be gone before the header, in which case the QPointer is null.
        if (mainWindow)
            mainWindow->removeEventFilter(this);
        delete infoPanelView;
    }

    // Gives the header's buttons their common look, keyboard focus by Tab, and the event filter
    // that makes keys and the focus ring work. A button made without it would need both set by
    // hand. The parent may be null when the caller places the button later.
    CocoaFlatButton* makeButton(QString const& iconPath, bool background, QWidget* parent)
    {
        auto* const button = new CocoaFlatButton(parent);
        button->setTheme(theme);
        button->setSvgRasterOptions(headerButtonSVGRasterOptions());
        button->setIconPath(iconPath);
        button->setBackgroundEnabled(background);
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
        return button;
    }

    // The header spans the window; the product name is centred on the window, never left of the row, and the
    // Overlay Mode button keeps to the right end.
    void layOut()
    {
        // The header's distance from the window's left edge; 0 while the header is not inside the
        // window.
        int const left =
            mainWindow && mainWindow->isAncestorOf(header) ? header->mapTo(mainWindow, QPoint(0, 0)).x() : 0;
        int const width = header->width();
        // Half of left is taken off because the header is narrower than the window by that much.
        // For a window 1000 wide with the header from 100 to 1000 and a name 120 wide: 450 - 60 -
        // 50 = 340, so the name's middle is at 400 in the header, which is 500 in the window. In a
        // narrow row max() stops it at 0.
        if (productName)
            productName->move(std::max(0, width / 2 - productName->width() / 2 - left / 2), 0);
        if (overlayTooltip)
            overlayTooltip->move(width - overlayTooltip->width(), 0);
    }

    // Runs the menu and returns when it has closed; the button shows its activated colours meanwhile.
    void runMenu(CocoaFlatButton* button, std::function<void(QPoint const&, int)> const& exec)
    {
        using namespace ui::common::types;
        // Events go on being handled while the menu is open and may delete the button, so it is
        // touched afterwards only through this guard.
        QPointer<CocoaFlatButton> const guard = button;
        button->setActivatedStateID(1);
        // The menu opens just below the header row, its arrow at the button's middle.
        QPoint const origin =
            header->mapToGlobal(QPoint(button->mapTo(header, QPoint(0, 0)).x(), header->height() + int(3_dpy)));
        // The second argument is the arrow's distance from the origin: 22 for a button 44 wide.
        exec(origin, static_cast<int>(button->width() * 0.5));
        if (guard) {
            // The button may not have seen the mouse release or leave while the menu was open, so
            // pressed is cleared and hovered is taken from where the pointer is now.
            guard->setActivatedStateID(0);
            guard->setPressed(false);
            guard->setHovered(guard->underMouse());
        }
    }

    void openMainMenu()
    {
        // Without an application, or when it gives no controller, a press does nothing.
        MainMenuController* const controller = application ? application->mainMenu() : nullptr;
        if (!controller)
            return;
        runMenu(mainMenuButton,
                [controller](QPoint const& origin, int offset) { controller->execWithOrigin(origin, offset); });
    }

    bool offersExtensionInstall() const
    {
        // The camera-extension program can always be installed here; it is offered while it is not enabled.
        return core && !core->outputs().isCameraExtensionEnabled();
    }

    void showHelpMenu()
    {
        if (!helpButton)
            return;
        // On the stack, which works because runMenu() returns only after the menu has closed; the
        // lambdas below hold references to it.
        ui::controls::menu::Menu menu;
        // Each entry forwards its trigger to one of the header's signals. The texts are translated
        // as the menu is built, on each opening, so retranslateUI() has nothing to do for them.
        auto add = [&menu, this](char const* text, void (WindowHeader::*signal)()) {
            QAction* const action = menu.addAction(QCoreApplication::translate("HelpMenu", text));
            connect(action, &QAction::triggered, header, signal, Qt::DirectConnection);
        };
        add("Need some help using Vezmora?", &WindowHeader::helpCenterButtonClicked);
        if (features && features->showIntroductionDialog())
            add("How to use Vezmora Virtual Webcam?", &WindowHeader::helpDialogButtonClicked);
        if (features && features->showTutorialHelpLink())
            add("Vezmora Lite Tutorial", &WindowHeader::tutorialHelpButtonClicked);
        if (offersExtensionInstall())
            add("Install Camera Extension", &WindowHeader::installExtensionButtonClicked);
        runMenu(helpButton, [&menu](QPoint const& origin, int offset) { menu.execWithOrigin(origin, offset); });
    }

    void retranslateUI()
    {
        if (overlayTooltip)
            overlayTooltip->setTooltipMessage(QCoreApplication::translate("VideoOverlay", "Overlay Mode"));
        infoPanelView->retranslateUI();
    }

    void updateTheme()
    {
        // Used for the header's ground and its buttons; theme may be null, hence the default
        // table.
        ColorTable const colors = theme ? theme->header() : ColorTable();
        if (mainMenuButton) {
            // State 1 is the one runMenu() sets while a menu is open. The change is made on a
            // copy, so the help and account buttons keep the theme's own colours for that state.
            ColorTable menuColors = colors;
            menuColors.setStateColors(1, QColor(QStringLiteral("#FFFFFF")));
            mainMenuButton->setBackgroundColors(menuColors);
        }
        if (helpButton)
            helpButton->setBackgroundColors(colors);
        if (accountButton)
            accountButton->setBackgroundColors(colors);
        if (theme)
            focusRing->setColor(theme->accent().normal(0));
        // The Window colour is what gets painted, as the constructor turned on autoFillBackground.
        QPalette palette = header->palette();
        palette.setColor(QPalette::Window, colors.normal(0));
        header->setPalette(palette);
        infoPanelView->updateTheme();
    }

    // Serves two kinds of watched object: the main window, for its resizes, and the header's
    // buttons. It returns true, which keeps the event from the button, only for the keys that
    // activate one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mainWindow) {
            if (event->type() == QEvent::Resize)
                layOut();
            return false;
        }
        auto* const button = qobject_cast<CocoaFlatButton*>(watched);
        if (!button)
            return false;
        switch (event->type()) {
        case QEvent::EnabledChange:
            // Keeps a disabled button out of the Tab order and lets it back in once it is enabled.
            button->setFocusPolicy(button->isEnabled() ? Qt::TabFocus : Qt::NoFocus);
            return false;
        case QEvent::KeyPress: {
            auto* const key = static_cast<QKeyEvent*>(event);
            bool const activates =
                key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
            // Enter on the keypad carries KeypadModifier, so that one is allowed. With another
            // modifier, as in Shift+Space, the key is left to the button.
            if (!activates || key->modifiers() & ~Qt::KeypadModifier)
                return false;
            // Holding the key down runs the handler once; the repeats are still consumed below.
            if (!key->isAutoRepeat() && button->clickHandler())
                button->clickHandler()();
            return true;
        }
        case QEvent::FocusIn:
            // The ring is placed from the button's geometry at this moment; returning false lets
            // the button handle its focus event as well.
            focusRing->follow(button, header);
            return false;
        case QEvent::FocusOut:
            focusRing->follow(nullptr, header);
            return false;
        default:
            return false;
        }
    }

    WindowHeader* header;
    core::facade::Facades* core;
    // Asked for the main menu as the logo is pressed: the application makes the menu on first use.
    ui::Application* const application;
    // Not owned; may be null from the start or become null when the window goes.
    QPointer<QWidget> mainWindow;
    std::shared_ptr<core::feature::IUIFeatureManager const> features;
    // The dark theme in use whatever the window's theme; null without an application.
    std::shared_ptr<ui::common::theme::Theme> theme;
    // Either this or logo is made, never both.
    QPointer<CocoaFlatButton> mainMenuButton;
    QPointer<CocoaSVGView> logo;
    QPointer<CocoaSVGView> productName;
    QPointer<CocoaFlatButton> overlayButton;
    QPointer<CocoaTooltipedView> overlayTooltip;
    QPointer<CocoaFlatButton> helpButton;
    QPointer<CocoaFlatButton> accountButton;
    InfoPanelView* infoPanelView = nullptr;
    // A child of the header, raised over the buttons each time it is shown.
    FocusRing* focusRing = nullptr;
};

// Takes the features from the global feature manager, which must exist by then; the other
// constructor is handed them and accepts null.
WindowHeader::WindowHeader(core::facade::Facades* core, QWidget* mainWindow, ui::Application* application)
    : WindowHeader(core, mainWindow, core::feature::manager()->uiFeatureManager(), application)
{}

WindowHeader::WindowHeader(core::facade::Facades* core, QWidget* mainWindow,
                           std::shared_ptr<core::feature::IUIFeatureManager const> features,
                           ui::Application* application)
    : QWidget(nullptr), d(nullptr)
{
    // Building the Impl changes the header, which can send it events before d is assigned. d
    // therefore starts as null, and the event handlers check it.
    d = new Impl(this, core, mainWindow, std::move(features), application);
}

WindowHeader::~WindowHeader()
{
    delete d;
    d = nullptr;
}

QSize WindowHeader::minimumSizeHint() const
{
    using namespace ui::common::types;
    // A width of -1 leaves the width open; only the row's height is asked for.
    return QSize(-1, 40_dpy);
}

QSize WindowHeader::sizeHint() const
{
    return minimumSizeHint();
}

InfoPanelView* WindowHeader::getInfoPanelView() const
{
    return d->infoPanelView;
}

void WindowHeader::showHelpMenu()
{
    d->showHelpMenu();
}

void WindowHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A layout may resize the header without the window changing size, which the filter on the
    // window would not notice.
    if (d)
        d->layOut();
}

void WindowHeader::changeEvent(QEvent* event)
{
    // Null until the constructor has made the Impl.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

// Shared by the buttons, the logo and the product name, so that they are rasterised alike, at a
// scale of 2 in both directions.
ui::common::SVGRasterOptions headerButtonSVGRasterOptions()
{
    ui::common::SVGRasterOptions options;
    options.scaleX = 2.0;
    options.scaleY = 2.0;
    return options;
}

} // namespace ui::main

#include "moc_window_header.cpp"
