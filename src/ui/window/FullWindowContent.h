#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui
{

/**
    The editor window's content: its main component, or in its place one
    full-window view (a dialog that covers the whole editor until it is
    closed, such as the preset manager or the script editor). While a view is
    shown nothing else of the editor can be reached.

    The content carries the window's UI scale as its transform: the editor
    sizes it to its own size divided by the scale, so that every page lays
    itself out unscaled and is drawn scaled. It is opaque and paints its
    bounds in the background colour.

    The content holds the only pointer to the view it shows that anybody
    keeps, so putting the main component back destroys the view. That may
    happen from the view itself (a close button) and again from the view's
    destructor: the view is taken out before it is released, so a call made
    while it dies finds nothing left to drop. Message thread.
*/
class FullWindowContent : public juce::Component
{
public:
    /** Borrows the main component, which must outlive the content, and shows it. */
    explicit FullWindowContent(juce::Component& mainComponent,
                               juce::Colour backgroundColour = juce::Colour(0xffd8d8d8));
    ~FullWindowContent() override;

    /** Shows the main component again; destroys the view unless somebody else holds it. Nothing when the
        main component is already shown. */
    void showMainContent();

    /** Replaces whatever is shown by `view`, sized to the content; gives it the focus when it is showing.
        Nothing when `view` is already shown; null shows the main component. */
    void showFullWindowView(std::shared_ptr<juce::Component> view);

    /** The view shown, or null while the main component is. */
    juce::Component* getFullWindowView() const noexcept { return view.get(); }

    /** Makes the content draw at `scale` times its size; its size is the caller's business. */
    void setUiScale(double scale);

    juce::Colour getBackgroundColour() const noexcept { return background; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Component& main;
    std::shared_ptr<juce::Component> view;
    juce::Colour background;

    JUCE_DECLARE_NON_COPYABLE(FullWindowContent)
};

} // namespace ui
