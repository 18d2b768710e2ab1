#include "widgets/layout/CollapsiblePane.h"

#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"

CollapsiblePane::CollapsiblePane(const SplitterLayout& splitterLayout, Limits sizeLimits, ShownFlag shownFlag,
                                 Dictionary& settingsGroup, const juce::String& key,
                                 std::unique_ptr<juce::Component> paneComponent,
                                 std::unique_ptr<juce::Component> mainComponent)
    : group(settingsGroup), sizeKey(key), limits(sizeLimits), shown(std::move(shownFlag)),
      layout(splitterLayout), pane(std::move(paneComponent)), main(std::move(mainComponent)),
      bar(std::make_unique<SplitterBar>(layout))
{
    jassert(pane != nullptr && main != nullptr);
    addAndMakeVisible(*main);
    shown.source.addListener(this);
    bar->addListener(this);
    showOrHidePane();
}

CollapsiblePane::~CollapsiblePane()
{
    bar->removeListener(this);
    group.setInt(sizeKey, layout.getPosition());
    shown.source.removeListener(this);
    bar.reset();
    main.reset();
    pane.reset();
}

void CollapsiblePane::showOrHidePane()
{
    // The bar goes on top of the pane it overlaps.
    if (shown.get())
    {
        addAndMakeVisible(*pane);
        addAndMakeVisible(*bar);
    }
    else
    {
        removeChildComponent(bar.get());
        removeChildComponent(pane.get());
    }
}

void CollapsiblePane::layOut()
{
    if (shown.get())
    {
        layout.setBounds(getLocalBounds());
        layout.layOut(pane.get(), bar.get(), main.get());
    }
    else
    {
        main->setBounds(getLocalBounds());
    }
}

void CollapsiblePane::resized()
{
    // Keeps the main component in sight whatever size was stored or dragged. The limit follows the bounds, so
    // the very first layout already keeps a stored size too large for the window from covering it; only a
    // real length sets the limit, so the stored size survives the first, empty bounds.
    layout.setBounds(getLocalBounds());
    const int length = layout.isVertical() ? getWidth() : getHeight();
    if (length > 0)
        layout.setMaximum(length - limits.mainRoom);
    layOut();
}

void CollapsiblePane::broadcasterChanged(Broadcaster& source)
{
    if (&source != &shown.source)
        return;

    showOrHidePane();
    layOut();
}

void CollapsiblePane::splitterDragged(SplitterBar*, int requestedSize)
{
    shown.set(requestedSize >= limits.hideBelow);
    layOut();
}

bool CollapsiblePane::keyPressed(const juce::KeyPress& key)
{
    if (!keyboard::isEscapeKey(key) || !shown.get())
        return false;

    shown.set(false);
    return true;
}
