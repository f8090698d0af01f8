#pragma once

// Pictures of the PDF control (page panel and scroll bar, the bar under the pointer), of the presentation control
// (stopped and playing) over their layers in the live picture, and of the counter label alone, in both themes; the
// scale is the entry's (QT_FONT_DPI).

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/pdf/documents_fixture.h"
#include "ui/video/layer_controls/label.h"
#include "ui/video/pdf/pdf_control.h"
#include "ui/video/pdf/scroll_bar.h"
#include "ui/video/presentation/presentation_control.h"

#include <QApplication>

namespace documents_pictures {

class DocumentPictures : public documents_fixture::DocumentsTest
{
public:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // Small enough for the display at 200 %.
        view->setGeometry(QRect(QPoint(20, 20), ui::helpers::considerDpi(QSize(560, 315))));
        settle(100);
    }

    // Lets the pointer's animations (150 ms) end and the live picture catch up.
    static void rest() { settle(400); }

    void keepAll(QString const& scale)
    {
        QString const pdf = file(QStringLiteral("look.pdf"));
        ASSERT_TRUE(test_support::writeTestPdf(pdf, std::vector<QSizeF>(12, test_support::a4PortraitPoints)));
        ASSERT_TRUE(show(QSharedPointer<documents_fixture::info::PdfInfo>::create(pdf)));
        // The layer on the right half, so that the frame shows beside it.
        ASSERT_TRUE(layers().setGeometry(layerId, QRectF(0.4, 0.05, 0.55, 0.9)));
        auto* const pdfControl = makeControl<ui::video::PdfControl>(layerId);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return pdfControl->isVisible(); }));
        ASSERT_TRUE(layers().nextPage(layerId));
        auto* const bar = pdfControl->findChild<ui::video::ScrollBar*>();
        ASSERT_NE(bar, nullptr);
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            ASSERT_TRUE(pointAt(centreOf(pdfControl)));
            rest();
            test_support::keepWidgetPicture(*view, QStringLiteral("pdf_control_") + tag);
            ASSERT_TRUE(pointAt(centreOf(bar)));
            rest();
            test_support::keepWidgetPicture(*view, QStringLiteral("pdf_scroll_bar_hover_") + tag);
            ASSERT_TRUE(pointAt(screen(0.1, 0.5)));
            rest();
        }
        controls.clear();

        // A layer of its own for the presentation: showing the PDF stopped the first one's clocks.
        int const first = layerId;
        layerId = layers().addLayer(scene->id());
        ASSERT_GT(layerId, 0);
        layer = scene->layers().back();
        ASSERT_TRUE(layers().removeLayer(first));
        ASSERT_TRUE(layers().setGeometry(layerId, QRectF(0.4, 0.05, 0.55, 0.9)));
        useStandInOffice(5, false);
        playPresentation(emptyPresentation(QStringLiteral("look.odp")));
        auto* const slides = makeControl<ui::video::PresentationControl>(layerId);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return slides->isVisible(); }, 30000));
        ASSERT_TRUE(layers().nextSlide(layerId));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(slides) == QStringLiteral("2/5"); }));
        std::vector<ui::controls::IconedButton*> const buttons = buttonsOf(slides);
        ASSERT_EQ(buttons.size(), 3u);
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            ASSERT_TRUE(pointAt(centreOf(slides)));
            rest();
            test_support::keepWidgetPicture(*view, QStringLiteral("presentation_control_") + tag);
            // Playing, the button offers pause; stopped again at once, and away from the button.
            buttons[1]->activateState(1);
            rest();
            test_support::keepWidgetPicture(*view, QStringLiteral("presentation_control_playing_") + tag);
            buttons[1]->activateState(0);
            ASSERT_TRUE(pointAt(centreOf(buttons[2])));
            rest();
            test_support::keepWidgetPicture(*view, QStringLiteral("presentation_control_next_hover_") + tag);
        }
        controls.clear();

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            for (QString const& text : {QStringLiteral("1/12"), QStringLiteral("128/256"), QString()}) {
                ui::video::Label label;
                label.setText(text);
                label.resize(label.sizeHint());
                test_support::keepPicture(
                    test_support::paintedAlone(label),
                    QStringLiteral("label_%1_")
                            .arg(text.isEmpty() ? QStringLiteral("empty") : QString(text).replace('/', '_')) +
                        tag);
            }
        }
    }
};

} // namespace documents_pictures
