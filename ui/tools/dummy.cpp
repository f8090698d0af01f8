#include "ui/tools/dummy.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"
#include "ui/helpers/web_address.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::tools {

namespace {

constexpr vz::log::Channel dummyLog = vz::log::Channel::Ui;

QColor greyText()
{
    return QColor(QStringLiteral("#808080"));
}

} // namespace

struct Dummy::Impl
{
    explicit Impl(Dummy* widget) : widget(widget)
    {
        picture = new controls::SvgIconWidget(QString(), nullptr);
        picture->setObjectName(QStringLiteral("dummyPicture"));
        picture->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

        title = new controls::PlainText(nullptr);
        title->setObjectName(QStringLiteral("dummyTitle"));
        title->setTextColor(greyText());
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignHCenter);
        title->setFont(fonts::mediumPx(int(common::types::DPIY(14))));

        subtitle = new QLabel(nullptr);
        subtitle->setObjectName(QStringLiteral("dummySubtitle"));
        QPalette palette = subtitle->palette();
        palette.setBrush(QPalette::All, QPalette::WindowText, greyText());
        subtitle->setPalette(palette);
        subtitle->setWordWrap(true);
        subtitle->setTextFormat(Qt::RichText);
        subtitle->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label would hand every link to the desktop itself; each is looked at first.
        subtitle->setOpenExternalLinks(false);
        subtitle->setAlignment(Qt::AlignHCenter);
        subtitle->setFont(fonts::regularPx(int(common::types::DPIY(12))));
        QObject::connect(subtitle, &QLabel::linkActivated, widget, [this](QString const& link) { open(link); });

        auto* const column = new QVBoxLayout(widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(int(common::types::DPIY(8)));
        column->addStretch(1);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        // The texts span the page and centre their lines themselves: a wrapped text laid out at its own width would
        // be given the height of its unwrapped hint, and lose its last lines.
        column->addWidget(title, 0);
        column->addWidget(subtitle, 0);
        column->addStretch(1);
        widget->setContentsMargins(int(common::types::DPIX(26)), int(common::types::DPIY(2)),
                                   int(common::types::DPIX(26)), int(common::types::DPIY(2)));

        if (common::theme::ThemeManager* const manager = common::themeManager())
            QObject::connect(
                manager, &common::theme::ThemeManager::themeChanged, widget, [this] { updateTheme(); },
                Qt::QueuedConnection);
        updateTheme();
    }

    // Links take the theme's accent, which reads on either theme's ground; the texts keep their grey. The rich
    // text takes a link's colour when it is parsed, from a style of its own or else the application's palette.
    void updateTheme()
    {
        auto const theme = common::currentTheme();
        linkColor = theme ? theme->accent().normal(0) : QColor();
        showSubtitle();
    }

    void showSubtitle()
    {
        if (!linkColor.isValid() || subtitleText.isEmpty()) {
            subtitle->setText(subtitleText);
            return;
        }
        subtitle->setText(QStringLiteral("<style>a { color: %1; }</style>").arg(linkColor.name()) + subtitleText);
    }

    void open(QString const& link)
    {
        QUrl const url(link, QUrl::StrictMode);
        if (!ui::helpers::isWebAddress(url)) {
            VZ_LOG(P7::Warning, dummyLog)
                << "A link that is not a web address was not opened: " << url.scheme().left(32);
            emit widget->linkRefused(link);
            return;
        }
        QDesktopServices::openUrl(url);
    }

    Dummy* const widget;
    controls::SvgIconWidget* picture = nullptr;
    controls::PlainText* title = nullptr;
    QLabel* subtitle = nullptr;
    QString subtitleText;
    QColor linkColor;
};

Dummy::Dummy() : QWidget(nullptr), d(new Impl(this)) {}

Dummy::~Dummy()
{
    delete d;
}

void Dummy::setSVGImage(QString const& key)
{
    d->picture->setPath(key);
    d->picture->setVisible(!key.isEmpty());
    d->picture->updateGeometry();
}

void Dummy::setTitle(QString const& title)
{
    d->title->setText(title);
}

void Dummy::setTitleColor(QColor const& color)
{
    d->title->setTextColor(color);
}

void Dummy::setTitleFont(QFont const& font)
{
    d->title->setFont(font);
}

void Dummy::setSubtitle(QString const& subtitle)
{
    d->subtitleText = subtitle;
    d->showSubtitle();
}

void Dummy::resizeEvent(QResizeEvent*) {}

} // namespace ui::tools

#include "moc_dummy.cpp"
