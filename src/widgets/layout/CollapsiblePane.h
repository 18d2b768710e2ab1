#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class Dictionary;

/**
    A main component with a pane along one of its sides that the user can
    hide: dragging the divider below a threshold hides the pane, Escape hides
    a shown one, and the pane keeps its size while hidden. Whether the pane is
    shown is a flag kept elsewhere (a document's view state, say), which the
    pane follows whenever the flag's broadcaster broadcasts. The pane's size
    is saved in a settings group when the CollapsiblePane is destroyed.
    Message thread.
*/
class CollapsiblePane : public juce::Component, public Broadcaster::Listener, public SplitterBar::Listener
{
public:
    /** The flag that says whether the pane is shown; source broadcasts after it changed, and must outlive
        the pane. */
    struct ShownFlag
    {
        Broadcaster& source;
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    /** In pixels: the pane hides when a drag asks for less than hideBelow, and the main component keeps at
        least mainRoom beside it. */
    struct Limits
    {
        int hideBelow;
        int mainRoom;
    };

    /** The pane is the layout's first part and the main component its second; the layout starts at the
        pane's stored size, and its wanted size goes to sizeKey in group on destruction (the group must
        outlive this). Owns the pane and the main component; neither may be null. */
    CollapsiblePane(const SplitterLayout& layout, Limits limits, ShownFlag shown, Dictionary& group,
                    const juce::String& sizeKey, std::unique_ptr<juce::Component> pane,
                    std::unique_ptr<juce::Component> main);
    ~CollapsiblePane() override;

    SplitterBar& getBar() noexcept { return *bar; }
    const SplitterLayout& getLayout() const noexcept { return layout; }

    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void broadcasterChanged(Broadcaster&) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedSize) override;
    void splitterDragEnded(SplitterBar*) override {}

protected:
    juce::Component& getPane() noexcept { return *pane; }
    juce::Component& getMain() noexcept { return *main; }

private:
    void showOrHidePane();
    void layOut();

    Dictionary& group;
    const juce::String sizeKey;
    const Limits limits;
    const ShownFlag shown;
    SplitterLayout layout;
    std::unique_ptr<juce::Component> pane;
    std::unique_ptr<juce::Component> main;
    std::unique_ptr<SplitterBar> bar;

    JUCE_DECLARE_NON_COPYABLE(CollapsiblePane)
};
