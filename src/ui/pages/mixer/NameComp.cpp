/*
 * Draws one track's heading from cached copies of its name, colour and selection state, and
 * listens to the track and the selection to keep them current. Their notifications repaint the
 * cell only when a cached value really differs; a change of shortcuts just renews the tooltip. A
 * click on the close button comes back as a posted command message, which deletes the track.
 */
#include "ui/pages/mixer/NameComp.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/Selection.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

namespace
{
constexpr int narrowest = 35;
} // namespace

NameComp::NameComp(mixer::Track& t, const MixerFrame::Services& s)
    : track(t), services(s), deleteButton(component::makeCloseButton()), name(t.getName()),
      colour(t.getColour())
{
    selected = services.selection.isTrackSelected(&track);
    deleteButton->setComponentID(deleteButtonId);
    deleteButton->addListener(this);
    // A new cell has no width yet, so this leaves the button out until the row makes the cell wide
    // enough.
    resized();
    track.addListener(this);
    services.selection.addListener(this);
    updateTooltip();
    services.shortcuts.addListener(this);
    // The second argument keeps the button clickable although the cell itself takes no presses.
    setInterceptsMouseClicks(false, true);
}

NameComp::~NameComp()
{
    // The cell only borrows these objects, so it must leave their listener lists before it goes.
    services.shortcuts.removeListener(this);
    track.removeListener(this);
    services.selection.removeListener(this);
    deleteButton->removeListener(this);
    deleteButton.reset();
}

void NameComp::updateTooltip()
{
    deleteButton->setTooltip(
        keyboard::appendKeyDescription("Delete this track", services.shortcuts, "edit--delete"));
}

int NameComp::getTextWidth() const
{
    // At 35 px the text gets 27 px; at 36 px, where the button appears, it drops to 16 px.
    return getWidth() < narrowest + 1 ? getWidth() - 8 : getWidth() - 20;
}

void NameComp::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    const int w = getWidth(), h = getHeight();
    g.fillAll(theme->getColour(selected ? 16 : 2));
    g.setGradientFill(juce::ColourGradient(colour, 0.0f, 0.0f, Theme::hoverShade(colour), 0.0f, 4.0f, false));
    g.fillRect(0, 0, w - 1, 4);
    g.setColour(theme->getColour(0));
    g.fillRect(w - 1, 0, 1, h);
    g.fillRect(0, 4, w - 1, 1);
    g.setFont(FontHolder::getInstance()->getBoldFont());
    g.setColour(getStyleColour(5));
    g.drawText(name, 4, 4, getTextWidth(), h - 4, juce::Justification::centredLeft, false);
}

void NameComp::resized()
{
    if (getWidth() > narrowest)
    {
        addAndMakeVisible(*deleteButton);
        deleteButton->setBounds(getWidth() - 21, 6, 20, 20);
    }
    else
    {
        // Only detaches the button: the cell still owns it and can show it again when widened.
        removeChildComponent(deleteButton.get());
    }
}

void NameComp::handleCommandMessage(int commandId)
{
    if (commandId != deleteCommand)
        return;
    // Passes this track alone, whatever else is selected.
    deleteTracks({&track}, services.patch, services.mixer, services.mappings, services.actionHandler);
}

void NameComp::trackChanged(mixer::Track*)
{
    bool changed = false;
    if (track.getName() != name)
    {
        name = track.getName();
        changed = true;
    }
    if (track.getColour() != colour)
    {
        colour = track.getColour();
        changed = true;
    }
    if (changed)
        repaint();
}

void NameComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.selection)
    {
        const bool now = services.selection.isTrackSelected(&track);
        if (now != selected)
        {
            selected = now;
            repaint();
        }
    }
    else if (&source == &services.shortcuts)
    {
        updateTooltip();
    }
}
