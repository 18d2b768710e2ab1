/*
 * Checks the small settings panels of the sequencer transforms: their controls, ranges, layout,
 * XML settings and change notices. The fixture installs the panel factory and registers the
 * transforms, and panelOf() then creates a transform by name and asks it for its panel, which is
 * null when there is nothing to set. Tests find a control among the panel's children by type, edit
 * it and read the result from getSettings(). User edits broadcast, while restoring through
 * setSettings() must stay silent.
 */
#include "foundation/files/XmlHelpers.h"
#include "sequencers/transforms/SequencerRowGroups.h"
#include "sequencers/transforms/TransformSettingsDialog.h"
#include "sequencers/transforms/TransformsImpl.h"
#include "ui/sheets/transforms/TransformPanels.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/Spinner.h"

#include "support/WindowFixture.h"

#include "TransformTestItems.h"

#include <gtest/gtest.h>

using namespace transform;

namespace
{
// Searches direct children only, in child order, and returns the first match or null. The parent
// keeps ownership.
template <typename T>
T* childOf(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

// Registered by address. In the tests it is declared after the panel and so destroyed before it,
// which is why each test removes it again before leaving the scope.
struct BroadcastCount : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

class TransformPanels : public testsupport::GuiFixture
{
protected:
    TransformPanels()
    {
        // The panels the program's transforms get.
        setSettingsDialogMaker(&makePanelFactory);
        // The row groups are filled first because addTransforms() is handed them.
        seq::addCommonRowGroups(groups);
        seq::addTransforms(transforms, groups, &makeAuxDeleteRoutes);
    }

    // Gives null for a transform without settings. The size matters to the layout checks: the
    // shuffle checkbox, for one, must span the full width of 160.
    std::unique_ptr<TransformSettingsDialog> panelOf(const juce::String& name)
    {
        auto panel = transforms.create(name)->createSettingsDialog();
        if (panel != nullptr)
            panel->setSize(160, 60);
        return panel;
    }

    /** Keeps a picture of the panel where TAV_SNAPSHOT_DIR says, for a person to look at. */
    static void keepSnapshot(juce::Component& panel, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable("TAV_SNAPSHOT_DIR", {});
        if (folder.isEmpty())
            return;
        // The panel is transparent; the editor shows it on the window's background.
        juce::Image image(juce::Image::ARGB, panel.getWidth() * 2, panel.getHeight() * 2, true);
        {
            // The inner scope ends the graphics context before the image is encoded. Image and
            // snapshot are both at double scale, so a 160 by 60 panel gives a 320 by 120 picture.
            juce::Graphics g(image);
            g.fillAll(panel.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
            g.drawImageAt(panel.createComponentSnapshot(panel.getLocalBounds(), true, 2.0f), 0, 0);
        }
        juce::FileOutputStream out(juce::File(folder).getChildFile(name + ".png"));
        // FileOutputStream opens an existing file at its end. Without going back and truncating, a
        // second run would append to the old picture.
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }

    // Declared before transforms and so destroyed after it, since the transforms were registered
    // with these groups.
    RowGroups groups;
    seq::TransformsImpl transforms;
};
} // namespace

TEST_F(TransformPanels, TheValuePanelTakesAnyThirtyTwoBitNumberAndKeepsFractions)
{
    for (const auto* name : {"Set", "Add", "Multiply"})
    {
        auto panel = panelOf(name);
        ASSERT_NE(panel, nullptr) << name;
        auto* label = childOf<juce::Label>(*panel);
        auto* spinner = childOf<Spinner>(*panel);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(spinner, nullptr);
        EXPECT_EQ(label->getText(), "Value:");
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 0, 96, 20));
        EXPECT_EQ(spinner->getBounds(), juce::Rectangle<int>(0, 20, 96, 22));
        EXPECT_EQ(spinner->getMinimum(), -2147483648.0);
        EXPECT_EQ(spinner->getMaximum(), 2147483647.0);
        // An interval of 0 means no snapping, which lets 0.5 through although the step size is 1.
        EXPECT_EQ(spinner->getInterval(), 0.0);
        EXPECT_EQ(spinner->getValue(), 0.0);
        EXPECT_EQ(spinner->getStepSize(), 1.0);

        BroadcastCount changes;
        panel->addListener(&changes);
        spinner->setValueFromText("0.5");
        EXPECT_EQ(changes.count, 1);
        // The fallback of -1 tells a missing Value element from a stored number.
        EXPECT_EQ(xml::getChildDouble(*panel->getSettings(), "Value", -1), 0.5);
        keepSnapshot(*panel, juce::String("panel-") + name);

        spinner->setValue(2147483647.0, false);
        EXPECT_EQ(xml::getChildDouble(*panel->getSettings(), "Value", -1), 2147483647.0);
        panel->removeListener(&changes);
    }
}

// Here typed numbers are rounded and limited: 2.4 is stored as 2, and 20000 becomes the maximum of
// 10924.
TEST_F(TransformPanels, TheAmountPanelSnapsToWholeStepsWithinItsRange)
{
    for (const auto* name : {"Left Shift", "Right Shift", "Left Roll", "Right Roll"})
    {
        auto panel = panelOf(name);
        ASSERT_NE(panel, nullptr) << name;
        auto* spinner = childOf<Spinner>(*panel);
        EXPECT_EQ(childOf<juce::Label>(*panel)->getText(), "Amount:");
        EXPECT_EQ(spinner->getMinimum(), -1024.0);
        EXPECT_EQ(spinner->getMaximum(), 10924.0);
        EXPECT_EQ(spinner->getValue(), 1.0);

        spinner->setValueFromText("2.4");
        EXPECT_EQ(panel->getSettings()->getChildByName("Amount")->getAllSubText(), "2");
        spinner->setValueFromText("20000");
        EXPECT_EQ(spinner->getValue(), 10924.0);

        BroadcastCount changes;
        panel->addListener(&changes);
        // Settings without an Amount reset the spinner to 0, whereas null settings further down
        // leave it at 3.
        juce::XmlElement noAmount("Options");
        panel->setSettings(&noAmount);
        EXPECT_EQ(spinner->getValue(), 0.0);
        // The temporary element lives only until the end of this statement, so the panel has to
        // read it during the call and must not keep the pointer.
        panel->setSettings(transformtest::optionsWith("Amount", "3").get());
        EXPECT_EQ(spinner->getValue(), 3.0);
        panel->setSettings(nullptr);
        EXPECT_EQ(spinner->getValue(), 3.0);
        EXPECT_EQ(changes.count, 0); // restoring never broadcasts
        panel->removeListener(&changes);
        keepSnapshot(*panel, juce::String("panel-") + name);
    }
}

TEST_F(TransformPanels, TheShufflePanelStartsUncheckedWhileAShuffleWithoutSettingsIsCoherent)
{
    auto panel = panelOf("Shuffle");
    ASSERT_NE(panel, nullptr);
    auto* checkbox = childOf<Checkbox>(*panel);
    ASSERT_NE(checkbox, nullptr);
    EXPECT_EQ(checkbox->getBounds(), juce::Rectangle<int>(0, 0, 160, 22));
    EXPECT_FALSE(checkbox->isChecked());
    // The unchecked state is written out as "false" and not expressed by leaving the element out.
    EXPECT_EQ(panel->getSettings()->getChildByName("Coherent")->getAllSubText(), "false");

    BroadcastCount changes;
    panel->addListener(&changes);
    checkbox->setChecked(true, true);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(panel->getSettings()->getChildByName("Coherent")->getAllSubText(), "true");
    panel->removeListener(&changes);
    keepSnapshot(*panel, "panel-Shuffle");

    // These transforms have no settings, so no panel may be made for them.
    for (const auto* name : {"Copy", "Paste", "Reset", "Delete", "Invert", "Reverse", "Select All",
                             "Deselect All", "Invert Selection"})
        EXPECT_EQ(panelOf(name), nullptr) << name;
}
