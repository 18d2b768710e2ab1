/*
 * Fills a page maker with three callbacks: one builds the frame, while the other two receive the
 * page as a plain component and cast it back, ignoring a component of another type.
 */
#include "ui/pages/mixer/MixerPage.h"

ui::PageMaker mixerpage::makeMaker(std::function<MixerFrame::Services()> makeServices)
{
    ui::PageMaker maker;
    maker.make = [makeServices = std::move(makeServices)]() -> std::unique_ptr<juce::Component>
    { return std::make_unique<MixerFrame>(makeServices()); };
    maker.chosen = [](juce::Component& page)
    {
        if (auto* frame = dynamic_cast<MixerFrame*>(&page))
            frame->showProperties();
    };
    maker.handedOut = [](juce::Component& page)
    {
        if (auto* frame = dynamic_cast<MixerFrame*>(&page))
            frame->resetMeters();
    };
    return maker;
}
