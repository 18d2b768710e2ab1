/*
 * Checks when arming the audio pool for recording has to ask the user first. With a folder set,
 * setRecording() switches at once; without one it shows an alert and leaves the pool disarmed,
 * even if the parent component dies before the alert is dismissed.
 */
#include "timing/pools/AudioPool.h"
#include "ui/sheets/pools/JuceRecordingPrompts.h"

#include "foundation/settings/ProductInfo.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace
{
class RecordingDialogs : public testsupport::WindowFixture
{
protected:
    // Null when nothing is modal and also when the modal component is something other than an
    // alert.
    static juce::AlertWindow* showingAlert()
    {
        return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    }

    audio::AudioPool pool;
};

TEST_F(RecordingDialogs, aPoolWithAFolderArmsAndDisarmsWithoutAsking)
{
    pool.setFolder(juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName());

    audio::setRecording(true, pool, nullptr);
    EXPECT_TRUE(pool.isRecording());
    EXPECT_EQ(showingAlert(), nullptr);

    audio::setRecording(false, pool, nullptr);
    EXPECT_FALSE(pool.isRecording());
}

TEST_F(RecordingDialogs, withoutAFolderTheUserIsToldFirstAndNothingRunsOnceTheParentHasGone)
{
    auto parent = std::make_unique<juce::Component>();
    audio::setRecording(true, pool, parent.get());

    auto* alert = showingAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), product::name);
    EXPECT_FALSE(pool.isRecording());

    // The prompts outlive the call that made them; with the parent gone,
    // dismissing asks for no folder and arms nothing.
    parent.reset();
    // Ends the alert as a button press would; the rest happens in the message loop, which is why
    // the checks wait for it.
    alert->exitModalState(1);
    loop.runUntil([] { return showingAlert() == nullptr; });
    EXPECT_EQ(showingAlert(), nullptr);
    EXPECT_FALSE(pool.isRecording());
    EXPECT_TRUE(pool.getFolder().isEmpty());
}
} // namespace
