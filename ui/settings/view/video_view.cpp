/*
 * Builds the video settings page, a long column of resolution switches, frame rate, size warnings,
 * preview rendering and movie playback options. Controls write to the settings when clicked or
 * activated, and for many of them a change signal from the settings updates the control in turn.
 * The three link buttons rely on this: they change only the settings, and each resolution row then
 * updates its own switch. Construction order matters, since the layout needs the warning boxes to
 * exist, and the renderer list gets its entries and selection only when the texts are set.
 */
#include "ui/settings/view/video_view.h"

#include "core/facade/settings.h"
#include "libcore/settings/types/source_type.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/tab_bar/tab_bar_header.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMap>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace ui::settings::view {

namespace {

using core::video::resolution::Type;
using SourceKind = core::video::source::info::Type;

// The output frame rates offered, as the list shows them; the settings take exactly these.
constexpr std::array<std::pair<char const*, int>, 7> kVideoPageRates{
    {{" 5", 5}, {"10", 10}, {"15", 15}, {"20", 20}, {"25", 25}, {"30", 30}, {"60", 60}}};

// The kinds of source that get a size warning box of their own, in the order shown.
constexpr std::array<SourceKind, 13> kVideoPageWarningKinds{
    SourceKind::Camera,      SourceKind::Image,      SourceKind::Movie,       SourceKind::FullScreen,
    SourceKind::Screen,      SourceKind::CustomArea, SourceKind::CursorArea,  SourceKind::Application,
    SourceKind::IpCamera,    SourceKind::Youtube,    SourceKind::PocketStage, SourceKind::NDI,
    SourceKind::Presentation};

// A kind of source as the menus name it; empty for a kind the menus do not offer.
QString videoPageKindText(SourceKind kind)
{
    // The translation contexts differ from case to case because each text is looked up under the
    // context given with it; changing a context without its translation entry would show the
    // English source text.
    switch (kind) {
    case SourceKind::Camera:
        return QCoreApplication::translate("PresetsTab", "Webcam");
    case SourceKind::Image:
        return QCoreApplication::translate("Mix", "Image");
    case SourceKind::Movie:
        return QCoreApplication::translate("Mix", "Movie");
    case SourceKind::FullScreen:
        return QCoreApplication::translate("SourceMenu", "Fullscreen");
    case SourceKind::Screen:
        return QCoreApplication::translate("SettingsDialog", "Desktop");
    case SourceKind::CustomArea:
        return QCoreApplication::translate("SourceMenu", "Custom area");
    case SourceKind::CursorArea:
        return QCoreApplication::translate("SourceMenu", "Area under cursor");
    case SourceKind::Application:
        return QCoreApplication::translate("SourceMenu", "App Window");
    case SourceKind::Game:
        return QCoreApplication::translate("SourceMenu", "Game");
    case SourceKind::IpCamera:
        return QCoreApplication::translate("SourceMenu", "IP Camera");
    case SourceKind::Youtube:
        return QCoreApplication::translate("YoutubeDialog", "YouTube Video");
    case SourceKind::PocketStage:
        return QCoreApplication::translate("SourceMenu", "Mobile Device");
    case SourceKind::WebSource:
        return QCoreApplication::translate("WebSourceDialog", "Web");
    case SourceKind::RtmpSource:
        return QCoreApplication::translate("WebSourceDialog", "RTMP Server");
    case SourceKind::NDI:
        return QCoreApplication::translate("SourceMenu", "NDI");
    case SourceKind::Presentation:
        return QCoreApplication::translate("SourceMenu", "PowerPoint");
    default:
        // The empty text also covers kinds added to the enum later, so a new kind needs a case
        // here before its box gets a label.
        return {};
    }
}

QString rendererModeText(core::video::LiveRendererMode mode)
{
    // Without a default case, compilers that check switches over enums can point out a mode that
    // has no text. A value outside the three falls through to the empty string below.
    switch (mode) {
    case core::video::LiveRendererMode::Automatic:
        return QCoreApplication::translate("SettingsDialog", "Auto");
    case core::video::LiveRendererMode::Software:
        return QCoreApplication::translate("SettingsDialog", "Software");
    case core::video::LiveRendererMode::OpenGL:
        return QCoreApplication::translate("SettingsDialog", "OpenGL");
    }
    return {};
}

// Joins width and height with a plain "x" and no spaces: a size of 1280 by 720 becomes "1280x720".
// The text holds digits only, so it needs no translation and is set just once per row.
QString sizeText(Type type)
{
    QSize const size = core::video::resolution::size(type);
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}

} // namespace

// --- one size

class Video::Resolution::Impl : public QObject
{
public:
    // One switch for one resolution. Settings may be null here: the switch then starts unticked,
    // unless its type is always enabled, and clicks are not stored.
    Impl(Resolution* owner, Type type, core::facade::Settings* settings)
        : type(type), settings(settings),
          box(new ui::controls::CheckBox(owner, false, ui::controls::CheckBox::SwitcherStyle))
    {
        box->setObjectName(QStringLiteral("resolution_%1").arg(core::video::resolution::typeToInt(type)));
        box->setWordWrap(false);
        box->setText(sizeText(type));
        // An always enabled type ignores the settings altogether: it is shown ticked and greyed
        // out, and the click and change handlers below leave it alone too.
        if (core::video::resolution::isAlwaysEnabled(type)) {
            box->setChecked(true);
            box->setEnabled(false);
        } else {
            box->setChecked(settings && settings->isResolutionEnabled(type));
        }
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(box);
        // Inside the lambda, this->type and this->settings name the members, because the
        // constructor's parameters of the same names hide them and are not captured.
        connect(box, &ui::controls::CheckBox::clicked, this, [this] {
            if (!core::video::resolution::isAlwaysEnabled(this->type) && this->settings)
                this->settings->setResolutionEnabled(this->type, box->isChecked());
        });
        // This is how a row follows changes made elsewhere, including those from the page's link
        // buttons.
        if (settings)
            connect(settings, &core::facade::Settings::resolutionEnabledChanged, this, [this](Type changed, bool on) {
                // The signal is shared by all resolutions, so every row receives every change and
                // picks out its own type.
                if (changed == this->type && !core::video::resolution::isAlwaysEnabled(changed))
                    box->setChecked(on);
            });
    }

    Type const type;
    core::facade::Settings* const settings;
    ui::controls::CheckBox* const box;
};

Video::Resolution::Resolution(Type type, core::facade::Settings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, type, settings))
{}

Video::Resolution::~Resolution() = default;

Type Video::Resolution::type() const
{
    // The page's link buttons use this to know which resolution a row stands for.
    return d->type;
}

// --- the page

class Video::Impl : public WidgetImplBase
{
public:
    // Unlike a single row, the page needs real settings and a real header, as both are used
    // unchecked. The order of the steps below counts: separators and warning boxes are made before
    // buildLayout() places them, and retranslateUI() fills the renderer list.
    Impl(Video* owner, ui::settings::tab_bar::Header* header, core::facade::Settings* settings)
        : owner(owner), settings(settings), header(header),
          selectAll(ui::controls::createLinkButton(QStringLiteral("common_check_accent"), 8_dpx, QString())),
          clearAll(ui::controls::createLinkButton(QStringLiteral("common_close_accent"), 8_dpx, QString())),
          resetToDefault(ui::controls::createLinkButton(QStringLiteral("common_reset_accent"), 8_dpx, QString())),
          fps(new ui::controls::ComboBox(false, owner)), description(new ui::controls::PlainText(owner)),
          fpsLabel(new ui::controls::PlainText(owner)), sizeWarning(new ui::controls::CheckBox(owner, true)),
          antialiasing(new ui::controls::CheckBox(owner, true)), autoPlay(new ui::controls::CheckBox(owner, true)),
          fromStart(new ui::controls::CheckBox(owner, true)), autoPause(new ui::controls::CheckBox(owner, true)),
          rendererLabel(new ui::controls::PlainText(owner)), renderer(new ui::controls::ComboBox(false, owner)),
          titles(new ui::controls::CheckBox(owner, true)), rotation(new ui::controls::CheckBox(owner, true))
    {
        // The array starts out as null pointers, and buildLayout() and updateTheme() use its
        // elements unchecked, so all of them are created first.
        for (auto& separator : separators)
            separator = new ui::controls::Separator(owner);
        selectAll->setObjectName(QStringLiteral("selectAll"));
        clearAll->setObjectName(QStringLiteral("clearAll"));
        resetToDefault->setObjectName(QStringLiteral("resetToDefault"));
        fps->setObjectName(QStringLiteral("fps"));
        sizeWarning->setObjectName(QStringLiteral("sizeWarning"));
        antialiasing->setObjectName(QStringLiteral("antialiasing"));
        autoPlay->setObjectName(QStringLiteral("autoPlay"));
        fromStart->setObjectName(QStringLiteral("fromStart"));
        autoPause->setObjectName(QStringLiteral("autoPause"));
        renderer->setObjectName(QStringLiteral("renderer"));
        titles->setObjectName(QStringLiteral("titles"));
        rotation->setObjectName(QStringLiteral("rotation"));

        description->setWordWrap(true);
        for (ui::controls::FlatButton* const button : {selectAll, clearAll, resetToDefault}) {
            // The link buttons are created without a parent being passed, so they are given the
            // page here, which then owns them.
            button->setParent(owner);
            button->setCursor(Qt::PointingHandCursor);
        }
        // The handler walks rows when the button is clicked, so it does not matter that rows is
        // still empty at this point and is filled later by buildLayout().
        connect(selectAll, &ui::controls::FlatButton::clicked, this, [this] {
            for (Resolution* const row : rows)
                this->settings->setResolutionEnabled(row->type(), true);
        });
        connect(clearAll, &ui::controls::FlatButton::clicked, this, [this] {
            for (Resolution* const row : rows)
                if (!core::video::resolution::isAlwaysEnabled(row->type()))
                    this->settings->setResolutionEnabled(row->type(), false);
        });
        connect(resetToDefault, &ui::controls::FlatButton::clicked, this, [this] {
            // Sets both ways: a default resolution is switched on and any other off, whatever was
            // chosen before.
            for (Resolution* const row : rows)
                this->settings->setResolutionEnabled(row->type(), core::video::resolution::isDefault(row->type()));
        });

        fps->setFixedHeight(30_dpy);
        for (auto const& [text, rate] : kVideoPageRates)
            fps->addItem(QString::fromLatin1(text), rate);
        // Looks the stored rate up by item data, not by text: 25 is found at index 4, as the list
        // starts at 0 with 5. A rate that is not in the list gives -1.
        fps->setCurrentIndex(fps->findData(settings->frameRate()));
        connect(fps, &ui::controls::ComboBox::activated, this,
                [this](int index) { this->settings->setFrameRate(fps->itemData(index).toInt()); });

        for (ui::controls::CheckBox* const box :
             {sizeWarning, antialiasing, autoPlay, fromStart, autoPause, titles, rotation})
            box->setWordWrap(true);
        sizeWarning->setChecked(settings->isNativeSizeWarningEnabled());
        connect(sizeWarning, &ui::controls::CheckBox::clicked, this, [this] {
            // The setting must be written before enableKindBoxes() is called, because that method
            // reads it back from the settings and not from the box.
            this->settings->setNativeSizeWarningEnabled(sizeWarning->isChecked());
            enableKindBoxes();
        });
        for (SourceKind const kind : kVideoPageWarningKinds) {
            auto* const box = new ui::controls::CheckBox(owner, false, ui::controls::CheckBox::CheckMarkStyle);
            box->setObjectName(QStringLiteral("sizeWarning_%1").arg(int(kind)));
            box->setWordWrap(false);
            box->setChecked(settings->isNativeSizeWarningEnabledForKind(kind));
            // Kind and box are captured by value, since both are loop variables that are gone by
            // the time the box is clicked.
            connect(box, &ui::controls::CheckBox::clicked, this,
                    [this, kind, box] { this->settings->setNativeSizeWarningEnabledForKind(kind, box->isChecked()); });
            kindBoxes.insert(kind, box);
        }
        // Applies the stored main switch once at the start; later calls come from clicks on it.
        enableKindBoxes();

        antialiasing->setChecked(settings->isLivePreviewAntialiasingEnabled());
        // The checkbox itself is the receiver, so this connection ends with the box. The click
        // handler below is the opposite direction, from the box to the settings.
        connect(settings, &core::facade::Settings::livePreviewAntialiasingChanged, antialiasing,
                &ui::controls::CheckBox::setChecked);
        connect(antialiasing, &ui::controls::CheckBox::clicked, this,
                [this] { this->settings->setLivePreviewAntialiasingEnabled(antialiasing->isChecked()); });
        rendererLabel->setWordWrap(true);
        renderer->setFixedHeight(30_dpy);
        connect(renderer, &ui::controls::ComboBox::activated, this, [this](int index) {
            // The item data holds the mode as an int, put there by fillRenderer(), and is cast
            // back here.
            this->settings->setLiveRendererMode(core::video::LiveRendererMode(renderer->itemData(index).toInt()));
        });
        // Looks the mode up in the settings again instead of using the signal's argument, so the
        // first fill and later changes share one way of selecting.
        connect(settings, &core::facade::Settings::liveRendererModeChanged, this, [this] { selectRenderer(); });

        titles->setChecked(settings->isAutoTurnOnTitlesEnabled());
        connect(settings, &core::facade::Settings::autoTurnOnTitlesChanged, titles,
                &ui::controls::CheckBox::setChecked);
        connect(titles, &ui::controls::CheckBox::clicked, this,
                [this] { this->settings->setAutoTurnOnTitlesEnabled(titles->isChecked()); });
        rotation->setChecked(settings->isRotateVerticalVideoEnabled());
        connect(settings, &core::facade::Settings::rotateVerticalVideoChanged, rotation,
                &ui::controls::CheckBox::setChecked);
        connect(rotation, &ui::controls::CheckBox::clicked, this,
                [this] { this->settings->setRotateVerticalVideoEnabled(rotation->isChecked()); });

        // Runs after the warning boxes are made, because it places whatever kindBoxes holds at
        // that moment. It must run only once: it sets the page's layout, creates the rows and,
        // through movieOptionsLayout(), makes connections that a second call would double.
        buildLayout();
        // Called directly so that the page has its texts from the start; within a constructor the
        // call reaches this class's own version.
        retranslateUI();
        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Video::backRequested);
        updateTheme();
    }

    // Greys the boxes out or brings them back without touching their ticks, so the choice for each
    // kind is still there when the main warning is switched on again.
    void enableKindBoxes()
    {
        bool const on = settings->isNativeSizeWarningEnabled();
        for (ui::controls::CheckBox* const box : kindBoxes)
            box->setEnabled(on);
    }

    // The mode names are translated, so a language change means filling the list again. Clearing
    // loses the selection, which is why selectRenderer() has to follow.
    void fillRenderer()
    {
        renderer->clear();
        for (core::video::LiveRendererMode const mode : core::video::enumLiveRendererModes())
            renderer->addItem(rendererModeText(mode), int(mode));
        selectRenderer();
    }

    // Searches for the mode as an int, the same form in which fillRenderer() stores it; the two
    // casts have to stay alike for the lookup to match.
    void selectRenderer() { renderer->setCurrentIndex(renderer->findData(int(settings->liveRendererMode()))); }

    // "From the beginning" belongs to auto-play: off while auto-play is off, and then shown unticked whatever it
    // stores; ticking auto-play again leaves it unticked until it is clicked or its value changes.
    void showAutoPlay(bool on)
    {
        autoPlay->setChecked(on);
        fromStart->setEnabled(on);
        // Only the box is unticked and nothing is written here, so the stored choice is kept.
        if (!on)
            fromStart->setChecked(false);
    }

    // Despite its return value, this does more than lay out: it also loads the three movie options
    // and connects them. The caller has to add the returned layout to another one, which then
    // takes it over.
    QVBoxLayout* movieOptionsLayout()
    {
        autoPlay->setChecked(settings->isAutoPlayMovieOnSwitchEnabled());
        fromStart->setChecked(settings->isAutoPlayMovieFromStartEnabled());
        autoPause->setChecked(settings->isAutoPauseMovieOnSwitchOffEnabled());
        // Must follow the line that ticks fromStart. With auto-play off and a stored "from the
        // beginning", the box is first ticked and then unticked and disabled here; the other way
        // round it would show a tick while disabled.
        showAutoPlay(settings->isAutoPlayMovieOnSwitchEnabled());
        // Goes through showAutoPlay() and not straight to the box, so that the dependent box is
        // updated along with it.
        connect(settings, &core::facade::Settings::autoPlayMovieOnSwitchChanged, this, &Impl::showAutoPlay);
        connect(settings, &core::facade::Settings::autoPlayMovieFromStartChanged, fromStart,
                &ui::controls::CheckBox::setChecked);
        connect(settings, &core::facade::Settings::autoPauseMovieOnSwitchOffChanged, autoPause,
                &ui::controls::CheckBox::setChecked);
        connect(autoPlay, &ui::controls::CheckBox::clicked, this,
                [this] { settings->setAutoPlayMovieOnSwitchEnabled(autoPlay->isChecked()); });
        connect(fromStart, &ui::controls::CheckBox::clicked, this,
                [this] { settings->setAutoPlayMovieFromStartEnabled(fromStart->isChecked()); });
        connect(autoPause, &ui::controls::CheckBox::clicked, this,
                [this] { settings->setAutoPauseMovieOnSwitchOffEnabled(autoPause->isChecked()); });

        auto* const layout = new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(autoPlay, 0, Qt::AlignLeft);
        layout->addSpacing(16_dpy);
        // A layout of its own gives the dependent option a left margin, which sets it under
        // auto-play without moving the other boxes.
        auto* const indented = new QVBoxLayout;
        indented->setContentsMargins(37_dpy, 0, 0, 0);
        indented->setSpacing(0);
        indented->addWidget(fromStart, 0, Qt::AlignLeft);
        layout->addLayout(indented);
        layout->addSpacing(12_dpy);
        layout->addWidget(autoPause, 0, Qt::AlignLeft);
        return layout;
    }

    // Creates a row, places it with a gap below and records it. The page is its parent and owns
    // it; rows only keeps the pointer for the link buttons and resolutions(), so a row added
    // without this method would be missed by both.
    void addRow(QVBoxLayout* column, Type type)
    {
        auto* const row = new Resolution(type, settings, owner);
        column->addWidget(row, 0, Qt::AlignLeft | Qt::AlignTop);
        column->addSpacing(16_dpy);
        rows.append(row);
    }

    // Stacks three blocks: the sizes in two columns, the link buttons, and the options divided by
    // separators. The blocks have their own side margins, so the page's layout has none.
    void buildLayout()
    {
        auto* const page = new QVBoxLayout(owner);
        page->setContentsMargins(0, 12_dpy, 0, 40_dpy);
        page->setSpacing(0);
        page->setAlignment(Qt::AlignTop);

        auto* const sizes = new QVBoxLayout;
        sizes->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        sizes->setSpacing(0);
        sizes->setAlignment(Qt::AlignTop);
        sizes->addWidget(description, 0, Qt::AlignLeft);
        sizes->addSpacing(16_dpy);
        auto* const columns = new QHBoxLayout;
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(0);
        auto* const left = new QVBoxLayout;
        auto* const right = new QVBoxLayout;
        for (QVBoxLayout* const column : {left, right}) {
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
        }
        // Rows are made left column first, so the list walks 1 to 9, then the right column, then the vertical ones.
        for (int type = 1; type <= 9; ++type)
            addRow(left, Type(type));
        for (int type = 10; type <= 15; ++type)
            addRow(right, Type(type));
        addRow(right, Type::P1440_2K);
        addRow(right, Type::P2160_4K);
        // Together with the 16 that addRow() leaves after the last row, this makes a gap of 72
        // units before the stretch.
        right->addSpacing(32_dpy);
        right->addSpacing(24_dpy);
        right->addStretch(1);
        // Adds to the 16 below the ninth row, so the vertical sizes start 40 units lower and read
        // as a group of their own.
        left->addSpacing(24_dpy);
        for (Type const type : {Type::P480Vertical, Type::P720Vertical, Type::P1350Vertical, Type::P1080Vertical})
            addRow(left, type);
        // The left column has 13 rows and the right one 8; a stretch at the end of each takes up
        // the spare height, so the rows stay together at the top.
        left->addStretch(1);
        // Equal stretch factors share the width evenly between the columns, whatever the length of
        // their texts.
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        sizes->addLayout(columns);
        sizes->addSpacing(16_dpy);
        page->addLayout(sizes);

        auto* const buttons = new QVBoxLayout;
        buttons->setContentsMargins(8_dpx, 0, 8_dpx, 0);
        buttons->setSpacing(0);
        auto* const pair = new QHBoxLayout;
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(8_dpx);
        pair->addWidget(selectAll);
        pair->addWidget(clearAll);
        // Takes the remaining width, which keeps the two buttons side by side at the left.
        pair->addStretch(1);
        buttons->addLayout(pair);
        buttons->addSpacing(4_dpy);
        buttons->addWidget(resetToDefault, 0, Qt::AlignLeft);
        page->addLayout(buttons);
        page->addSpacing(16_dpy);

        auto* const options = new QVBoxLayout;
        options->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        options->setSpacing(0);
        options->setAlignment(Qt::AlignTop);
        // Places one of the ready-made separators with a gap below it. The index has to be from 0
        // to 5 and used once, as adding the same widget again would move it instead of showing a
        // second line.
        auto separator = [&](int index) {
            separators[index]->setFixedHeight(1_dpy);
            options->addWidget(separators[index]);
            options->addSpacing(16_dpy);
        };
        separator(0);
        options->addWidget(fpsLabel, 0, Qt::AlignLeft);
        options->addSpacing(4_dpy);
        options->addWidget(fps);
        options->addSpacing(16_dpy);
        separator(1);
        options->addWidget(sizeWarning, 0, Qt::AlignLeft);
        options->addSpacing(16_dpy);
        auto* const kinds = new QVBoxLayout;
        kinds->setContentsMargins(0, 0, 0, 0);
        kinds->setSpacing(0);
        // Takes the boxes from the map, so they come in ascending order of their keys, the numeric
        // values of the kinds.
        for (ui::controls::CheckBox* const box : kindBoxes) {
            kinds->addWidget(box, 0, Qt::AlignLeft);
            kinds->addSpacing(8_dpy);
        }
        options->addLayout(kinds);
        options->addSpacing(21_dpy);
        separator(2);
        options->addWidget(antialiasing, 0, Qt::AlignLeft);
        options->addSpacing(16_dpy);
        options->addWidget(rendererLabel, 0, Qt::AlignLeft);
        options->addSpacing(4_dpy);
        options->addWidget(renderer);
        options->addSpacing(16_dpy);
        separator(3);
        // Here the movie options are also loaded and connected, not just placed.
        options->addLayout(movieOptionsLayout());
        options->addSpacing(16_dpy);
        separator(4);
        options->addWidget(titles, 0, Qt::AlignLeft);
        options->addSpacing(16_dpy);
        separator(5);
        options->addWidget(rotation, 0, Qt::AlignLeft);
        options->addSpacing(16_dpy);
        page->addLayout(options);
        page->addStretch(0);
    }

    // Sets every translated text on the page and can be run again at any time. The resolution rows
    // are not touched, as their labels are plain numbers.
    void retranslateUI() override
    {
        header->setText(QCoreApplication::translate("SettingsDialog", "Video Settings"));
        selectAll->setText(QCoreApplication::translate("SettingsDialog", "Select All"));
        clearAll->setText(QCoreApplication::translate("DrawTab", "Clear All"));
        resetToDefault->setText(QCoreApplication::translate("SettingsDialog", "Reset to default"));
        description->setText(QCoreApplication::translate(
            "SettingsDialog", "Select the resolution you want to appear on the Main Window - Video Tab"));
        fpsLabel->setText(QCoreApplication::translate("SettingsDialog", "Frames per second (FPS)"));
        sizeWarning->setText(
            QCoreApplication::translate("SettingsDialog", "Warn me when layer and source don't match in size"));
        // Uses iterators because the key is needed as well: the kind decides the text, the value
        // is the box that gets it.
        for (auto it = kindBoxes.cbegin(); it != kindBoxes.cend(); ++it)
            it.value()->setText(videoPageKindText(it.key()));
        antialiasing->setText(
            QCoreApplication::translate("SettingsDialog", "Enable antialiasing for live preview rendering"));
        // The renderer names live inside the list items, so the whole list is rebuilt here; during
        // construction this call is also what first fills it.
        fillRenderer();
        rendererLabel->setText(QCoreApplication::translate("SettingsDialog", "Live preview rendering mode"));
        autoPlay->setText(
            QCoreApplication::translate("SettingsDialog", "Auto-play video file when switching to its preset"));
        fromStart->setText(QCoreApplication::translate("SettingsDialog", "Start playback from the beginning"));
        autoPause->setText(
            QCoreApplication::translate("SettingsDialog", "Pause video file when switching to another preset"));
        titles->setText(QCoreApplication::translate(
            "SettingsDialog", "Turn on Titles automatically when switching to a preset that contains them"));
        rotation->setText(QCoreApplication::translate(
            "SettingsDialog", "Auto-rotate video when horizontal orientation is requested by the receiving app"));
    }

    // Sets fonts and colours from the current theme. It needs the separators to exist already, so
    // the constructor calls it last.
    void updateTheme() override
    {
        auto const theme = currentTheme();
        // Without a theme the controls keep the look they have.
        if (!theme)
            return;
        // Both fonts are copies, so the size and weight set here do not change the theme itself.
        // They are then shared by the labels below.
        QFont titleFont = theme->titleFont();
        titleFont.setPixelSize(12_dpy);
        titleFont.setWeight(57);
        QFont textFont = theme->textFont();
        textFont.setPixelSize(12_dpy);
        description->setFont(textFont);
        description->setTextColor(theme->text().normal(0));
        fpsLabel->setFont(titleFont);
        fpsLabel->setTextColor(theme->text().pressed(0));
        rendererLabel->setFont(titleFont);
        rendererLabel->setTextColor(theme->text().normal(0));
        // Only the colour is set here; the height of a separator comes from buildLayout().
        for (ui::controls::Separator* const separator : separators)
            separator->setFillColor(theme->backgroundDark());
    }

    Video* const owner;
    core::facade::Settings* const settings;
    ui::settings::tab_bar::Header* const header;
    ui::controls::FlatButton* const selectAll;
    ui::controls::FlatButton* const clearAll;
    ui::controls::FlatButton* const resetToDefault;
    ui::controls::ComboBox* const fps;
    ui::controls::PlainText* const description;
    ui::controls::PlainText* const fpsLabel;
    // Its size has to match the separators buildLayout() asks for, at present indexes 0 to 5.
    std::array<ui::controls::Separator*, 6> separators{};
    ui::controls::CheckBox* const sizeWarning;
    // Keyed by kind so that retranslateUI() can find the text for each box. A QMap is sorted by
    // key, so the order of insertion is not kept.
    QMap<SourceKind, ui::controls::CheckBox*> kindBoxes;
    ui::controls::CheckBox* const antialiasing;
    ui::controls::CheckBox* const autoPlay;
    ui::controls::CheckBox* const fromStart;
    ui::controls::CheckBox* const autoPause;
    // In the order of creation: indexes 0 to 8 are types 1 to 9, 9 to 14 are types 10 to 15, then
    // the 2K and 4K sizes at 15 and 16, and the four vertical ones at 17 to 20.
    QList<Resolution*> rows;
    ui::controls::PlainText* const rendererLabel;
    ui::controls::ComboBox* const renderer;
    ui::controls::CheckBox* const titles;
    ui::controls::CheckBox* const rotation;
};

Video::Video(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, settings))
{}

Video::~Video() = default;

// Returns a copy of the list, but the pointers in it are the page's own rows: they stay valid only
// as long as the page does and must not be deleted by the caller.
QList<Video::Resolution*> Video::resolutions() const
{
    return d->rows;
}

} // namespace ui::settings::view

#include "moc_video_view.cpp"
