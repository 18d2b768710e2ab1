/*
 * Shows a track's sends as a scrolling stack of rows, with a button below that adds another. The
 * viewport owns the Container, which keeps one SendComp for each send and adds or drops rows on
 * the track's callbacks. Edits of mode and destination go out as actions on the mixer and are read
 * back from the track, through callbacks and once per frame, so a row follows changes made
 * elsewhere too. The amount lives in the first parameter of the send's processor: dragging writes
 * it directly, and the end of the drag records it in the history. A track that is about to go must
 * be announced through trackDisposing, which passes from the top component down to each row.
 */
#include "ui/pages/mixer/ChannelSendsComp.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/SetParameterAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeAccessors.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackActions.h"
#include "hosting/mixer/TrackSinks.h"
#include "hosting/mixer/UniqueIds.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/SinkProvider.h"
#include "ui/mappings/MappableComponent.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerKnobs.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

namespace
{
using Converter = const LexicalConverter<double>*;
// The default value of both the knob and the text slider, on their range of 0 to 1.
constexpr double unity = 0.8;
// Absorbs the rounding between the rotaries' doubles and the parameter's float: 0.8 comes back
// from a float about 0.00000001 off, well inside the tolerance, so the control is left alone.
constexpr double syncTolerance = 5e-6;
// Nodes whose plug-in identifier equals this string are the ones updateDestinations offers as
// targets.
const char* const trackInputIdentifier = "mixer-nodes-Track Input-0-54cfb075";

// Called on every frame, so it leaves the rotary untouched unless the value really differs.
void follow(AbstractRotary& rotary, double value)
{
    if (std::abs(rotary.getValue() - value) > syncTolerance)
        rotary.setValue(value, false);
}
} // namespace

//==============================================================================
PrePostRadioButton::PrePostRadioButton(int buttonId, juce::String t)
    : RadioButton(group, buttonId), text(std::move(t)),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-4)))
{
}

void PrePostRadioButton::paint(juce::Graphics& g)
{
    const float w = float(getWidth()), h = float(getHeight());
    // A selected button keeps this colour whatever the mouse does; the hover and pressed greys
    // apply to an unselected one.
    juce::Colour fill(0xffefc300);
    if (!isSelected())
        fill = juce::Colour(getVisualState() == over      ? 0xff888888u
                            : getVisualState() == pressed ? 0xff909090u
                                                          : 0xff808080u);
    g.setColour(fill);
    // A radius of half the height gives a pill: a button of 34 by 20 gets one of 28 by 14 with
    // radius 7. The jmax calls keep the size from going negative in a button smaller than 6
    // pixels.
    g.fillRoundedRectangle(3.0f, 3.0f, juce::jmax(w - 6.0f, 0.0f), juce::jmax(h - 6.0f, 0.0f),
                           (h - 6.0f) / 2.0f);
    g.setFont(font);
    g.setColour(juce::Colour(0xff202020));
    g.drawText(text, getLocalBounds(), juce::Justification::centred, false);
    if (shouldDrawFocus())
    {
        g.setColour(getStyleColour(4));
        g.drawRoundedRectangle(1.5f, 1.5f, w - 3.0f, h - 3.0f, (h - 2.0f) / 2.0f, 2.0f);
    }
}

//==============================================================================
ChannelSendsComp::SendComp::SendComp(int id, mixer::Track& t, const MixerFrame::Services& s)
    : sendId(id), track(t), services(s), preButton(std::make_unique<PrePostRadioButton>(0, "PRE")),
      postButton(std::make_unique<PrePostRadioButton>(1, "POST")),
      destinations(component::makeFlatDropDown()), deleteButton(component::makeCloseButton())
{
    // The tag names this send as a mapping target by the owner's id and the send's id.
    // handleCommandMessage builds the same tag to find the mappings that must go with the send, so
    // the two have to stay alike.
    const auto tag = mixer::makeTrackSendTag(track.getSinkProvider().getOwnerId(), sendId);
    const Converter converter = lexical::iec268dB();
    if (services.localMappings != nullptr)
        knob = std::make_unique<MappableComponent<SendAmountRotary, Converter>>(
            tag, *services.localMappings, services.shortcuts, converter);
    else
        knob = std::make_unique<SendAmountRotary>(converter);
    knob->setDefaultValue(unity);
    knob->setOrientation(0);
    knob->setDragMode(0);
    text = std::make_unique<SendTextSlider>(converter);
    text->setOrientation(0);
    text->setDefaultValue(unity);

    attachDestination();
    services.perFrame.addListener(this);
    track.addListener(this);
    updateDestinations();
    destinations->setCallback(this);

    // Interval and range are in place before the first values are copied in below.
    knob->setInterval(0.01, false);
    knob->setSnapMode(0, false);
    knob->setMinimum(0.0, false);
    knob->setMaximum(1.0, false);
    text->setInterval(0.01, false);
    text->setSnapMode(0, false);
    showMode();
    destinations->setSelectedId(track.getSendDestination(sendId), false);
    // Without a processor both rotaries keep the values they were built with. A processor without
    // parameters yields null at index 0, as JUCE's Array does when out of range, and counts as 0.
    if (auto* n = node())
    {
        follow(*knob, n->getParameters()[0] != nullptr ? n->getParameters()[0]->getValue() : 0.0);
        follow(*text, knob->getValue());
    }

    // The controls get this object as their listener after their first state is set, so filling
    // them in cannot be taken for an edit by the user.
    preButton->addListener(this);
    postButton->addListener(this);
    destinations->addListener(this);
    knob->addListener(this);
    text->addListener(this);
    deleteButton->addListener(this);
    setTooltips();
    services.shortcuts.addListener(this);

    knob->setExplicitFocusOrder(1);
    text->setExplicitFocusOrder(2);
    preButton->setExplicitFocusOrder(3);
    postButton->setExplicitFocusOrder(4);
    deleteButton->setExplicitFocusOrder(5);
    destinations->setExplicitFocusOrder(6);
    text->setWantsKeyboardFocus(false);
}

ChannelSendsComp::SendComp::~SendComp()
{
    services.shortcuts.removeListener(this);
    // The pointer is null if trackDisposing has already let go of the destination, so a track that
    // is gone is not touched here.
    if (destinationTrack != nullptr)
        destinationTrack->removeListener(this);
    services.perFrame.removeListener(this);
    track.removeListener(this);
    preButton->removeListener(this);
    postButton->removeListener(this);
    destinations->removeListener(this);
    destinations->setCallback(nullptr);
    knob->removeListener(this);
    text->removeListener(this);
    deleteButton->removeListener(this);
}

DropDown& ChannelSendsComp::SendComp::getDestinationBox() noexcept
{
    return *destinations;
}

// Looked up anew at each use instead of being kept, since the send may have no processor; callers
// must check for null.
juce::AudioProcessor* ChannelSendsComp::SendComp::node() const
{
    return services.mixer.getFilterGraph().getPluginInstance(sendId);
}

void ChannelSendsComp::SendComp::setTooltips()
{
    preButton->setTooltip("Use pre-fader send");
    postButton->setTooltip("Use post-fader send");
    destinations->setTooltip("Select the destination for this send");
    knob->setTooltip("Set the amount of signal to be sent to the destination");
    text->setTooltip("Set the amount of signal to be sent to the destination");
    deleteButton->setTooltip("Delete this send");
}

// Keeps this row listening to the track that owns the send's target node, so that routingChanged
// hears of it. Call it after each change of destination; when the owner is the same it does
// nothing.
void ChannelSendsComp::SendComp::attachDestination()
{
    auto* now = services.mixer.findTrackOwningNode(track.getSendDestination(sendId));
    if (now == destinationTrack)
        return;
    // The row's own track is registered once by the constructor. Were it also the destination,
    // removing it here would undo that registration and cut off the mode and destination
    // callbacks.
    if (destinationTrack != nullptr && destinationTrack != &track)
        destinationTrack->removeListener(this);
    destinationTrack = now;
    if (destinationTrack != nullptr && destinationTrack != &track)
        destinationTrack->addListener(this);
}

// Has to run while the track still exists: a pointer kept past that point would be used by
// attachDestination or by the destructor. The row's own track keeps its registration, which the
// destructor removes.
void ChannelSendsComp::SendComp::trackDisposing(mixer::Track& gone)
{
    if (destinationTrack != &gone)
        return;
    if (destinationTrack != &track)
        destinationTrack->removeListener(this);
    destinationTrack = nullptr;
}

void ChannelSendsComp::SendComp::showMode()
{
    // Any mode other than postFader shows as PRE.
    const bool post = track.getSendMode(sendId) == mixer::Track::Send::postFader;
    auto& on = post ? *postButton : *preButton;
    auto& off = post ? *preButton : *postButton;
    off.deselect();
    on.setSelected(false);
}

// Rebuilds the list from the graph. Each item's id is the target's node id, which lets
// dropDownChanged pass the chosen id straight on as the destination; 0 stands for no destination.
void ChannelSendsComp::SendComp::updateDestinations()
{
    std::vector<DropDown::Item> items{DropDown::Item::item(0, "None")};
    auto& graph = services.mixer.getFilterGraph();
    for (const int id : graph.getNodeIds())
    {
        // Leaves out the nodes of the row's own track, so a track is not offered as a target for
        // its own send.
        if (track.containsNode(id))
            continue;
        auto* instance = graph.getPluginInstance(id);
        if (instance == nullptr ||
            instance->getPluginDescription().createIdentifierString() != trackInputIdentifier)
            continue;
        auto* owner = services.mixer.findTrackOwningNode(id);
        // The owning track's name is preferred; a node that no track owns appears under its
        // processor's name.
        items.push_back(DropDown::Item::item(id, owner != nullptr ? owner->getName() : instance->getName()));
    }
    destinations->setItems(std::move(items));
    // The new items need the selection set again, and the track's value is the one that counts.
    destinations->setSelectedId(track.getSendDestination(sendId), false);
}

void ChannelSendsComp::SendComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff2b2e37));
    g.setColour(juce::Colour(0xff101010));
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void ChannelSendsComp::SendComp::place(juce::Component& c, juce::Rectangle<int> bounds)
{
    // Adds the control only when it is not already a child, since this runs at every resize.
    if (c.getParentComponent() != this)
        addAndMakeVisible(c);
    c.setBounds(bounds);
}

void ChannelSendsComp::SendComp::takeOut(juce::Component& c)
{
    // Removing the child does not delete it: the row still owns the control, and place can bring
    // it back when the column widens.
    if (c.getParentComponent() == this)
        removeChildComponent(&c);
}

// Controls come and go with the column's width, and the destination box always stays. At 92 wide
// the row has the knob, the delete button and the box; the text slider joins from 94 and the PRE
// and POST buttons from 128.
void ChannelSendsComp::SendComp::resized()
{
    const int w = getWidth();
    place(*destinations, {2, 36, w - 4, 18});
    if (w > 35)
        place(*knob, {3, 3, 30, 30});
    else
        takeOut(*knob);
    if (w > 93)
        place(*text, {36, 18, 74, 16});
    else
        takeOut(*text);
    if (w > 127)
    {
        place(*preButton, {36, 0, 34, 20});
        place(*postButton, {70, 0, 40, 20});
    }
    else
    {
        takeOut(*preButton);
        takeOut(*postButton);
    }
    // From 56 on, the button's left edge is at 36 or beyond, clear of the knob, which ends at 33.
    if (w > 55)
        place(*deleteButton, {w - 20, 0, 20, 20});
    else
        takeOut(*deleteButton);
}

void ChannelSendsComp::SendComp::handleCommandMessage(int commandId)
{
    // Deletion comes in as a posted command, so it runs from the message loop and not inside the
    // callback that asked for it.
    if (commandId != deleteCommand)
        return;
    auto& mixer = services.mixer;
    auto& mappings = services.mappings;
    auto compound = std::make_shared<CompoundAction>();
    const auto tag = mixer::makeTrackSendTag(track.getSinkProvider().getOwnerId(), sendId);
    // Removing the mappings and removing the send share one compound action, so they are carried
    // out and undone together.
    for (const int index : mappings.findBySink(tag))
        compound->add(mappings.makeRemoveAction(index));
    compound->add(mixer::makeTrackAction(mixer, track.getId(), mixer::makeRemoveSendCommand(track, sendId)));
    // Keep this last: removing the send leads to Container::sendRemoved, which deletes this row.
    services.actionHandler.performAction(compound, false);
}

void ChannelSendsComp::SendComp::radioButtonSelected(mivo::RadioButton*, int, int buttonId)
{
    const int now = track.getSendMode(sendId);
    const int wanted = buttonId == 1 ? mixer::Track::Send::postFader : mixer::Track::Send::preFader;
    // Selecting the mode the track already has creates no action, so the history gets no empty
    // steps.
    if (now == wanted)
        return;
    services.actionHandler.performAction(
        mixer::makeTrackAction(services.mixer, track.getId(),
                               mixer::makeSetSendModeCommand(sendId, now, wanted)),
        false);
}

void ChannelSendsComp::SendComp::dropDownChanged(DropDown*, int selectedId)
{
    // The command carries the old destination beside the new one, which is what undoing needs.
    services.actionHandler.performAction(
        mixer::makeTrackAction(
            services.mixer, track.getId(),
            mixer::makeSetSendDestinationCommand(sendId, track.getSendDestination(sendId), selectedId)),
        false);
}

void ChannelSendsComp::SendComp::rotaryDragStarted(AbstractRotary* rotary)
{
    // Shared by the knob and the text slider; rotaryDragEnded uses it as the old value of the
    // recorded step.
    dragStartValue = rotary->getValue();
}

// Writes the parameter at once, so the change is heard during the drag. The other rotary is not
// set here; it catches up at the next onFrame.
void ChannelSendsComp::SendComp::rotaryValueChanged(AbstractRotary*, double newValue)
{
    if (auto* n = node())
        if (auto* parameter = n->getParameters()[0])
            parameter->setValueNotifyingHost(float(newValue));
}

void ChannelSendsComp::SendComp::rotaryDragEnded(AbstractRotary* rotary)
{
    // Without a processor nothing changed, so nothing is recorded.
    if (node() == nullptr)
        return;
    // The parameter already holds the final value, so the action is added to the history and not
    // performed. A drag from 0.8 to 0.5 becomes one step with those two values, however many
    // changes lay between.
    services.actionHandler.addToHistory(
        std::make_shared<SetParameterAction>(
            mixer::makeSendNodeAccessor(services.mixer, track.getId(), sendId), 0, float(dragStartValue),
            float(rotary->getValue())),
        true);
}

// Polls the mode, the destination and the amount. The parameter can change without any track
// callback, and this is where the rotaries pick that up.
void ChannelSendsComp::SendComp::onFrame()
{
    showMode();
    if (destinations->getSelectedId() != track.getSendDestination(sendId))
        destinations->setSelectedId(track.getSendDestination(sendId), false);
    // A send without a processor keeps showing its last value.
    if (auto* n = node())
        if (auto* parameter = n->getParameters()[0])
        {
            follow(*knob, parameter->getValue());
            follow(*text, parameter->getValue());
        }
}

void ChannelSendsComp::SendComp::sendModeChanged(mixer::Track* changed, int, int)
{
    // The row may also be listening to its destination track, whose own sends are of no concern
    // here.
    if (changed == &track)
        onFrame();
}

void ChannelSendsComp::SendComp::sendDestinationChanged(mixer::Track* changed, int, int)
{
    if (changed != &track)
        return;
    // The drop-down is brought up to date first; then the listener moves to the new destination's
    // track.
    onFrame();
    attachDestination();
}

void ChannelSendsComp::SendComp::routingChanged(mixer::Track* changed)
{
    // Refreshes the list, and with it the name shown, when the destination track reports a change.
    if (changed != nullptr && changed == destinationTrack && changed != &track)
        updateDestinations();
}

void ChannelSendsComp::SendComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.shortcuts)
        setTooltips();
}

//==============================================================================
ChannelSendsComp::Container::Container(mixer::Track& t, const MixerFrame::Services& s) : track(t), services(s)
{
    for (int i = 0; i < track.getNumSends(); ++i)
        addSend(track.getSendId(i));
    track.addListener(this);
}

ChannelSendsComp::Container::~Container()
{
    track.removeListener(this);
    // The rows go while the track and the services they unregister from are still referenced here.
    sends.clear();
}

void ChannelSendsComp::Container::addSend(int sendId)
{
    auto send = std::make_unique<SendComp>(sendId, track, services);
    addAndMakeVisible(*send);
    sends.push_back(std::move(send));
}

void ChannelSendsComp::Container::resized()
{
    // Rows stack without gaps in the order of the vector. They stop one pixel short of the right
    // edge so as not to cover the vertical line that ChannelSendsComp::paint draws there.
    for (size_t i = 0; i < sends.size(); ++i)
        sends[i]->setBounds(0, sendHeight * static_cast<int>(i), getWidth() - 1, sendHeight);
}

void ChannelSendsComp::Container::trackDisposing(mixer::Track& gone)
{
    for (auto& send : sends)
        send->trackDisposing(gone);
}

void ChannelSendsComp::Container::sendAdded(mixer::Track*, int sendId)
{
    addSend(sendId);
    // Adding a child leaves the container's size as it was, so JUCE makes no resized call by
    // itself; without this one the new row would have no bounds.
    resized();
}

void ChannelSendsComp::Container::sendRemoved(mixer::Track*, int sendId)
{
    for (auto it = sends.begin(); it != sends.end(); ++it)
        if ((*it)->getSendId() == sendId)
        {
            // Erasing invalidates the iterator, so the loop must end here. The rows below then
            // move up in resized.
            sends.erase(it);
            break;
        }
    resized();
}

//==============================================================================
ChannelSendsComp::ChannelSendsComp(mixer::Track& t, const MixerFrame::Services& s)
    : track(t), services(s), addButton(component::makeFullAddButton()),
      viewport(std::make_unique<juce::Viewport>())
{
    auto owned = std::make_unique<Container>(track, services);
    container = owned.get();
    viewport->setScrollBarThickness(8);
    addAndMakeVisible(*addButton);
    addButton->addListener(this);
    // The viewport takes over ownership of the container; the raw pointer kept in the member is
    // valid until the viewport is destroyed.
    viewport->setViewedComponent(owned.release(), true);
    addAndMakeVisible(*viewport);
    track.addListener(this);
    updateTooltip();
    services.shortcuts.addListener(this);
}

ChannelSendsComp::~ChannelSendsComp()
{
    services.shortcuts.removeListener(this);
    track.removeListener(this);
    addButton->removeListener(this);
    // Deletes the container and its rows too, whose destructors still use the track and the
    // services.
    viewport.reset();
    addButton.reset();
}

void ChannelSendsComp::trackDisposing(mixer::Track& gone)
{
    container->trackDisposing(gone);
}

void ChannelSendsComp::updateTooltip()
{
    addButton->setTooltip(
        keyboard::appendKeyDescription("%BOLD%Add a new send routing from the track.\n\nA send allows a "
                                       "portion of this track to be sent to another "
                                       "track for further processing, typically for reverb or delay effects.",
                                       services.shortcuts, "mixer--add-new-send"));
}

void ChannelSendsComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1a1a28));
    g.setColour(Theme::getInstance()->getColour(0));
    g.fillRect(getWidth() - 1, 0, 1, getHeight());
    g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void ChannelSendsComp::resized()
{
    // The lowest 22 pixels belong to the add button. At a height of 134 the viewport ends at 112
    // and the button spans 114 to 132; below 22 the viewport's height stays at 0.
    viewport->setBounds(0, 0, getWidth(), juce::jmax(getHeight() - 22, 0));
    addButton->setBounds(getWidth() - 20, getHeight() - 20, 18, 18);
    // Comes after the viewport's bounds are set, because it measures the visible width.
    sizeContainer();
}

void ChannelSendsComp::sizeContainer()
{
    // The room beside a vertical scroll bar, whether or not the container fills it yet (the visible area of a
    // container still 0 wide would be 0 too); a scroll bar that comes or goes with the new height changes it.
    container->setSize(container->getWidth(), container->getNumSends() * sendHeight);
    // Measured after the height is set, since the height decides whether a vertical bar shows. A
    // viewport 150 wide gives 150 while the rows fit and 142 once the 8 pixel bar appears.
    const int before = viewport->getMaximumVisibleWidth();
    container->setSize(before, container->getHeight());
    // Setting the width can itself change the bars: a container that was too wide may have brought
    // up a horizontal bar, whose lost height called for a vertical one. One further pass takes up
    // the new width.
    if (viewport->getMaximumVisibleWidth() != before)
        container->setSize(viewport->getMaximumVisibleWidth(), container->getHeight());
}

void ChannelSendsComp::pushButtonClicked(mivo::PushButton*)
{
    auto& selection = services.selection;
    const int n = selection.getNumSelectedTracks();
    if (n == 0)
        return;
    // The new send goes to the last track of the selection; with an empty selection the click does
    // nothing.
    auto* target = selection.getSelectedTrack(n - 1);
    mixer::UniqueIds ids(services.mixer, MixerFrame::Controller::firstFreshId);
    services.actionHandler.performAction(
        mixer::makeTrackAction(services.mixer, target->getId(), mixer::makeAddSendCommand(ids.next())),
        false);
}

void ChannelSendsComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.shortcuts)
        updateTooltip();
}
