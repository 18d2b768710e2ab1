#include "SequencerSheetRig.h"

#include "sequencers/ArpeggiatorOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "support/PngFile.h"

namespace
{
/**
    Set TAV_SEQUENCER_SHEET_PNG_DIR to a folder to look at the mono sequencer
    and arpeggiator sheets and at the pattern menu open over a window (needs an
    X display). Writes "mono.png", "arpeggiator.png" and "pattern-menu.png".
*/
class SheetPictureTest : public seqsheetrig::SeqSheetFixture
{
protected:
    void SetUp() override
    {
        folder = juce::SystemStats::getEnvironmentVariable("TAV_SEQUENCER_SHEET_PNG_DIR", {});
        if (folder.isEmpty())
            GTEST_SKIP() << "TAV_SEQUENCER_SHEET_PNG_DIR not set";
        if (!testsupport::haveDisplay())
            GTEST_SKIP() << "no X display";
        testsupport::ignoreXErrors();
    }

    void write(const juce::Image& image, const juce::String& name)
    {
        testsupport::writePng(image, juce::File(folder).getChildFile(name));
    }

    void picture(const juce::String& name, int height)
    {
        // The sidebar's label area: the pin eyes end at its right edge.
        display.setLabelWidth(130);
        display.setAllGroupsOpen(true);
        display.setBounds(0, 0, 360, height);
        display.updateLayout();
        write(display.createComponentSnapshot(display.getLocalBounds()), name);
    }

    juce::String folder;
};

TEST_F(SheetPictureTest, MonoSequencerAndArpeggiatorSheets)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    seq.getPatterns()->addPattern(1);
    show(seq);
    picture("mono.png", 2600);

    show(add(ArpeggiatorOperator::typeId));
    picture("arpeggiator.png", 2300);
}

TEST_F(SheetPictureTest, ThePatternMenuOpen)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& patterns = *seq.getPatterns();
    for (int index : {1, 2, 5})
        patterns.addPattern(index);
    patterns.find(1)->name()->setValue("Verse");
    patterns.find(2)->name()->setValue("Chorus");
    patterns.find(5)->desc()->setValue("the long one");
    auto& pattern = *dynamic_cast<MonoStepSequencerPattern*>(patterns.find(0));
    pattern.name()->setValue("Intro");
    show(seq);

    display.setLabelWidth(130);
    display.setBounds(0, 0, 360, 700);
    display.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    display.setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    auto* button = display.findGroup("Pattern")->getHeaderButton(0);
    ASSERT_NE(button, nullptr);
    // A menu that sees no focused window of its process closes on its first timer, so the
    // picture is taken before the loop runs again.
    button->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    bool written = false;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
    {
        auto* window = juce::Desktop::getInstance().getComponent(i);
        if (window != &display && window->isShowing())
        {
            write(window->createComponentSnapshot(window->getLocalBounds()), "pattern-menu.png");
            written = true;
        }
    }
    EXPECT_TRUE(written);
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    display.removeFromDesktop();
}
} // namespace
