/*
 * Builds the page's shared objects and wires them together, then routes presses and keys to them.
 * A press points the sidebar at the mixer and settles who gets the keyboard focus; a key is
 * compared with the shortcuts in turn and the first match goes to the controller, the
 * configuration or the selection. The views hold references to the shared objects, so those are
 * made before the views and destroyed after them.
 */
#include "ui/pages/mixer/MixerFrame.h"

#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "ui/pages/mixer/BodyComp.h"
#include "ui/pages/mixer/LanesToolbar.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"
#include "ui/pages/mixer/MixerFrameContents.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "ui/pages/mixer/PluginsBrowser.h"
#include "ui/sidebar/MixerPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/properties/PropertiesSourceList.h"

namespace
{
constexpr int toolbarHeight = 30;

/** The slot under the point, by bounds alone: slots and their lanes let clicks through to the row below. */
PluginInstanceComponent* findSlotAt(juce::Component& parent, juce::Point<int> at)
{
    // Runs from the last child to the first, which in JUCE is front to back, so of two overlapping
    // slots the one drawn on top is found.
    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent.getChildComponent(i);
        if (!child->isVisible() || !child->getBounds().contains(at))
            continue;
        if (auto* slot = dynamic_cast<PluginInstanceComponent*>(child))
            return slot;
        // The point is moved into the child's own coordinates: (50, 40) in a child placed at (30,
        // 10) becomes (20, 30). When nothing is found inside, the search goes on with the siblings
        // behind.
        if (auto* inner = findSlotAt(*child, at - child->getPosition()))
            return inner;
    }
    return nullptr;
}

void zeroPeaks(juce::AudioProcessor* processor)
{
    // The cast gives null for a null processor as well as for one of another type, so callers need
    // not check what they pass.
    if (auto* meter = dynamic_cast<mixer::nodes::DigitalLevelMeterNode*>(processor))
    {
        meter->getPeak(false)->store(0.0f, std::memory_order_relaxed);
        meter->getPeak(true)->store(0.0f, std::memory_order_relaxed);
    }
}
} // namespace

MixerFrame::MixerFrame(const Services& servicesToUse) : services(servicesToUse)
{
    auto& browserSettings = services.settings.getGroup("browser");
    configuration =
        std::make_unique<Configuration>(browserSettings, services.mixerSettings, services.markModified);
    // The controller below is handed references to the configuration and the cursor, so both must
    // exist before it.
    cursor = std::make_unique<Cursor>();
    controller =
        std::make_unique<Controller>(services.mixer, services.patch, services.mappings, services.selection,
                                     services.actionHandler, *configuration, *cursor, services.clipboard);
    propertiesSource =
        std::make_unique<MixerPropertiesSource>(services.mixer, services.selection, services.sheets);
    toolbar = std::make_unique<LanesToolbar>(services, *configuration);
    contents = std::make_unique<Contents>(
        browserSettings, *configuration,
        std::make_unique<BodyComp>(services, *configuration, *controller, *cursor),
        std::make_unique<PluginsBrowser>(browserSettings, *controller, services.mixer.getFilterGraph(),
                                         services.openPluginSettings));

    services.sources.add(propertiesSource.get());
    addAndMakeVisible(*toolbar);
    addAndMakeVisible(*contents);
    // With true the presses on nested children arrive in mouseDown too, not just those on the
    // frame's bare area.
    addMouseListener(this, true);
    setWantsKeyboardFocus(true);
}

MixerFrame::~MixerFrame()
{
    // The list was given a plain pointer, so the source is taken out before it is destroyed.
    services.sources.remove(propertiesSource.get());
    removeMouseListener(this);
    // The contents go first: their destructor still unregisters from the configuration and stores
    // the browser width. The configuration goes last, storing the browser's visibility as it does.
    contents.reset();
    toolbar.reset();
    propertiesSource.reset();
    controller.reset();
    cursor.reset();
    configuration.reset();
}

void MixerFrame::resized()
{
    // A page lower than the toolbar gives it all the height: at 20 pixels the toolbar gets 20 and
    // the contents 0, never a negative height.
    const int top = juce::jmin(getHeight(), toolbarHeight);
    toolbar->setBounds(0, 0, getWidth(), top);
    contents->setBounds(0, top, getWidth(), juce::jmax(getHeight() - toolbarHeight, 0));
}

void MixerFrame::mouseDown(const juce::MouseEvent& e)
{
    showProperties();
    // Keys reach the mixer's commands only while the page has the focus. A slot lets its clicks through to
    // the lane, yet takes the focus for its own key; a widget that wants the focus takes it itself.
    if (auto* slot = findSlotAt(*this, e.getEventRelativeTo(this).getPosition()))
    {
        // Returning here keeps the page from taking the focus back from the slot below.
        slot->grabKeyboardFocus();
        return;
    }
    if (e.eventComponent != nullptr && !e.eventComponent->getWantsKeyboardFocus())
        grabKeyboardFocus();
}

void MixerFrame::showProperties()
{
    services.display.setSource(propertiesSource.get());
}

void MixerFrame::resetMeters()
{
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
        zeroPeaks(mixer.getTrack(i)->getMeterNode());
    // The master's meter is asked for only once the default nodes exist.
    if (mixer.haveDefaultNodes())
        zeroPeaks(mixer.getMasterMeterNode());
}

bool MixerFrame::keyPressed(const juce::KeyPress& key)
{
    auto& keys = services.shortcuts;
    auto& selection = services.selection;
    auto& config = *configuration;
    // Delete, copy and cut return false without a selected track, so the key travels on to the
    // parent component. The other commands consume their key even when nothing changes.
    const bool anyTrack = selection.getNumSelectedTracks() > 0;

    if (keys.matches("edit--delete", key))
    {
        if (!anyTrack)
            return false;
        controller->deleteSelectedTracks();
        return true;
    }
    if (keys.matches("edit--copy", key))
    {
        if (!anyTrack)
            return false;
        controller->copyTracks();
        return true;
    }
    if (keys.matches("edit--cut", key))
    {
        if (!anyTrack)
            return false;
        // Copied first, because the tracks are gone after the deletion.
        controller->copyTracks();
        controller->deleteSelectedTracks();
        return true;
    }
    if (keys.matches("edit--paste", key))
    {
        controller->paste(false);
        return true;
    }
    if (keys.matches("edit--duplicate", key))
    {
        controller->duplicateTracks();
        return true;
    }
    if (keys.matches("mixer--toggle-sends", key))
    {
        // The four row toggles change the document's settings and mark it modified.
        config.setShowSends(!config.showSends);
        return true;
    }
    if (keys.matches("mixer--toggle-io-routings", key))
    {
        config.setShowIo(!config.showIo);
        return true;
    }
    if (keys.matches("mixer--toggle-channel-strips", key))
    {
        config.setShowChannelStrip(!config.showChannelStrip);
        return true;
    }
    if (keys.matches("mixer--toggle-master", key))
    {
        config.setShowMaster(!config.showMaster);
        return true;
    }
    if (keys.matches("mixer--add-new-track", key))
    {
        controller->addNewTrack();
        return true;
    }
    if (keys.matches("mixer--add-new-send", key))
    {
        controller->addNewSend();
        return true;
    }
    // The arrows are tested after the shortcuts above, so one of those bound to an arrow key wins.
    // Shift is passed on to the controller.
    if (keyboard::isLeftKey(key))
    {
        controller->selectPreviousTrack(key.getModifiers().isShiftDown());
        return true;
    }
    if (keyboard::isRightKey(key))
    {
        controller->selectNextTrack(key.getModifiers().isShiftDown());
        return true;
    }
    if (keys.matches("edit--select-all", key))
    {
        bool changed = false;
        auto& mixer = services.mixer;
        // selectTrack stands before the "||" so that it runs for every track; the other way round,
        // the first change would short-circuit the rest. Listeners then hear one broadcast, or
        // none if all were selected already.
        for (int i = 0; i < mixer.getNumTracks(); ++i)
            changed = selection.selectTrack(mixer.getTrack(i), false, false) || changed;
        if (changed)
            selection.broadcast();
        return true;
    }
    if (keys.matches("mixer--toggle-plugin-palette", key))
    {
        // Unlike the row toggles this leaves the document unmodified, as the pane's visibility
        // belongs to the editor's settings.
        config.setBrowserVisible(!config.browserVisible);
        return true;
    }
    if (keys.matches("mixer--add-plugin", key))
    {
        controller->showPluginBrowser();
        return true;
    }
    if (keys.matches("mixer--toggle-track-mute", key))
    {
        // 0 stands for mute and 1, below, for solo.
        controller->toggleMuteSolo(0);
        return true;
    }
    if (keys.matches("mixer--toggle-track-solo", key))
    {
        controller->toggleMuteSolo(1);
        return true;
    }
    return false;
}
