/*
 * Lays a picture of the highlight and labels over the target and switches the overlay's focus and
 * click handling with mapping mode. Construction and each mapperChanged lead to applyMappingMode,
 * whose closing repaint lets paint compare the present Look with the stored one.
 */
#include "ui/mappings/MappingOverlay.h"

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

MappingOverlay::~MappingOverlay()
{
    target.removeMouseListener(mouseEvents.get());
    localMappings.removeListener(this);
}

bool MappingOverlay::Look::operator==(const Look& other) const
{
    return width == other.width && height == other.height && scale == other.scale &&
           current == other.current && labels == other.labels;
}

void MappingOverlay::paint(juce::Graphics& g)
{
    if (!localMappings.isMappingMode() || target.getWidth() <= 0 || target.getHeight() <= 0)
    {
        // Dropping the picture frees its pixels while nothing is shown and forces a fresh drawing
        // when mapping mode returns.
        picture = {};
        return;
    }

    Look now{target.getWidth(),
             target.getHeight(),
             g.getInternalContext().getPhysicalPixelScaleFactor(),
             mapping.isCurrentTarget(),
             {}};
    for (auto* m : mapping.getMappings())
        now.labels.emplace_back(m->getSource().getDescription(false), m->isEnabled());

    if (!picture.isValid() || !(now == look))
    {
        look = std::move(now);
        // The picture is sized in physical pixels: a 100 by 20 widget at scale 2 gets 200 by 40.
        // The transform below lets paintOverlay keep using the widget's own coordinates.
        picture = juce::Image(juce::Image::ARGB, juce::roundToInt(look.width * look.scale),
                              juce::roundToInt(look.height * look.scale), true);
        juce::Graphics pictureGraphics(picture);
        pictureGraphics.addTransform(juce::AffineTransform::scale(look.scale));
        localMappings.paintOverlay(pictureGraphics, target.getLocalBounds(), mapping.isCurrentTarget(),
                                   mapping.getMappings());
    }

    g.drawImage(picture, target.getLocalBounds().toFloat());
}

void MappingOverlay::applyMappingMode()
{
    if (localMappings.isMappingMode())
    {
        setWantsKeyboardFocus(true);
        setInterceptsMouseClicks(true, false);

        // The first test also counts focus held by the target's children; the second avoids
        // grabbing focus the overlay already has.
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
    // Selecting comes first, so the menu opens on a mapping that is already the current target.
    mapping->selectAsTarget();

    if (e.mods.isPopupMenu())
        mapping->showMenu();
}

} // namespace controller::detail
