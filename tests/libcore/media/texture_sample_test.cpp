/*
 * Checks a video sample that wraps a texture: what it reports, what it passes on, and when it
 * deletes the texture. An in-memory texture stands in for a graphics one and counts its own
 * destruction, which makes ownership visible. Resizing through the sample reaches the texture at
 * once, while clearing only records a colour and a flag that the texture acts on when it is next
 * used. Ownership is a flag given along with the pointer, so tests that keep their texture on the
 * stack pass false.
 */
#include "libcore/media/i_texture.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using core::media::ITexture;
using core::media::PixelFormat;
using core::media::TextureSample;

namespace {

// A texture kept in main memory: the same contract as a back-end texture, with 32-bit texels that a resize
// reallocates and a clear request that is honoured on the next use().
class MemoryTexture : public ITexture
{
public:
    // The optional counter belongs to the caller and must outlive the texture, whose destructor
    // writes to it.
    MemoryTexture(unsigned width, unsigned height, int* deletions = nullptr) : m_deletions(deletions)
    {
        setSize(width, height);
    }
    ~MemoryTexture() override
    {
        if (m_deletions) {
            ++*m_deletions;
        }
    }

    std::uint32_t width() const override { return m_width; }
    std::uint32_t height() const override { return m_height; }
    QSize size() const override { return QSize(int(m_width), int(m_height)); }
    // A negative side would wrap here, -8 becoming 4294967288 with a 32-bit unsigned, so the
    // sample has to reject such sizes before calling this.
    void setSize(QSize const& size) override { setSize(unsigned(size.width()), unsigned(size.height())); }
    void setSize(unsigned int width, unsigned int height) override
    {
        m_width = width;
        m_height = height;
        // One side is widened first so that the product is not computed in 32 bits. Old texels are
        // not kept: every one gets the marker value, which tells untouched texels from cleared
        // ones.
        m_texels.assign(std::size_t(width) * height, 0xdeadbeef);
    }
    void setClearColor(QColor const& color) override { m_clearColor = color; }
    QColor clearColor() const override { return m_clearColor; }
    void setNeedClearing(bool need) override { m_needClearing = need; }
    bool isNeedClearing() const override { return m_needClearing; }

    // What a back-end does before drawing with the texture.
    void use()
    {
        // A request is honoured once; the flag is then dropped, so later uses leave the texels
        // alone until clearing is asked for again.
        if (m_needClearing) {
            std::fill(m_texels.begin(), m_texels.end(), m_clearColor.rgba());
            m_needClearing = false;
        }
    }
    std::vector<QRgb> const& texels() const { return m_texels; }

private:
    int* m_deletions;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    QColor m_clearColor;
    bool m_needClearing = false;
    std::vector<QRgb> m_texels;
};

TEST(TextureSample, WithoutTextureIsEmptyAndIgnoresRequests)
{
    // Ownership is claimed although there is nothing to own, so destroying this sample must cope
    // with a null texture as well.
    TextureSample sample(nullptr, true);
    EXPECT_EQ(sample.texture(), nullptr);
    EXPECT_EQ(sample.size(), QSize(0, 0));
    EXPECT_EQ(sample.rect(), QRect(0, 0, 0, 0));
    EXPECT_EQ(sample.rectF(), QRectF(0, 0, 0, 0));
    EXPECT_FALSE(sample.isValid());
    EXPECT_EQ(sample.format(), PixelFormat::ARGB32);
    sample.clear(Qt::red);
    sample.resize(QSize(10, 10));
    sample.freeTexture();
    EXPECT_EQ(sample.size(), QSize(0, 0));
}

TEST(TextureSample, ReportsTheTextureAndAlwaysTheStandardFormat)
{
    struct Case
    {
        unsigned width;
        unsigned height;
        // Both sides must be above zero: 16x0 still reports its size but is not valid.
        bool valid;
    } const cases[] = {{16, 9, true}, {0, 0, false}, {16, 0, false}, {0, 9, false}, {1, 1, true}};
    for (Case const& c : cases) {
        MemoryTexture texture(c.width, c.height);
        TextureSample sample(&texture, false);
        EXPECT_EQ(sample.isValid(), c.valid) << c.width << "x" << c.height;
        EXPECT_EQ(sample.size(), QSize(int(c.width), int(c.height)));
        EXPECT_EQ(sample.rect(), QRect(0, 0, int(c.width), int(c.height)));
        EXPECT_EQ(sample.rectF(), QRectF(0, 0, c.width, c.height));
        EXPECT_EQ(sample.format(), PixelFormat::ARGB32);
    }
    EXPECT_EQ(TextureSample(nullptr, false).m_sampleType, core::media::VideoSampleType::Texture);
}

TEST(TextureSample, ResizeAndClearGoToTheTexture)
{
    MemoryTexture texture(4, 4);
    TextureSample sample(&texture, false);
    sample.resize(QSize(8, 2));
    EXPECT_EQ(texture.size(), QSize(8, 2));
    EXPECT_EQ(texture.texels().size(), 16u);
    EXPECT_THROW(sample.resize(QSize(-8, 2)), std::invalid_argument);
    // The refused resize left the earlier size in place.
    EXPECT_EQ(texture.size(), QSize(8, 2));

    sample.clear(QColor(1, 2, 3));
    EXPECT_TRUE(texture.isNeedClearing());
    EXPECT_EQ(texture.clearColor(), QColor(1, 2, 3));
    // The clearing itself happens on the render side.
    EXPECT_EQ(texture.texels()[0], 0xdeadbeef);
    texture.use();
    // Index 15 is the last of the 8 * 2 = 16 texels, so the clear reached the end.
    EXPECT_EQ(texture.texels()[15], QColor(1, 2, 3).rgba());
}

TEST(TextureSample, DeletesOnlyTexturesItOwns)
{
    enum class Action
    {
        Destroy,
        FreeTexture,
        ReplaceTexture,
        DestroyAsResource,
    };
    struct Case
    {
        char const* what;
        bool owns;
        Action action;
        // Counted right after the action, before the clean-up at the end of the loop body.
        int deletionsAfterAction;
    } const cases[] = {
        {"destroy owned", true, Action::Destroy, 1},
        {"destroy lent", false, Action::Destroy, 0},
        {"free owned", true, Action::FreeTexture, 1},
        {"free lent", false, Action::FreeTexture, 0},
        {"replace owned", true, Action::ReplaceTexture, 1},
        {"replace lent", false, Action::ReplaceTexture, 0},
        {"released on the render thread", true, Action::DestroyAsResource, 1},
    };
    for (Case const& c : cases) {
        int deletions = 0;
        auto* texture = new MemoryTexture(4, 4, &deletions);
        auto* sample = new TextureSample(texture, c.owns);
        // Lives on the stack, so it is only ever lent to the sample, and it outlasts the sample's
        // deletion below.
        MemoryTexture other(2, 2);
        switch (c.action) {
        case Action::Destroy:
            delete sample;
            sample = nullptr;
            break;
        case Action::FreeTexture:
            sample->freeTexture();
            EXPECT_EQ(sample->texture(), nullptr) << c.what;
            // Freeing drops the pointer but leaves the ownership flag as it was, for owned and
            // lent textures alike.
            EXPECT_EQ(sample->ownsTexture(), c.owns) << c.what;
            break;
        case Action::ReplaceTexture:
            sample->setTexture(&other, false);
            EXPECT_EQ(sample->texture(), &other) << c.what;
            EXPECT_EQ(sample->size(), QSize(2, 2)) << c.what;
            break;
        case Action::DestroyAsResource: {
            core::video::render::IResource* resource = sample;
            // Deleting through this base must still run the full destructor of the sample, or the
            // owned texture would not be counted.
            delete resource;
            sample = nullptr;
            break;
        }
        }
        EXPECT_EQ(deletions, c.deletionsAfterAction) << c.what;
        // Does nothing where the action already destroyed the sample and set the pointer to null.
        delete sample;
        if (!c.owns) {
            EXPECT_EQ(deletions, 0) << c.what;
            // A lent texture has survived the sample, so the test deletes it itself.
            delete texture;
        }
    }
}

TEST(TextureSample, SettingTheHeldTextureAgainOnlyChangesOwnership)
{
    // Declared outside the block because the texture increments it when the sample is destroyed at
    // the closing brace.
    int deletions = 0;
    auto* texture = new MemoryTexture(4, 4, &deletions);
    {
        TextureSample sample(texture, true);
        // Replacing an owned texture deletes it, so without a check for the same pointer this call
        // would leave the sample holding a deleted texture.
        sample.setTexture(texture, false);
        EXPECT_EQ(deletions, 0);
        EXPECT_EQ(sample.texture(), texture);
        EXPECT_TRUE(sample.isValid());
        // Ownership is handed back, so the end of the block deletes the texture, exactly once.
        sample.setTexture(texture, true);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(TextureSample, IsAVideoSampleButNotAnImageSample)
{
    MemoryTexture texture(4, 4);
    auto sample = std::make_shared<TextureSample>(&texture, false);
    std::shared_ptr<core::media::IVideoSample> frame = sample;
    // The cast goes by the object's real type, so code holding the common base can tell the two
    // kinds of sample apart.
    EXPECT_EQ(qobject_cast<core::media::ImageSample*>(frame.get()), nullptr);
    EXPECT_EQ(qobject_cast<core::media::IVideoSample*>(frame.get()), frame.get());
}

} // namespace
