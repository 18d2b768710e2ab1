/*
 * Checks that dashboard settings hold valid values whatever a file or a caller supplies, and that
 * the insertion point stays consistent with the patch. Loading and the setters apply the same zoom
 * limits and treat an unknown edit mode as 1. The insertion point is a parent and a position,
 * snapped to a grid of ten while snapping is on, and it returns to the top level when its parent
 * is no longer usable.
 */
#include "PatchFixture.h"

#include "patch/settings/DashboardSettings.h"

#include <cmath>

using namespace patchtest;

namespace
{

class DashboardSettingsTest : public PatchFixture
{
protected:
    // The settings are given a reference to this broadcaster, so it has to be declared before
    // them.
    Broadcaster change;
    DashboardSettings settings{*patch, change};
};

} // namespace

TEST_F(DashboardSettingsTest, HostileValuesLoadClampedAndABackgroundThatIsNoColourAsTheDefault)
{
    struct Case
    {
        const char* xml;
        double zoom;
        int editMode;
        juce::uint32 background;
    };
    // A number that cannot be read in full, such as "nan" or "2.5x", gives the default zoom of
    // 1.0, while a readable one out of range is clamped to 0.2 or 4.0. Surrounding spaces are
    // accepted. A colour needs the 0x prefix and must fit in 32 bits, so nine digits fall back to
    // the default.
    const Case cases[] = {
        {"<S><Zoom>nan</Zoom><EditMode>7</EditMode><BackgroundColour>zz</BackgroundColour></S>", 1.0, 1,
         0xfff0f8ff},
        {"<S><Zoom>1e9</Zoom><EditMode>-3</EditMode><BackgroundColour>0xzz</BackgroundColour></S>", 4.0, 1,
         0xfff0f8ff},
        {"<S><Zoom>0.0001</Zoom><EditMode>0</EditMode><BackgroundColour>0x123456789</BackgroundColour></S>",
         0.2, 0, 0xfff0f8ff},
        {"<S><Zoom>2.5x</Zoom><BackgroundColour>ff102030</BackgroundColour></S>", 1.0, 1, 0xfff0f8ff},
        {"<S><Zoom> 2.5 </Zoom><BackgroundColour>0xff102030</BackgroundColour></S>", 2.5, 1, 0xff102030},
        {"<S/>", 1.0, 1, 0xfff0f8ff},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        // These differ from the defaults, so an element absent from the XML must reset its setting
        // and not leave the earlier value.
        settings.setZoom(3.0);
        settings.setEditMode(0);
        ASSERT_TRUE(settings.load(*juce::parseXML(juce::String(c.xml))));
        EXPECT_DOUBLE_EQ(settings.getZoom(), c.zoom);
        EXPECT_EQ(settings.getEditMode(), c.editMode);
        EXPECT_EQ(settings.getBackgroundColour(), juce::Colour(c.background));
    }
}

TEST_F(DashboardSettingsTest, SettersRefuseANotANumberZoomAndUnknownEditModes)
{
    settings.setZoom(2.0);
    // The result is the default 1.0, not the 2.0 set before; in the same way, edit mode 7 below
    // becomes 1 although 0 was current.
    settings.setZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(settings.getZoom(), 1.0);
    settings.setZoom(1.0e9);
    EXPECT_DOUBLE_EQ(settings.getZoom(), 4.0);

    settings.setEditMode(0);
    settings.setEditMode(7);
    EXPECT_EQ(settings.getEditMode(), 1);
}

TEST_F(DashboardSettingsTest, TheInsertionPointSnapsWhileSnappingAndReturnsToTheTopLevel)
{
    auto* macro = add(macroType);

    // Coordinates go to the nearest ten with halves rounded up: 14 becomes 10 and 15 becomes 20.
    // The same holds below zero, where -15 becomes -10.
    settings.setInsertionPoint(macro->getId(), {14, 15});
    EXPECT_EQ(settings.getInsertionParent(), macro->getId());
    EXPECT_EQ(settings.getInsertionPosition(), juce::Point<int>(10, 20));
    settings.setSnapToGrid(false);
    settings.setInsertionPoint(macro->getId(), {14, 15});
    EXPECT_EQ(settings.getInsertionPosition(), juce::Point<int>(14, 15));
    // Each half on its own leaves the other; the position snaps as the pair does.
    settings.setSnapToGrid(true);
    settings.setInsertionPosition({-15, 25});
    EXPECT_EQ(settings.getInsertionPosition(), juce::Point<int>(-10, 30));
    settings.setInsertionParent(0);
    EXPECT_EQ(settings.getInsertionPosition(), juce::Point<int>(-10, 30));
    settings.setInsertionParent(macro->getId());

    // A layout change that leaves the parent off the panel, a removal and a load each reset it.
    change.broadcast();
    EXPECT_EQ(settings.getInsertionParent(), 0);
    EXPECT_EQ(settings.getInsertionPosition(), juce::Point<int>());

    settings.setInsertionPoint(macro->getId(), {30, 30});
    patch->deleteOperator(macro->getId());
    EXPECT_EQ(settings.getInsertionParent(), 0);

    // The parent is already 0 here, so only the position can show that loading resets the
    // insertion point.
    settings.setInsertionPoint(0, {30, 30});
    ASSERT_TRUE(settings.load(*juce::parseXML("<S/>")));
    EXPECT_EQ(settings.getInsertionPosition(), juce::Point<int>());
}
