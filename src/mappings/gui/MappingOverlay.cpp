/*
 * Draws the mapping state of a target component and turns mouse presses into target selection and
 * the mapping menu. Presses are observed by a separate listener on the target and its children,
 * registered for the overlay's whole life, while mapping mode decides whether the overlay paints
 * and takes mouse and keyboard itself.
 */
#include "mappings/gui/MappingOverlay.h"

namespace controller::detail
{

MappingOverlay::MappingOverlay(juce::Component& t, SimpleMapping& m, LocalMappings& lm)
    : target(t), mapping(m), localMappings(lm)
{
    localMappings.addListener(this);
    setAlwaysOnTop(true);
    mouseEvents = std::make_unique<MouseEvents>(&mapping);
    target.addMouseListener(mouseEvents.get(), true);
    applyMappingMode();
}

// Both registrations hold plain pointers, so they are undone while mouseEvents still exists; the
// target and the mappings must outlive the overlay.
MappingOverlay::~MappingOverlay()
{
    target.removeMouseListener(mouseEvents.get());
    localMappings.removeListener(this);
}

void MappingOverlay::paint(juce::Graphics& g)
{
    if (localMappings.isMappingMode())
        localMappings.paintOverlay(g, target.getLocalBounds(), mapping.isCurrentTarget(), mapping.getMappings());
}

void MappingOverlay::applyMappingMode()
{
    if (localMappings.isMappingMode())
    {
        setWantsKeyboardFocus(true);
        setInterceptsMouseClicks(true, false);

        // Takes the focus over only if the target or one of its children has it, so entering
        // mapping mode does not pull it away from elsewhere.
        if (target.hasKeyboardFocus(true) && !hasKeyboardFocus(false))
            grabKeyboardFocus();
    }
    else
    {
        setWantsKeyboardFocus(false);
        setInterceptsMouseClicks(false, true);
    }

    repaint();
}

void MappingOverlay::MouseEvents::mouseDown(const juce::MouseEvent& e)
{
    mapping->selectAsTarget();

    if (e.mods.isPopupMenu())
        mapping->showMenu();
}

} // namespace controller::detail
