// Breadcrumbs over a curve lane, a path chooser and a tiled list with a
// selection, in one window. The window is saved as lists-showcase.png in the
// temporary folder; set TAV_SHOWCASE_SECONDS to keep it up that long, to take
// a screenshot.

#include "GuiFixture.h"

#include "foundation/settings/Shortcuts.h"
#include "support/TempFolder.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/Breadcrumbs.h"
#include "widgets/controls/CurveView.h"
#include "widgets/controls/PathChooser.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lists/TiledList.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

namespace
{
// The test selects handle 2 and segment 2 and highlights handle 4, so the list needs at least five
// entries for those indexes to exist.
struct ShowcaseAutomation : CurveView::Model
{
    std::vector<CurveView::Segment> segments{{0.2, 0.5, 4000.0}, {0.8, 0.2, 6000.0},  {0.4, 0.8, 5000.0},
                                             {0.9, 0.5, 3000.0}, {0.1, 0.65, 7000.0}, {0.5, 0.5, 1000.0}};

    int getNumSegments() override { return (int)segments.size(); }
    // The index is not checked, so a caller has to stay within 0 to getNumSegments() - 1.
    CurveView::Segment getSegment(int index) override { return segments[(std::size_t)index]; }
};

// In the four columns that the test expects, 23 items make five full rows and a sixth with three
// tiles. Six rows of 28 pixels need 168, more than the list's height of 140, so the content is
// taller than the list.
struct ShowcasePresets : TiledList::Model
{
    int getNumItems() override { return 23; }
    void paintTile(juce::Graphics& g, int index, bool selected, const juce::Rectangle<int>& area) override
    {
        const auto box = area.reduced(2).toFloat();
        g.setColour(selected ? juce::Colour(0xff44475a) : juce::Colour(0xff2c2c34));
        g.fillRoundedRectangle(box, 3.0f);
        g.setColour(selected ? juce::Colour(0xff64b5f6) : juce::Colour(0xff505058));
        g.drawRoundedRectangle(box, 3.0f, 1.0f);
        g.setColour(juce::Colours::white);
        g.setFont(regularFont());
        // Indexes count from zero and captions from one, so index 2 reads "Preset 3".
        g.drawText("Preset " + juce::String(index + 1), area.reduced(8, 0), juce::Justification::centredLeft);
    }
};

class ListsShowcasePanel : public juce::Component
{
public:
    ListsShowcasePanel(keyboard::Shortcuts& shortcuts, const juce::File& folders)
        : paths(component::makeFullAddButton(), component::makeRemoveButton(),
                loadIcon("framework/folder.svg", juce::Colours::white), shortcuts),
          list(presets, shortcuts)
    {
        // The destructor takes this look-and-feel off again, because JUCE asserts if a
        // look-and-feel is deleted while a component still refers to it.
        setLookAndFeel(RYNLookAndFeel::getInstance());

        crumbs.setPath({{"Library", 0}, {"Factory", 1}, {"Leads", 2}, {"Bright", 3}});
        addAndMakeVisible(crumbs);

        curve.setVisibleRange(0.0, 50.0);
        addAndMakeVisible(curve);

        // FileSearchPath splits its text at semicolons, so the space in "more plug-ins" does not
        // break that entry and three paths result.
        paths.setPaths(juce::FileSearchPath(folders.getChildFile("vst").getFullPathName() + ";" +
                                            folders.getChildFile("lxvst").getFullPathName() + ";" +
                                            folders.getChildFile("more plug-ins").getFullPathName()));
        // Rows count from zero, so this picks the "lxvst" folder.
        paths.getListBox().selectRow(1);
        addAndMakeVisible(paths);

        list.setMultipleSelectionEnabled(true);
        list.setMinimumTileWidth(150);
        list.setTileHeight(28);
        list.setBackgroundColour(juce::Colour(0xff1e1e24));
        for (const auto index : {2, 3, 7})
            list.addToSelection(index, false);
        addAndMakeVisible(list);

        // Comes last because setSize calls resized() at once, which places the children and
        // updates the curve.
        setSize(720, 520);
    }

    ~ListsShowcasePanel() override { setLookAndFeel(nullptr); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff262630));
        g.setColour(juce::Colour(0xff1a1a20));
        // A parent paints before its children, so this darker area becomes the backdrop of the
        // curve.
        g.fillRect(curve.getBounds());
    }

    void resized() override
    {
        crumbs.setBounds(10, 10, 400, 28);
        curve.setBounds(10, 48, 700, 150);
        paths.setBounds(10, 210, 340, 150);
        list.setBounds(10, 370, 700, 140);
        // Runs after the new bounds are set, so the curve updates for its current size.
        curve.update();
    }

    Breadcrumbs crumbs;
    ShowcaseAutomation automation;
    // Takes the address of automation, which is declared first so that it is built before the
    // curve and destroyed after it.
    CurveView curve{&automation};
    components::PathChooser paths;
    ShowcasePresets presets;
    // Built from presets, so it must stay declared after it.
    TiledList list;
};
} // namespace

using ListsShowcase = WindowFixture;

// The folder, the shortcuts and the panel are created in this order, so the panel is destroyed
// first, while what it was given still exists.
TEST_F(ListsShowcase, BreadcrumbsCurveLanePathChooserAndTiledListPaintTogether)
{
    testsupport::TempFolder folders("tav-showcase");
    for (const auto* name : {"vst", "lxvst", "more plug-ins"})
        (folders / name).createDirectory();

    keyboard::Shortcuts shortcuts;
    ListsShowcasePanel showcase(shortcuts, folders.get());
    showcase.curve.setSelection({{CurveView::Target::handle, 2}, {CurveView::Target::segment, 2}});
    showcase.curve.setHighlight({CurveView::Target::handle, 4});
    showcase.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    showcase.setVisible(true);
    // The condition is never true, so the message loop runs for the full 200 ms and the window
    // gets time to appear and paint.
    loop.runUntil([] { return false; }, 200);

    EXPECT_EQ(showcase.paths.getPaths().getNumPaths(), 3);
    // The list is 700 wide with tiles of at least 150: four fit in 600, while five would need 750.
    EXPECT_EQ(showcase.list.getNumColumns(), 4);

    // The snapshot renders the panel into an image in the panel's own coordinates, so the handle's
    // centre, which is relative to the curve, has to be moved by the curve's position.
    const auto image = showcase.createComponentSnapshot(showcase.getLocalBounds());
    // The selected handle of segment 2, in the selection colour.
    const auto handle = showcase.curve.getTargetBounds({CurveView::Target::handle, 2}).getCentre().toInt() +
                        showcase.curve.getPosition();
    EXPECT_EQ(image.getPixelAt(handle.x, handle.y), CurveView::colourFor(true, true, false));

    const auto png =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("lists-showcase.png");
    // FileOutputStream writes at the end of an existing file, so an old picture left in place
    // would stay in front of the new one.
    png.deleteFile();
    {
        // The inner block closes the stream, so the file is complete before the wait below.
        juce::FileOutputStream out(png);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    // An unset variable counts as "0" and leaves the minimum of 100 ms; "5" keeps the window up
    // for 5000 ms.
    const auto seconds = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_SECONDS", "0").getIntValue();
    loop.runUntil([] { return false; }, juce::jmax(100, seconds * 1000));
    showcase.removeFromDesktop();
}
