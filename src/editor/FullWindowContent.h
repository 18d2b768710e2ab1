#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui
{

/**
    The editor window's content: its main component, or in its place one
    full-window view (a dialog that covers the whole editor until it is
    closed, such as the script editor). While a view is shown nothing else of
    the editor can be reached.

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
    explicit FullWindowContent(juce::Component& mainComponent);
    ~FullWindowContent() override;

    /** Shows the main component again; destroys the view unless somebody else holds it. */
    void showMainContent();

    /** Replaces whatever is shown by `view`, sized to the content; gives it the focus when it is showing. */
    void showFullWindowView(std::shared_ptr<juce::Component> view);

    /** The view shown, or null while the main component is. */
    juce::Component* getFullWindowView() const noexcept { return view.get(); }

    void resized() override;

private:
    juce::Component& main;
    std::shared_ptr<juce::Component> view;

    JUCE_DECLARE_NON_COPYABLE(FullWindowContent)
};

} // namespace ui
