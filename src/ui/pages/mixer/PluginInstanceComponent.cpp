/*
 * Shows one plug-in slot from its own copies of the name, bypass state, processor and selection,
 * and turns keys and clicks into actions. broadcasterChanged compares these copies with their
 * sources and repaints only when one differs, so painting does not query the config. A delete
 * click passes through the message queue to handleCommandMessage and then deletePlugin, while the
 * activate key goes straight to openEditor. The slot listens to three broadcasters and its button,
 * and has to leave them all before it goes.
 */
#include "ui/pages/mixer/PluginInstanceComponent.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackActions.h"
#include "ui/pages/mixer/PluginDetach.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

namespace
{
constexpr int narrowest = 32;
constexpr float corner = 4.0f;
} // namespace

PluginInstanceComponent::PluginInstanceComponent(mixer::Track& t, mixer::PluginConfig& c,
                                                 const MixerFrame::Services& s, MixerFrame::Controller& ctrl)
    : track(t), config(c), services(s), controller(ctrl), nodeId(c.getNodeId()), processor(c.getInstance()),
      deleteButton(component::makeCloseButton()), name(c.getName()), bypassed(c.isBypassed())
{
    // Clicks fall through the slot itself, but its children, and so the delete button, still
    // receive them.
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(true);
    deleteButton->addListener(this);
    addAndMakeVisible(*deleteButton);
    config.addListener(this);
    services.selection.addListener(this);
    services.shortcuts.addListener(this);
    updateTooltip();
}

// The listeners are removed while the members are still alive, so no notification can reach a
// half-destroyed slot.
PluginInstanceComponent::~PluginInstanceComponent()
{
    services.shortcuts.removeListener(this);
    config.removeListener(this);
    services.selection.removeListener(this);
    deleteButton->removeListener(this);
    deleteButton.reset();
}

void PluginInstanceComponent::updateTooltip()
{
    deleteButton->setTooltip(
        keyboard::appendKeyDescription("Delete this plugin", services.shortcuts, "edit--delete"));
}

juce::Colour PluginInstanceComponent::getBackgroundColour() const
{
    // A missing processor overrides the bypass colour, and the selection shade is applied last to
    // whichever colour was chosen.
    juce::Colour colour(bypassed ? bypassedColour : activeColour);
    if (processor == nullptr)
        colour = juce::Colour(missingColour);
    return selected ? Theme::hoverShade(colour) : colour;
}

int PluginInstanceComponent::getTextWidth() const
{
    // The limit is the one at which resized drops the delete button, so the two must change
    // together. A slot 32 px wide leaves 24 px for the name, one 100 px wide leaves 78.
    return getWidth() <= narrowest ? getWidth() - 8 : getWidth() - 22;
}

void PluginInstanceComponent::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float w = bounds.getWidth(), h = bounds.getHeight();
    const auto background = getBackgroundColour();
    g.setColour(background);
    g.fillRoundedRectangle(bounds, corner);

    {
        // The clip lasts only for this block, so the outline and the name below are drawn without
        // it. It is needed because the icon's area reaches 10 px beyond the slot's top, left and
        // bottom.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addRoundedRectangle(1.0f, 1.0f, juce::jmax(w - 2.0f, 0.0f), juce::jmax(h - 2.0f, 0.0f), corner);
        g.reduceClipRegion(clip);
        if (auto icon = loadIcon("plugin/plugin.svg", getStyleColour(5).withAlpha(0.2f)))
            icon->drawWithin(g, {-10.0f, -10.0f, h + 20.0f, h + 20.0f},
                             juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

    // Dividing each channel by 1.4 gives a darker shade of the current fill, so the outline
    // follows each state: a red of 67 becomes about 48. Alpha is left as it is.
    const auto outline =
        juce::Colour::fromFloatRGBA(background.getFloatRed() / 1.4f, background.getFloatGreen() / 1.4f,
                                    background.getFloatBlue() / 1.4f, background.getFloatAlpha());
    g.setColour(outline);
    // The half-pixel inset centres the 1 px line on whole pixels, and jmax keeps the size from
    // going negative in a slot less than 1 px across.
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(w - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f), corner, 1.0f);

    g.setColour(getStyleColour(5));
    g.setFont(FontHolder::getInstance()->getBoldFont());
    g.drawText(name, 4, 0, getTextWidth(), getHeight(), juce::Justification::centredLeft, false);
}

void PluginInstanceComponent::resized()
{
    if (getWidth() > narrowest)
    {
        addAndMakeVisible(*deleteButton);
        deleteButton->setBounds(getWidth() - 20, (getHeight() - 20) / 2, 20, 20);
    }
    else
    {
        // This only takes the button out of the child list. The unique_ptr still owns it, so it
        // comes back once the slot is wide enough.
        removeChildComponent(deleteButton.get());
    }
}

bool PluginInstanceComponent::keyPressed(const juce::KeyPress& key)
{
    // Returning false passes an unmatched key on to the parent components.
    if (!services.shortcuts.matches("edit--activate", key))
        return false;
    openEditor();
    return true;
}

// The deletion waits for this posted message because it may destroy the slot, and with it the
// button that would still be in the middle of its click callback. JUCE drops the message if the
// slot has gone by then.
void PluginInstanceComponent::handleCommandMessage(int commandId)
{
    if (commandId == deleteCommand)
        deletePlugin();
}

void PluginInstanceComponent::openEditor()
{
    if (processor == nullptr)
        return;
    // Looked up by the plug-in's id at each opening, so a change to the list applies the next time
    // the window is opened.
    const bool dpiUnaware = services.dpiUnaware.contains(config.getPluginId());
    // The keys the plug-in's window leaves go to the editor window the slot is shown in.
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    auto& graph = services.mixer.getFilterGraph();
    graph.showEditor(graph.getNodeIdForProcessor(processor), editor, !dpiUnaware);
}

void PluginInstanceComponent::deletePlugin()
{
    // Everything below may delete this slot; keep what is needed on the stack.
    auto& mixer = services.mixer;
    auto& handler = services.actionHandler;
    // Read through the track now, since neither it nor any member may be touched once the action
    // has run.
    const auto trackId = track.getId();
    const int id = nodeId;

    services.selection.clear();
    auto compound = std::make_unique<CompoundAction>();
    // The detaching edits go in ahead of the removal, so they run while the node they refer to
    // still exists.
    addPluginDetachActions(*compound, mixer, services.patch, id, services.mappings);
    compound->add(mixer::makeRemoveNodeAction(mixer, trackId, id));
    handler.performAction(mixer::makeNotifyTrackAction(mixer, trackId, std::move(compound)), false);
}

void PluginInstanceComponent::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.selection)
    {
        // The selection broadcasts to all its listeners, so a slot whose own state is unchanged
        // skips the repaint.
        const bool now = services.selection.isNodeSelected(nodeId);
        if (now != selected)
        {
            selected = now;
            repaint();
        }
    }
    else if (&source == &config)
    {
        const bool nowBypassed = config.isBypassed();
        const auto nowName = config.getName();
        auto* nowProcessor = static_cast<juce::AudioProcessor*>(config.getInstance());
        if (nowBypassed != bypassed || nowName != name || nowProcessor != processor)
        {
            bypassed = nowBypassed;
            name = nowName;
            processor = nowProcessor;
            repaint();
        }
    }
    else if (&source == &services.shortcuts)
    {
        // The tooltip text includes the key assigned to the delete command, so it is built again
        // when the shortcuts change.
        updateTooltip();
    }
}
