#include "editor/FullWindowContent.h"

namespace ui
{

FullWindowContent::FullWindowContent(juce::Component& mainComponent) : main(mainComponent)
{
    addAndMakeVisible(main);
}

FullWindowContent::~FullWindowContent()
{
    showMainContent();
    removeChildComponent(&main);
}

void FullWindowContent::showMainContent()
{
    // Taken out first: the view's destructor may ask for the main content again.
    auto leaving = std::move(view);
    view.reset();

    if (leaving != nullptr)
        removeChildComponent(leaving.get());

    if (main.getParentComponent() != this)
        addAndMakeVisible(main);
    main.setBounds(getLocalBounds());
}

void FullWindowContent::showFullWindowView(std::shared_ptr<juce::Component> newView)
{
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

void FullWindowContent::resized()
{
    if (view != nullptr)
        view->setBounds(getLocalBounds());
    else
        main.setBounds(getLocalBounds());
}

} // namespace ui
