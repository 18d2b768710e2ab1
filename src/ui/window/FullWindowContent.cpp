#include "ui/window/FullWindowContent.h"

namespace ui
{

FullWindowContent::FullWindowContent(juce::Component& mainComponent, juce::Colour backgroundColour)
    : main(mainComponent), background(backgroundColour)
{
    setOpaque(true);
    addAndMakeVisible(main);
}

FullWindowContent::~FullWindowContent()
{
    showMainContent();
    removeChildComponent(&main);
}

void FullWindowContent::showMainContent()
{
    if (view == nullptr && main.getParentComponent() == this)
        return;

    // Taken out first: the view's destructor may ask for the main content again.
    auto leaving = std::move(view);
    view.reset();

    if (leaving != nullptr)
        removeChildComponent(leaving.get());

    // Releasing the view may already have brought the main component back, from its destructor.
    leaving.reset();
    if (view != nullptr || main.getParentComponent() == this)
        return;

    addAndMakeVisible(main);
    main.setBounds(getLocalBounds());
    if (main.isShowing())
        main.grabKeyboardFocus();
}

void FullWindowContent::showFullWindowView(std::shared_ptr<juce::Component> newView)
{
    if (newView != nullptr && newView == view)
        return;

    // The old view goes entirely first, so that whatever it does as it dies cannot reach the new one.
    showMainContent();
    if (newView == nullptr)
        return;

    removeChildComponent(&main);

    view = std::move(newView);
    addAndMakeVisible(*view);
    view->setBounds(getLocalBounds());

    if (view->isShowing())
        view->grabKeyboardFocus();
}

void FullWindowContent::setUiScale(double scale)
{
    setTransform(juce::AffineTransform::scale(static_cast<float>(scale)));
}

void FullWindowContent::paint(juce::Graphics& g)
{
    g.fillAll(background);
}

void FullWindowContent::resized()
{
    if (view != nullptr)
        view->setBounds(getLocalBounds());
    else
        main.setBounds(getLocalBounds());
}

} // namespace ui
