/*
 * Checks the small open/closed button: when it notifies, which mouse releases flip it, how its
 * listener list copes with a removal during a call, and which colour its icon takes. Listener
 * tests compare the recorded open flags in order; the icon test renders the button and searches
 * the pixels.
 */
#include "GuiFixture.h"

#include "widgets/buttons/DisclosureButton.h"

#include <vector>

namespace
{
struct DisclosureLog : DisclosureButton::Listener
{
    std::vector<bool> states;
    // When set, the listener takes itself off this button during its first call; null keeps it
    // registered.
    DisclosureButton* removeOnCall = nullptr;

    void disclosureChanged(DisclosureButton* button, bool open) override
    {
        states.push_back(open);
        if (removeOnCall != nullptr)
            removeOnCall->removeListener(this);
    }
};
} // namespace

using DisclosureButtonTest = GuiFixture;

TEST_F(DisclosureButtonTest, OpeningAnOpenButtonNotifiesNobody)
{
    DisclosureButton button(2);
    DisclosureLog log;
    button.addListener(&log);
    EXPECT_FALSE(button.isOpen());

    // Four calls, one event: the first opens and notifies, the second finds it open, the third
    // closes silently, and the fourth finds it closed.
    button.setOpen(true, true);
    button.setOpen(true, true);
    button.setOpen(false, false);
    EXPECT_FALSE(button.isOpen());
    button.setOpen(false, true);

    EXPECT_EQ(log.states, (std::vector<bool>{true}));
}

TEST_F(DisclosureButtonTest, EveryReleaseFlipsItWhateverTheButton)
{
    DisclosureButton button(2);
    button.setSize(20, 20);
    DisclosureLog log;
    button.addListener(&log);

    button.mouseUp(mouseEventAt(button, {5, 5}));
    // Both a right-button release and a point outside the 20 by 20 bounds, yet it closes the
    // button again.
    button.mouseUp(mouseEventAt(button, {50, 50}, juce::ModifierKeys::rightButtonModifier));

    EXPECT_EQ(log.states, (std::vector<bool>{true, false}));
}

TEST_F(DisclosureButtonTest, AListenerThatRemovesItselfIsNotCalledAgainAndTheOthersStillAre)
{
    DisclosureButton button(2);
    DisclosureLog leaving, staying;
    leaving.removeOnCall = &button;
    // Registered twice on purpose: the removal in the first call must also cancel the second
    // entry.
    button.addListener(&leaving);
    button.addListener(&leaving);
    button.addListener(&staying);

    button.setOpen(true, true);
    button.setOpen(false, true);

    EXPECT_EQ(leaving.states, (std::vector<bool>{true}));
    EXPECT_EQ(staying.states, (std::vector<bool>{true, false}));
}

TEST_F(DisclosureButtonTest, TheIconFollowsTheStateAndTheHover)
{
    DisclosureButton button(0);
    button.setSize(16, 16);
    button.setIconColour(juce::Colour(0xff0000ff));
    button.setIconOverColour(juce::Colour(0xffff0000));

    // Renders the button afresh on each call and returns whether pure blue and pure red were
    // found, in that order.
    const auto colours = [&button] {
        const auto image = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
        bool blue = false, red = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const auto p = image.getPixelAt(x, y);
                // Requires full opacity and none of the other colour, so partly covered edge
                // pixels do not count.
                blue = blue || (p.getAlpha() == 0xff && p.getBlue() == 0xff && p.getRed() == 0);
                red = red || (p.getAlpha() == 0xff && p.getRed() == 0xff && p.getBlue() == 0);
            }
        return std::make_pair(blue, red);
    };

    EXPECT_EQ(colours(), std::make_pair(true, false));
    button.mouseEnter(mouseEventAt(button, {5, 5}));
    EXPECT_EQ(colours(), std::make_pair(false, true));
}
