/*
 * Builds a controller for each of a list of panel types, lays them out on one window and takes a
 * picture of it locked and another while editing. build() fills the holder, shoot() brings it up
 * to date and renders it, and the test then compares pixels with the holder's background colour.
 * It needs a display and is skipped without one.
 */
#include "PanelRig.h"

#include "operators/panel/ComboOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/RotaryOperators.h"
#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include <map>

using namespace panelrig;

namespace
{

/** Every panel kind in a holder of its own, laid out in rows on one window, as the panel would show them. */
class ControlsOnScreenTest : public PanelFixture
{
protected:
    struct Placed
    {
        int type;
        juce::Rectangle<int> bounds;
    };

    void build()
    {
        // The rectangles do not overlap and all lie within the 760 by 380 holder, so a pixel
        // inside one of them belongs to a single control.
        const Placed placed[] = {
            {160, {10, 10, 200, 40}},  {52, {220, 10, 80, 80}},    {203, {310, 10, 90, 28}},
            {53, {410, 10, 80, 30}},   {147, {500, 10, 80, 30}},   {19, {590, 10, 30, 30}},
            {198, {630, 10, 120, 26}}, {158, {10, 100, 120, 120}}, {161, {140, 100, 120, 120}},
            {90, {270, 100, 160, 80}}, {99, {440, 100, 160, 40}},  {103, {10, 230, 300, 70}},
            {14, {320, 230, 120, 70}}, {186, {450, 230, 140, 60}}, {185, {600, 230, 140, 24}},
            {182, {10, 310, 120, 50}}, {105, {140, 310, 30, 30}},  {207, {180, 310, 140, 50}},
            {50, {330, 310, 140, 50}}, {38, {480, 310, 120, 50}},  {133, {610, 310, 130, 24}}};

        holder.setSize(760, 380);
        holder.setOpaque(true);
        for (const auto& p : placed)
        {
            auto& op = add(p.type);
            // The cast gives null both for a missing "text" and for one of another type, so kinds
            // without a text are passed over. Types 185 and 133 have boxes only 24 high and get
            // the overlong label.
            if (auto* text = dynamic_cast<AttrString*>(op.findPersistable("text")))
                text->setValue(p.type == 185 || p.type == 133 ? "A label far too long for its box"
                                                              : "Some text that wraps over lines");
            if (auto* combo = dynamic_cast<ComboOperator*>(&op))
                combo->getOptionsSource().setValue("first,second,third");
            if (auto* rotary = dynamic_cast<BaseRotaryOperator*>(&op))
                rotary->setValue(40.0);
            if (auto* rect = dynamic_cast<UiRect*>(&op))
                attr<AttrBool>(*rect, "stroke").setValue(true),
                    attr<CnAttrDouble>(*rect, "strokeWidth").setValue(3.0),
                    attr<CnAttrDouble>(*rect, "radius").setValue(8.0);
            auto controller = controllerFor(op);
            ASSERT_NE(controller, nullptr) << p.type;
            // Adding a child does not hand over ownership, so the controller is kept in the vector
            // for as long as the holder shows its component.
            holder.addAndMakeVisible(controller->getComponent());
            controller->getComponent()->setBounds(p.bounds);
            controllers.push_back(std::move(controller));
        }
    }

    // Runs the per-frame listeners before rendering, so that updates waiting for a frame are in
    // the picture. A file is written only if the environment variable names a folder.
    juce::Image shoot(const char* name)
    {
        perFrame.callListeners();
        holder.repaint();
        auto image = holder.createComponentSnapshot(holder.getLocalBounds(), false);
        const auto folder = juce::SystemStats::getEnvironmentVariable("TAV_PANEL_SNAPSHOT_DIR", {});
        if (folder.isNotEmpty())
            testsupport::writePng(image, juce::File(folder).getChildFile(name));
        return image;
    }

    class Holder : public juce::Component
    {
    public:
        // The test looks for pixels that differ from this colour, so both places must change
        // together.
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xfff0f8ff)); }
    };

    Holder holder;
    // Declared after the holder and so destroyed before it, while the parent of the components
    // still exists.
    std::vector<std::unique_ptr<SubComponentController>> controllers;
};

} // namespace

TEST_F(ControlsOnScreenTest, EveryControlDrawsInItsHolderInBothModes)
{
    if (!testsupport::haveDisplay())
        GTEST_SKIP() << "no X display";
    testsupport::ignoreXErrors();
    build();
    holder.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    holder.setVisible(true);

    dashboard.setEditMode(0);
    rack.setEditMode(0);
    const auto locked = shoot("panel-locked.png");
    dashboard.setEditMode(1);
    rack.setEditMode(1);
    const auto editing = shoot("panel-editing.png");

    // Every holder shows something over the background while editing.
    for (auto& c : controllers)
    {
        const auto area = c->getComponent()->getBounds();
        int marked = 0;
        // Every second pixel in both directions is sampled; one that differs from the background
        // is enough.
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                if (editing.getPixelAt(x, y) != juce::Colour(0xfff0f8ff))
                    ++marked;
        EXPECT_GT(marked, 0) << area.toString();
    }
    // The point lies 5 px inside the box of type 186 at {450, 230}, which has to look different in
    // the two modes.
    EXPECT_FALSE(locked.getPixelAt(455, 235) == editing.getPixelAt(455, 235));
    holder.removeFromDesktop();
    controllers.clear();
}
