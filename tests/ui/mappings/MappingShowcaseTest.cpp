// Mappable widgets in mapping mode with their labels, the mappings panel and
// an open "Make Mapping" dialog in one window. Set TAV_SHOWCASE_PNG to a file
// name to keep a picture of it.

#include "PanelRig.h"

#include "support/WindowFixture.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/mappings/MappingsComponent.h"
#include "ui/mappings/NewMappingDialog.h"

#include <gtest/gtest.h>

namespace
{

using guiworld::ccTag;
using guiworld::noteTag;
using guiworld::sinkTag;

// Test fixture that builds a complete window on the rig's main component. It needs a real display,
// because both the window and the modal dialog are opened on the desktop.
class MappingShowcaseTest : public ::testing::Test, public guiworld::PanelRig
{
protected:
    void SetUp() override
    {
        if (!testsupport::haveDisplay())
            GTEST_SKIP() << "no X display";
        testsupport::ignoreXErrors();
    }

    void TearDown() override
    {
        // The dialog is deleted by a later message, not by the close call itself, so the message
        // loop runs until the safe pointer turns null, for at most 1000 ms.
        if (dialog != nullptr)
            closeModalComponent(dialog);
        world.loop.runUntil([this] { return dialog == nullptr; }, 1000);
    }

    juce::Image snapshot(juce::Rectangle<int> area) { return main.createComponentSnapshot(area, true, 1.0f); }

    juce::Component::SafePointer<HoverBox> dialog;
};

/** How many pixels of the two pictures differ. */
int differences(const juce::Image& a, const juce::Image& b)
{
    // Walks the bounds of the first picture, so both pictures must have the same size for the
    // count to mean anything.
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return count;
}

TEST_F(MappingShowcaseTest, MappableWidgetsShowTheirLabelsOnlyInMappingMode)
{
    const auto cutoff = sinkTag("module-3", "cutoff");
    const auto resonance = sinkTag("module-3", "resonance");
    const auto play = sinkTag("transport", "play");
    // Two controllers drive the same cutoff target, so its label has more than one source to show.
    // The wave and sync widgets made below have no mapping at all.
    world.add(ccTag(1, 74), cutoff);
    world.add(ccTag(1, 71), cutoff);
    world.add(noteTag(1, 60), play, false);
    world.add(ccTag(2, 7), sinkTag("module-10", "rate"));
    world.add(ccTag(1, 10), resonance);

    main.setSize(900, 560);
    main.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    main.setVisible(true);

    std::vector<std::unique_ptr<juce::Component>> widgets;
    widgets.push_back(component::makeMappableFlatSlider(nullptr, cutoff, *world.local, world.shortcuts, -1));
    widgets.push_back(component::makeMappableFlatRotary(nullptr, resonance, *world.local, world.shortcuts));
    widgets.push_back(component::makeMappablePowerButton(play, *world.local, world.shortcuts));
    auto dropDown =
        component::makeMappableRoundedDropDown(sinkTag("module-3", "wave"), *world.local, world.shortcuts);
    dropDown->setItems({DropDown::Item::item(1, "Saw")});
    dropDown->setSelectedId(1, false);
    widgets.push_back(std::move(dropDown));
    widgets.push_back(
        component::makeMappableCheckbox(sinkTag("module-3", "sync"), *world.local, world.shortcuts));
    // One rectangle for each widget, in the order they were pushed. A widget added above needs an
    // entry here too, since the loop indexes this array by the widget count.
    const juce::Rectangle<int> bounds[] = {
        {20, 20, 240, 24}, {20, 60, 80, 80}, {120, 60, 28, 28}, {20, 160, 160, 24}, {20, 200, 20, 20}};
    for (size_t i = 0; i < widgets.size(); ++i)
    {
        widgets[i]->setBounds(bounds[i]);
        main.addAndMakeVisible(*widgets[i]);
    }

    // Covers all five widgets: the rightmost edge is 20 + 240 = 260 and the lowest is 20 + 200 =
    // 220.
    const juce::Rectangle<int> widgetArea(0, 0, 280, 240);
    // Has to be taken before mapping mode goes on, as it is the reference the later picture is
    // compared with.
    const auto plain = snapshot(widgetArea);

    world.mapper->setMappingMode(true);
    world.mapper->setTarget(cutoff);
    EXPECT_GT(differences(plain, snapshot(widgetArea)), 2000) << "highlights and labels";

    MappingsComponent page(*this, sidebar, sources);
    page.setBounds(560, 0, 340, 560);
    main.addAndMakeVisible(page);
    dialog = showNewMappingDialog(cutoff, {400, 300}, *this);
    ASSERT_NE(dialog, nullptr);
    // The condition is never true, so the loop runs for the full 300 ms and pending messages are
    // handled before the picture is taken.
    world.loop.runUntil([] { return false; }, 300);

    if (auto path = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_PNG", {}); path.isNotEmpty())
    {
        juce::File file(path);
        // A JUCE file output stream writes at the end of an existing file, so an older picture has
        // to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(snapshot(main.getLocalBounds()), out);
    }
}

} // namespace
