// The readability of every control the gallery shows, read from its pictures: each text against its own ground,
// each look against the normal one, and the disabled look against the normal one. One suite per theme and scale,
// each running the gallery once.

#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/tools/widget_gallery/gallery_run.h"

#include <QDir>

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

VZ_USE_TEST_MAIN(core_application);

namespace {

using gallery_test::Label;
using gallery_test::Page;
using gallery_test::Shown;

// The least a visibly changed look changes: a share of the control's pixels, and a few pixels at least, by a
// channel step a person sees side by side (8 of 255 levels, the step between the themes' normal and hover greys).
constexpr double leastChangedShare = 0.003;
constexpr int leastChangedPixels = 4;
constexpr int visibleChannelStep = 8;
// Disabled must be dimmer by more than the noise of anti-aliasing between two pictures of the same text.
constexpr double dimmerFactor = 0.95;

double requiredRatio(Label const& label)
{
    return label.kind == QLatin1String("icon") || label.large ? 3.0 : 4.5;
}

std::string ratioText(double ratio)
{
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << ratio << ":1";
    return out.str();
}

std::string describe(Label const& label, test_support::TextContrast const& measured)
{
    return label.kind.toStdString() + " " + measured.text.name().toStdString() + " on " +
           measured.background.name().toStdString() + " ratio=" + ratioText(measured.ratio);
}

QImage cut(QImage const& image, QRect const& rect)
{
    return image.copy(rect);
}

template <class Run> class GalleryChecks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QString const folder = test_support::picturesFolder() + QStringLiteral("/gallery-") + Run::theme() +
                               QLatin1Char('-') + QString::number(Run::scale);
        QString failure;
        pages() = gallery_test::runGallery(Run::theme(), Run::scale, folder, &failure);
        error() = failure;
    }

    void SetUp() override { ASSERT_TRUE(error().isEmpty()) << error().toStdString(); }

    static QVector<Page>& pages()
    {
        static QVector<Page> value;
        return value;
    }
    static QString& error()
    {
        static QString value;
        return value;
    }

    // The normal look of the control in the page, or null.
    static Shown const* normalOf(Page const& page, Shown const& shown)
    {
        for (Shown const& other : page.controls)
            if (other.control == shown.control && other.state == QLatin1String("normal"))
                return &other;
        return nullptr;
    }

    // Every text and icon of an enabled look reads against its own ground. Disabled looks and disabled parts (a
    // menu's disabled entry) are left out, as the readability rules leave inactive controls out; disabled looks
    // are held to being dimmer instead.
    void checkTextIsReadable()
    {
        int measured = 0;
        for (Page const& page : pages())
            for (Shown const& shown : page.controls) {
                if (shown.state == QLatin1String("disabled"))
                    continue;
                for (Label const& label : shown.labels) {
                    if (label.disabled)
                        continue;
                    auto const contrast = test_support::measureTextContrast(page.image, label.rect);
                    ++measured;
                    EXPECT_GE(contrast.ratio, requiredRatio(label))
                        << gallery_test::where(page, shown) << " " << describe(label, contrast) << " (needs "
                        << ratioText(requiredRatio(label)) << ")";
                }
            }
        EXPECT_GT(measured, 50) << "the gallery showed too few labels to judge";
    }

    // Hover, pressed, checked and disabled each look different from normal.
    void checkStatesDiffer()
    {
        for (Page const& page : pages())
            for (Shown const& shown : page.controls) {
                if (shown.state == QLatin1String("normal") || shown.state == QLatin1String("open"))
                    continue;
                Shown const* const normal = normalOf(page, shown);
                if (!normal || normal->rect.size() != shown.rect.size()) {
                    ADD_FAILURE() << gallery_test::where(page, shown) << " has no normal look of its size";
                    continue;
                }
                QImage const a = cut(page.image, normal->rect);
                QImage const b = cut(page.image, shown.rect);
                auto const difference = test_support::pictureDifference(a, b, a.rect(), visibleChannelStep);
                int const least = std::max(leastChangedPixels, int(difference.total * leastChangedShare));
                EXPECT_GE(difference.differing, least)
                    << gallery_test::where(page, shown) << " looks like normal: " << difference.differing
                    << " pixels of " << difference.total << " changed, largest channel change "
                    << difference.largestChange;
            }
    }

    // Disabled texts and icons have less contrast than the same ones enabled.
    void checkDisabledIsDimmer()
    {
        for (Page const& page : pages())
            for (Shown const& shown : page.controls) {
                if (shown.state != QLatin1String("disabled"))
                    continue;
                Shown const* const normal = normalOf(page, shown);
                if (!normal) {
                    ADD_FAILURE() << gallery_test::where(page, shown) << " has no normal look";
                    continue;
                }
                for (int i = 0; i < shown.labels.size() && i < normal->labels.size(); ++i) {
                    auto const enabled = test_support::measureTextContrast(page.image, normal->labels[i].rect);
                    auto const disabled = test_support::measureTextContrast(page.image, shown.labels[i].rect);
                    EXPECT_LT(disabled.ratio, enabled.ratio * dimmerFactor)
                        << gallery_test::where(page, shown) << " " << describe(shown.labels[i], disabled)
                        << " is not dimmer than normal's " << ratioText(enabled.ratio);
                }
            }
    }
};

struct Night
{
    static QString theme() { return QStringLiteral("standard-night"); }
};
struct Day
{
    static QString theme() { return QStringLiteral("standard-day"); }
};
template <class Theme, int Scale> struct Run : Theme
{
    static constexpr int scale = Scale;
};

using NightAt100 = GalleryChecks<Run<Night, 100>>;
using DayAt100 = GalleryChecks<Run<Day, 100>>;
using NightAt200 = GalleryChecks<Run<Night, 200>>;
using DayAt200 = GalleryChecks<Run<Day, 200>>;

TEST_F(NightAt100, TextIsReadable)
{
    checkTextIsReadable();
}
TEST_F(NightAt100, StatesDiffer)
{
    checkStatesDiffer();
}
TEST_F(NightAt100, DisabledIsDimmer)
{
    checkDisabledIsDimmer();
}

TEST_F(DayAt100, TextIsReadable)
{
    checkTextIsReadable();
}
TEST_F(DayAt100, StatesDiffer)
{
    checkStatesDiffer();
}
TEST_F(DayAt100, DisabledIsDimmer)
{
    checkDisabledIsDimmer();
}

TEST_F(NightAt200, TextIsReadable)
{
    checkTextIsReadable();
}
TEST_F(NightAt200, StatesDiffer)
{
    checkStatesDiffer();
}
TEST_F(NightAt200, DisabledIsDimmer)
{
    checkDisabledIsDimmer();
}

TEST_F(DayAt200, TextIsReadable)
{
    checkTextIsReadable();
}
TEST_F(DayAt200, StatesDiffer)
{
    checkStatesDiffer();
}
TEST_F(DayAt200, DisabledIsDimmer)
{
    checkDisabledIsDimmer();
}

} // namespace
