/*
 * Draws the source row and turns a left click into a list of replacement sources. setSourceInfo()
 * stores the source and fills the labels; a click then branches on the stored kind, runs a menu or
 * a dialog, and builds SourceChoice values from the result. The choosers all end in emitChoices(),
 * the one place that emits sourceChanged(). The row does not adopt a choice itself: its labels and
 * stored kind stay until setSourceInfo() is called again.
 */
#include "ui/tools/layer_settings/source_widget.h"

#include "core/facade/facades.h"
#include "core/facade/sources.h"
#include "libcore/misc/colors.h"
#include "libcore/misc/file_kinds.h"
#include "ui/common/color_table.h"
#include "ui/common/registered_sign.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/youtube/dialog.h"
#include "ui/dialogs/youtube/info.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/main/main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <map>

namespace ui::tools::layer_settings {

namespace {

using core::facade::SourceChoice;
using ui::common::types::DPIX;
using ui::common::types::DPIY;
using Type = core::video::source::info::Type;

// The title is stored untranslated together with its context. The context must equal the one given
// to QT_TRANSLATE_NOOP, or the lookup in titleOf() finds no translation.
struct KindRow
{
    char const* context;
    char const* title;
    char const* icon;
};

// The title and the theme icon of each kind the row can name; translated where they are shown, so that a language
// chosen later reaches them too.
std::map<Type, KindRow> const& kindRows()
{
    // Built once, on the first call. Several kinds share a title and icon on purpose of display
    // only; the key still tells them apart.
    static std::map<Type, KindRow> const rows{
        {Type::Image, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Images & Videos"), "source_menu/picture"}},
        {Type::Movie, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Images & Videos"), "source_menu/picture"}},
        {Type::Camera, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Cameras"), "source_menu/webcam"}},
        {Type::Presentation, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "PowerPoint"), "source_menu/presentation"}},
        {Type::Pdf, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "PDF"), "source_menu/pdf"}},
        {Type::NDI, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "NDI%1 Input"), "source_menu/ndi"}},
        {Type::PocketStage,
         {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Mobile Device"), "source_menu/pocket_stage"}},
        {Type::IpCamera, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "IP Cameras"), "source_menu/ipcam"}},
        {Type::FullScreen, {"SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Desktop"), "source_menu/desktop"}},
        {Type::Application, {"SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Desktop"), "source_menu/desktop"}},
        {Type::CustomArea, {"SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Desktop"), "source_menu/desktop"}},
        {Type::CursorArea, {"SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Desktop"), "source_menu/desktop"}},
        {Type::Screen, {"SettingsDialog", QT_TRANSLATE_NOOP("SettingsDialog", "Desktop"), "source_menu/desktop"}},
        {Type::Youtube, {"YoutubeDialog", QT_TRANSLATE_NOOP("YoutubeDialog", "YouTube URL"), "source_menu/youtube"}},
        {Type::Blank, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Color Source"), "source_menu/blank"}},
        {Type::WebSource,
         {"WebSourceDialog", QT_TRANSLATE_NOOP("WebSourceDialog", "Web source URL"), "source_menu/websource"}},
        {Type::RtmpSource,
         {"WebSourceDialog", QT_TRANSLATE_NOOP("WebSourceDialog", "RTMP servers"), "source_menu/rtmp"}},
        {Type::Game, {"SourceMenu", QT_TRANSLATE_NOOP("SourceMenu", "Game"), "source_menu/game"}},
    };
    return rows;
}

QString titleOf(KindRow const& row)
{
    QString title = QCoreApplication::translate(row.context, row.title);
    // Only a title with a marker, such as "NDI%1 Input", gets the sign; QString::arg() on a text
    // without one would log a warning. The test runs on the translated text, so a translation must
    // keep the marker.
    if (title.contains(QLatin1String("%1")))
        title = title.arg(ui::common::registeredSign());
    return title;
}

QString const colourStrip = QStringLiteral(":images/common/source_menu/blank_colors");

// Rejects folders, missing files and files the user may not read, so that they never become a
// choice.
bool readableFile(QString const& path)
{
    QFileInfo const file(path);
    return file.isFile() && file.isReadable();
}

// Fills only the kind and the ID. The ID is a device ID for cameras, a path for files and the URL
// for web videos; colours leave it empty and set the color field.
SourceChoice sourceChoiceOf(Type kind, QString const& id = QString())
{
    SourceChoice choice;
    choice.kind = kind;
    choice.id = id;
    return choice;
}

} // namespace

class SourceWidget::Impl : public WidgetImplBase
{
public:
    Impl(SourceWidget* owner, core::facade::Facades* core) : owner(owner), core(core)
    {
        owner->setFixedSize(helpers::considerDpi(QSize(268, 39)));
        theme = currentTheme();
        kindIcon = new controls::SvgIconWidget(QString(), theme, owner);
        kindIcon->setFixedSize(helpers::considerDpi(QSize(20, 20)));
        // Stays until a kind found in kindRows() replaces it.
        kindLabel = new controls::PlainText(QStringLiteral("Image & Video"), owner);
        nameLabel = new controls::PlainText(owner);
        nameLabel->setElidedText(true);
        arrow = new controls::SvgIconWidget(QStringLiteral("source_change_arrow"), theme, owner);
        arrow->setFixedSize(helpers::considerDpi(QSize(16, 16)));

        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(DPIX(12), 0, DPIX(8), 0);
        row->setSpacing(DPIX(12));
        row->addWidget(kindIcon);
        auto* const texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        // Equal stretches above and below keep the two lines together in the middle of the row.
        texts->addStretch();
        texts->addWidget(kindLabel);
        texts->addWidget(nameLabel);
        texts->addStretch();
        // The stretch factor gives the texts the width left by the two fixed-size icons; a longer
        // name is elided.
        row->addLayout(texts, 1);
        row->addWidget(arrow);
        updateTheme();
    }

    void retranslateUI() override
    {
        // Only the title depends on the language; the name is the source's own text. An unlisted
        // kind keeps its present title.
        auto const found = kindRows().find(source.type);
        if (found != kindRows().end())
            kindLabel->setText(titleOf(found->second));
    }

    void updateTheme() override
    {
        theme = currentTheme();
        // A null theme leaves fonts and colours alone, and paintEvent() then draws no box.
        if (!theme)
            return;
        QFont kindFont = theme->textFont();
        kindFont.setPixelSize(DPIY(12));
        kindLabel->setFont(kindFont);
        kindLabel->setTextColor(theme->text().pressed(0));
        QFont nameFont = theme->titleFont();
        nameFont.setPixelSize(DPIY(12));
        nameFont.setWeight(57);
        nameLabel->setFont(nameFont);
        nameLabel->setTextColor(theme->text().normal(0));
        owner->update();
    }

    // Where the menus open: the arrow's right end, at its middle.
    QPoint anchor() const
    {
        // The arrow's position is relative to the owner, which maps it to the screen. With a 16x16
        // arrow at (244, 11) the point is (260, 19) in the row.
        return owner->mapToGlobal(QPoint(arrow->x() + arrow->width(), arrow->y() + arrow->height() / 2));
    }

    // The kinds handled here must match isTypeSupported(); for others a click does nothing. Images
    // and movies share one chooser, so a picture can be swapped for a movie.
    void choose()
    {
        switch (source.type) {
        case Type::Blank:
            chooseColour();
            break;
        case Type::Camera:
            chooseCamera();
            break;
        case Type::Image:
        case Type::Movie:
            chooseMedia();
            break;
        case Type::Youtube:
            chooseWebVideo();
            break;
        case Type::Presentation:
            chooseFiles(helpers::FileKind::Presentations, helpers::openPresentationFilter(), Type::Presentation);
            break;
        case Type::Pdf:
            chooseFiles(helpers::FileKind::Pdf, helpers::openPdfFilter(), Type::Pdf);
            break;
        default:
            break;
        }
    }

    void chooseCamera()
    {
        // Null facades and an empty camera list end the same way: no menu opens.
        QList<core::facade::CameraSource> const cameras =
            core ? core->sources().cameras() : QList<core::facade::CameraSource>();
        if (cameras.isEmpty())
            return;
        controls::menu::Menu menu;
        for (core::facade::CameraSource const& camera : cameras) {
            QAction* const entry = menu.addAction(camera.name);
            // The name is only shown; the device ID kept in the entry is what identifies the
            // chosen camera.
            entry->setData(camera.deviceId);
            connect(entry, &QAction::triggered, this, [this, entry] { onCameraMenuTriggered(entry); });
        }
        // The menu is local to this function, so a choice has to be handled while exec() runs.
        menu.exec(anchor());
    }

    void onCameraMenuTriggered(QAction* entry)
    {
        emitChoices({sourceChoiceOf(Type::Camera, entry->data().toString())});
    }

    void chooseColour()
    {
        controls::menu::Menu menu;
        auto const& colours = core::misc::embedColors();
        for (int i = 0; i < colours.size(); ++i) {
            // Icons in the strip are numbered from 1, so the colour at index 0 uses icon 1.
            auto* const entry = menu.addAction(colourStrip, i + 1, colours[i].second);
            entry->setIconPath(colourStrip, i + 1);
            entry->setData(colours[i].first);
        }
        connect(&menu, &controls::menu::Menu::triggered, this, &Impl::onBlankMenuTriggered);
        menu.exec(anchor());
    }

    void onBlankMenuTriggered(QAction* entry)
    {
        if (!entry)
            return;
        QColor const colour = entry->data().value<QColor>();
        // Entry data that holds no colour converts to an invalid QColor, which is dropped here.
        if (!colour.isValid())
            return;
        SourceChoice choice = sourceChoiceOf(Type::Blank);
        choice.color = colour;
        emitChoices({choice});
    }

    void chooseMedia()
    {
        QStringList const paths =
            helpers::openFilesDialog(helpers::FileKind::Media, helpers::openMediaFilesFilter(), owner);
        QList<SourceChoice> choices;
        for (QString const& path : paths) {
            // Unusable files are skipped one by one and the rest keep their order: a picture, an
            // unreadable file and a movie give two choices, Image then Movie.
            if (!readableFile(path))
                continue;
            if (core::misc::isImage(path))
                choices << sourceChoiceOf(Type::Image, path);
            else if (core::misc::isMovie(path))
                choices << sourceChoiceOf(Type::Movie, path);
        }
        emitChoices(choices);
    }

    void chooseFiles(helpers::FileKind kind, QString const& filter, Type type)
    {
        QStringList const paths = helpers::openFilesDialog(kind, filter, owner);
        QList<SourceChoice> choices;
        for (QString const& path : paths) {
            // Any type other than Pdf is tested as a presentation, so callers should pass just
            // these two. The check is repeated after the dialog because its filter alone does not
            // decide what is accepted.
            bool const ofKind = type == Type::Pdf ? core::misc::isPdf(path) : core::misc::isPresentation(path);
            if (readableFile(path) && ofKind)
                choices << sourceChoiceOf(type, path);
        }
        emitChoices(choices);
    }

    void chooseWebVideo()
    {
        if (main::MainWindow* const window = main::mainWindow())
            window->bringToFront();
        dialogs::youtube::Dialog dialog;
        // A result of 0 ends the call without a choice, and so does an empty URL below.
        if (dialog.showDialog(-1) == 0)
            return;
        dialogs::youtube::Info const found = dialog.info();
        if (found.url.isEmpty())
            return;
        SourceChoice choice = sourceChoiceOf(Type::Youtube, found.url);
        choice.title = found.title;
        choice.quality = static_cast<int>(found.quality);
        emitChoices({choice});
    }

    void emitChoices(QList<SourceChoice> const& choices)
    {
        // Keeps the signal's promise of a non-empty list when a chooser yields nothing usable.
        if (!choices.isEmpty())
            emit owner->sourceChanged(choices);
    }

    // The owner is also the parent of the widgets below, so Qt deletes them with it and these
    // pointers own nothing.
    SourceWidget* const owner;
    core::facade::Facades* const core;
    std::shared_ptr<ui::common::theme::Theme> theme;
    controls::SvgIconWidget* kindIcon = nullptr;
    controls::PlainText* kindLabel = nullptr;
    controls::PlainText* nameLabel = nullptr;
    controls::SvgIconWidget* arrow = nullptr;
    // The source last given to setSourceInfo(); its kind steers choose() and retranslateUI().
    viewmodel::Source source;
};

SourceWidget::SourceWidget(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{}

SourceWidget::~SourceWidget() = default;

void SourceWidget::setSourceInfo(viewmodel::Source const& source)
{
    auto const found = kindRows().find(source.type);
    if (found != kindRows().end()) {
        d->kindLabel->setText(titleOf(found->second));
        d->kindIcon->setPath(QString::fromLatin1(found->second.icon));
    }
    // Name and source are stored even when the kind has no title, so a click follows the new kind
    // although the old title is still shown.
    d->nameLabel->setText(source.name);
    d->source = source;
    update();
}

viewmodel::Source SourceWidget::sourceInfo() const
{
    return d->source;
}

QString SourceWidget::kindTitle() const
{
    return d->kindLabel->text();
}

QString SourceWidget::nameText() const
{
    return d->nameLabel->text();
}

// Narrower than kindRows(): NDI inputs, games and desktop kinds, for example, have a title but
// cannot be swapped. A kind added here also needs a case in choose().
bool SourceWidget::isTypeSupported(core::video::source::info::Type type)
{
    switch (type) {
    case Type::Image:
    case Type::Movie:
    case Type::Camera:
    case Type::Presentation:
    case Type::Pdf:
    case Type::Youtube:
    case Type::Blank:
        return true;
    default:
        return false;
    }
}

void SourceWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (!d->theme)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor const colour = d->theme->controls().normal(0);
    painter.setPen(colour);
    painter.setBrush(colour);
    // The inset of half a pixel keeps the one-pixel outline inside the widget: at 268 wide the
    // path runs from 0.5 to 267.5 and the pen covers 0 to 268. AbsoluteSize makes the radii pixels
    // instead of percentages.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DPIX(10), DPIX(10), Qt::AbsoluteSize);
}

void SourceWidget::mousePressEvent(QMouseEvent* event)
{
    // Other buttons keep QWidget's default handling.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    d->choose();
}

} // namespace ui::tools::layer_settings

#include "moc_source_widget.cpp"
