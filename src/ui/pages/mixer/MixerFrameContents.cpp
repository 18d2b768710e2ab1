#include "ui/pages/mixer/MixerFrameContents.h"

#include "foundation/settings/Dictionary.h"
#include "ui/pages/mixer/BodyComp.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"

MixerFrame::Contents::Contents(Dictionary& browser, Configuration& config,
                               std::unique_ptr<BodyComp> bodyToUse,
                               std::unique_ptr<juce::Component> browserToUse)
    : browserSettings(browser), configuration(config),
      // A stored width below the minimum (or a negative or absurd one) is raised to it; the maximum follows
      // the page's width at each layout.
      layout(1, 1, juce::jmax(minimumBrowserWidth, browser.getInt("width", minimumBrowserWidth)), 0,
             minimumBrowserWidth),
      body(std::move(bodyToUse)), browser(std::move(browserToUse))
{
    splitter = std::make_unique<SplitterBar>(layout);
    splitter->addListener(this);
    configuration.addListener(this);
    addAndMakeVisible(*body);
}

MixerFrame::Contents::~Contents()
{
    configuration.removeListener(this);
    splitter->removeListener(this);
    browserSettings.setInt("width", layout.getPosition());
    splitter.reset();
    browser.reset();
    body.reset();
}

void MixerFrame::Contents::resized()
{
    const int w = getWidth();
    if (configuration.browserVisible && w > minimumBrowserWidth)
    {
        addAndMakeVisible(*browser);
        addAndMakeVisible(*splitter);
        // The layout clamps only to the area, so the maximum is applied once the area is known.
        layout.setBounds(getLocalBounds());
        layout.setMaximum(w - bodyReserve);
        layout.update();
        layout.layOut(browser.get(), splitter.get(), body.get());
    }
    else
    {
        removeChildComponent(browser.get());
        removeChildComponent(splitter.get());
        body->setBounds(getLocalBounds());
    }
}

void MixerFrame::Contents::splitterDragged(SplitterBar*, int requestedPosition)
{
    configuration.setBrowserVisible(requestedPosition >= hideBelow);
    resized();
}
