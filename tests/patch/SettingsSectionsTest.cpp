/*
 * Checks how the settings sections of a patch read, clamp, save and undo their values. Many tests
 * parse a small XML element, load it into a section and compare the getters; the others go through
 * the setters. The tests of DashboardSettings also need a patch, which the fixture supplies, and a
 * Broadcaster passed to the constructor.
 */
#include "PatchFixture.h"
#include "Recorders.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/DashboardSettings.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/RackSettings.h"

#include <cmath>

using namespace patchtest;

namespace
{

// parseXML returns null for text that is not well formed, and the callers dereference the result
// directly, so the literals passed in must be well-formed XML.
std::unique_ptr<juce::XmlElement> element(const char* text)
{
    return juce::parseXML(juce::String(text));
}

class SettingsSectionsTest : public PatchFixture
{
};

} // namespace

TEST(SettingsSections, LoadingClampsVolumeAndZoom)
{
    struct Case
    {
        const char* xml;
        double volume, zoom;
    };

    // One element is loaded into both sections, and each picks out its own child. Volume is held
    // to 0.0 to 1.0, so 1.5 becomes 1.0; zoom is held to 0.2 to 4.0, so 10 becomes 4.0 and 0.1
    // becomes 0.2. The empty element gives the defaults.
    for (auto& c : {Case{"<S><Volume>1.5</Volume><Zoom>10</Zoom></S>", 1.0, 4.0},
                    Case{"<S><Volume>-0.2</Volume><Zoom>0.1</Zoom></S>", 0.0, 0.2},
                    Case{"<S/>", MetronomeSettings::defaultVolume, 1.0}})
    {
        MetronomeSettings metronome;
        RackSettings rack;
        ASSERT_TRUE(metronome.load(*element(c.xml)));
        ASSERT_TRUE(rack.load(*element(c.xml)));
        EXPECT_DOUBLE_EQ(metronome.getVolume(), c.volume) << c.xml;
        EXPECT_DOUBLE_EQ(rack.getZoom(), c.zoom) << c.xml;
    }
}

TEST(SettingsSections, BooleansReadTrueFalseOneAndZero)
{
    struct Case
    {
        const char* text;
        bool expected;
    };

    for (auto& c :
         {Case{"true", true}, Case{"1", true}, Case{"false", false}, Case{"0", false}, Case{"yes", true}})
    {
        RackSettings rack;
        // The joined string is a temporary that lives until the end of this full expression, so
        // the pointer from c_str() stays valid while it is parsed.
        ASSERT_TRUE(
            rack.load(*element(("<S><SnapToGrid>" + std::string(c.text) + "</SnapToGrid></S>").c_str())));
        EXPECT_EQ(rack.isSnapToGrid(), c.expected) << c.text;
    }
}

TEST(SettingsSections, AMissingLoopKeepsTheLoopValues)
{
    ArrangerSettings arranger;
    arranger.setLoopEnabled(true);
    arranger.setLoopRange({4.0, 8.0});

    // The element says nothing about the loop, so the enabled flag and the range 4 to 8 set above
    // must survive the load.
    ASSERT_TRUE(arranger.load(*element("<S><Follow>true</Follow></S>")));
    EXPECT_TRUE(arranger.isLoopEnabled());
    EXPECT_EQ(arranger.getLoopRange(), ArrangerSettings::Range(4.0, 8.0));

    juce::XmlElement saved("ArrangerSettings");
    arranger.save(saved);
    ArrangerSettings copy;
    ASSERT_TRUE(copy.load(saved));
    EXPECT_EQ(copy.getLoopRange(), ArrangerSettings::Range(4.0, 8.0));
    EXPECT_TRUE(copy.isFollow());
}

TEST(SettingsSections, ChangeSettingRecordsOnlyARealChangeAndUndoes)
{
    RackSettings rack;
    RecordingHandler handler;
    Counter counter;
    rack.addListener(&counter);

    auto get = [&rack] { return rack.isFade(); };
    auto set = [&rack](bool value) { rack.setFade(value); };
    // Fade is still false here, so asking for false is no change, and no action reaches the
    // handler.
    changeSetting<bool>(false, get, set, handler);
    EXPECT_TRUE(handler.history.empty());

    changeSetting<bool>(true, get, set, handler);
    ASSERT_EQ(handler.history.size(), 1u);
    EXPECT_TRUE(rack.isFade());
    ASSERT_TRUE(handler.history[0]->undo());
    EXPECT_FALSE(rack.isFade());
    // One broadcast from the change and one from its undo make 2; the call that changed nothing
    // added none.
    EXPECT_EQ(counter.count, 2);
    rack.removeListener(&counter);
}

TEST_F(SettingsSectionsTest, ThePanelOffsetSnapsToTheGrid)
{
    Broadcaster change;
    DashboardSettings dashboard(*patch, change);

    // Each coordinate goes to the nearest multiple of 10, and a half goes upwards, also below
    // zero: 15 becomes 20, -15 becomes -10, -5 becomes 0, while -16 becomes -20.
    dashboard.setGridOffset({14, 15});
    EXPECT_EQ(dashboard.getGridOffset(), juce::Point<int>(10, 20));
    dashboard.setGridOffset({-15, -16});
    EXPECT_EQ(dashboard.getGridOffset(), juce::Point<int>(-10, -20));
    dashboard.setGridOffset({5, -5});
    EXPECT_EQ(dashboard.getGridOffset(), juce::Point<int>(10, 0));
}

TEST_F(SettingsSectionsTest, RemovingTheShownMacroReturnsThePanelToTheTopLevel)
{
    Broadcaster change;
    DashboardSettings dashboard(*patch, change);
    auto* macro = add(macroType);
    dashboard.setShownMacro(macro->getId());
    dashboard.setGridOffset({30, 30});

    change.broadcast();
    EXPECT_EQ(dashboard.getShownMacro(), 0) << "a macro that is not shown on the panel is left";

    dashboard.setShownMacro(macro->getId());
    // The test sends no broadcast after this deletion, yet the section must let go of the macro's
    // id and have its offset back at the origin.
    patch->deleteOperator(macro->getId());
    EXPECT_EQ(dashboard.getShownMacro(), 0);
    EXPECT_EQ(dashboard.getGridOffset(), juce::Point<int>());
}

TEST_F(SettingsSectionsTest, ThePanelSectionSavesAndLoadsItsColourAndZoom)
{
    Broadcaster change;
    DashboardSettings dashboard(*patch, change), copy(*patch, change);
    dashboard.setZoom(2.0);
    dashboard.setBackgroundColour(juce::Colour(0xff102030));

    juce::XmlElement saved("PanelSettings");
    ASSERT_TRUE(dashboard.save(saved));
    ASSERT_TRUE(copy.load(saved));
    EXPECT_EQ(copy.getBackgroundColour(), juce::Colour(0xff102030));
    EXPECT_DOUBLE_EQ(copy.getZoom(), 2.0);

    // The copy already has a colour from the first load, so this one must replace it. The text
    // form is 0x and eight hex digits, alpha first.
    ASSERT_TRUE(copy.load(
        *element("<PanelSettings><BackgroundColour>0xfff0f8ff</BackgroundColour></PanelSettings>")));
    EXPECT_EQ(copy.getBackgroundColour(), juce::Colour(0xfff0f8ff));
}

TEST(SettingsSections, HostileZoomAndEditModeLoadAsUsableValues)
{
    struct Case
    {
        const char* xml;
        double zoom;
        int editMode;
    };

    // Text that is not wholly a number gives zoom 1.0, so 2.5x does not count as 2.5, though
    // spaces around a number are accepted. Infinity is clamped to 4.0 like any zoom that is too
    // large. Edit modes 7 and -3 become 1, which is also the value when the element is missing.
    for (auto& c : {Case{"<S><Zoom>nan</Zoom><EditMode>7</EditMode></S>", 1.0, 1},
                    Case{"<S><Zoom>NaN</Zoom><EditMode>-3</EditMode></S>", 1.0, 1},
                    Case{"<S><Zoom>abc</Zoom><EditMode>0</EditMode></S>", 1.0, 0},
                    Case{"<S><Zoom>2.5x</Zoom><EditMode>1</EditMode></S>", 1.0, 1},
                    Case{"<S><Zoom> 2.5 </Zoom></S>", 2.5, 1}, Case{"<S><Zoom>inf</Zoom></S>", 4.0, 1}})
    {
        RackSettings rack;
        // Starts away from the default, so that an expected 1.0 must come from the load and not
        // from a value left untouched.
        rack.setZoom(3.0);
        ASSERT_TRUE(rack.load(*element(c.xml)));
        EXPECT_DOUBLE_EQ(rack.getZoom(), c.zoom) << c.xml;
        EXPECT_EQ(rack.getEditMode(), c.editMode) << c.xml;
    }
}

TEST(SettingsSections, SettersRefuseANotANumberZoomAndUnknownEditModes)
{
    RackSettings rack;
    rack.setZoom(2.0);
    // NaN compares false with every bound, so clamping by comparison alone can let it through. The
    // setter has to replace it with 1.0 and not keep the earlier 2.0.
    rack.setZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(rack.getZoom(), 1.0);

    // Mode 0 is set first, so that the 1 read after passing 5 shows a replaced value and not an
    // ignored call.
    rack.setEditMode(0);
    EXPECT_EQ(rack.getEditMode(), 0);
    rack.setEditMode(5);
    EXPECT_EQ(rack.getEditMode(), 1);
}
