#pragma once

// The mixer page as the editor window makes it (page 5) over a real processor
// core, with helpers that add tracks and plug-ins and drive the names row with
// mouse events handed straight to it.

#include "ui/window/EditorRig.h"
#include "ui/window/PointerInput.h"

#include "core/document/DocumentState.h"
#include "core/document/UndoHandler.h"
#include "hosting/graph/AnyThreadPluginFormat.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackActions.h"
#include "patch/settings/MixerSettings.h"
#include "root/EditorState.h"
#include "ui/pages/mixer/BodyComp.h"
#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"
#include "ui/pages/mixer/MixerFrameContents.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/NamesComp.h"
#include "ui/pages/mixer/PluginsComp.h"
#include "ui/window/PagesContainer.h"

#include "support/StubProcessor.h"

#include <gtest/gtest.h>

#include <optional>

namespace mixerrig
{
/** Counts what the controller asks its handlers to show. */
struct ShowCounter : MixerFrame::Controller::EventHandler
{
    void showTracks(const std::vector<mixer::Track*>& tracks) override
    {
        ++trackCalls;
        shownTracks = tracks;
    }
    void showPluginRows(int first, int last) override
    {
        ++rowCalls;
        rows = {first, last};
    }
    int trackCalls = 0, rowCalls = 0;
    std::vector<mixer::Track*> shownTracks;
    std::pair<int, int> rows{-1, -1};
};

/** A press that JUCE counts as dragged since it went down. */
inline juce::MouseEvent draggedEvent(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, 1, true);
}

/** A file-less plug-in over the given buses, describing itself as given. */
class FakePlugin : public testsupport::StubOf<juce::AudioPluginInstance>
{
public:
    FakePlugin(const BusesProperties& buses, juce::PluginDescription description)
        : StubOf(buses), description(std::move(description))
    {
    }

    /** A plug-in whose format is named like it, and whose identifier is its name in lower case. */
    static juce::PluginDescription describeAs(const juce::String& name, int uniqueId, int inputs, int outputs)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = name;
        d.fileOrIdentifier = name.toLowerCase();
        d.uniqueId = uniqueId;
        d.numInputChannels = inputs;
        d.numOutputChannels = outputs;
        return d;
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override { d = description; }
    const juce::String getName() const override { return description.name; }

private:
    const juce::PluginDescription description;
};

/** Makes an Instance, without files, for descriptions of the format Instance::describe() names. */
template <typename Instance>
class InstanceFormat : public AnyThreadPluginFormat
{
public:
    juce::String getName() const override { return Instance::describe().pluginFormatName; }

protected:
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        callback(std::make_unique<Instance>(), {});
    }
};

class MixerPage : public testsupport::WindowFixture
{
protected:
    editorrig::EditorRig rig;

    UIEditor& window() { return rig.editor(); }
    MixerFrame& frame()
    {
        auto* page = dynamic_cast<MixerFrame*>(window().getPages().getOrCreatePage(5));
        if (page == nullptr)
            throw std::runtime_error("page 5 is no mixer frame");
        return *page;
    }
    mixer::Mixer& mixer() { return window().getMixer(); }
    mixer::Selection& selection() { return rig.getCore().getEditorState().getMixerSelection(); }
    MixerFrame::Controller& controller() { return frame().getController(); }
    MixerFrame::Configuration& configuration() { return frame().getConfiguration(); }
    BodyComp& body() { return frame().getContents().getBody(); }
    NamesComp& names() { return body().getNames(); }
    UndoHandler& undo() { return rig.getCore().getUndoHandler(); }
    bool isModified() { return rig.getCore().getDocumentState().isModified(); }

    /** The frame laid out at that size (not on the desktop). */
    void layOut(int width, int height) { frame().setBounds(0, 0, width, height); }

    /** Adds n tracks through the controller; returns the last one. */
    mixer::Track& addTracks(int n)
    {
        for (int i = 0; i < n; ++i)
            controller().addNewTrack();
        return *mixer().getTrack(mixer().getNumTracks() - 1);
    }

    /** A plug-in the known list does not offer: it stays missing, yet has its node and slot. */
    int addMissingPlugin(mixer::Track& track, const juce::String& name, int nodeId)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/nowhere/" + name + ".so";
        d.uniqueId = nodeId;
        window().getActionHandler().performAction(
            mixer::makeInsertPDNodeAction(mixer(), track.getId(), nodeId, d, -1), false);
        return nodeId;
    }

    /** Offers Instance's plug-in through a format of its own and inserts it into the track as that node;
        whether the insertion was done. */
    template <typename Instance>
    bool insertPlugin(mixer::Track& track, int nodeId)
    {
        window().getPluginFormatManager().addFormat(new InstanceFormat<Instance>());
        window().getKnownPluginList().addType(Instance::describe());
        return window().getActionHandler().performAction(
            mixer::makeInsertPDNodeAction(mixer(), track.getId(), nodeId, Instance::describe(), -1), false);
    }

    /** The distribution's synth, offered by the known list; nothing when it is not installed. */
    std::optional<juce::PluginDescription> offerSynth()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        for (auto* format : window().getPluginFormatManager().getFormats())
            if (format->getName() == "VST")
                format->findAllTypesForFile(found, "/usr/lib/vst/Kars-vst.so");
        if (found.isEmpty())
            return std::nullopt;
        window().getKnownPluginList().addType(*found.getFirst());
        return *found.getFirst();
    }

    std::vector<int> chain(const mixer::Track& track)
    {
        const auto order = track.getPluginOrder();
        return {order.begin(), order.end()};
    }

    /** Undoes everything, counting the steps. */
    int undoAll()
    {
        int n = 0;
        while (undo().canUndo())
        {
            undo().undo();
            ++n;
        }
        return n;
    }

    // Mouse events in the names row's coordinates.
    void press(int x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        pressedAt = {x, 10};
        names().mouseDown(pointerinput::mouseAt(names(), pressedAt, pressedAt, mods));
    }
    void drag(int x, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        names().mouseDrag(draggedEvent(names(), {x, 10}, pressedAt, mods));
    }
    void release(int x, juce::ModifierKeys mods = {})
    {
        names().mouseUp(pointerinput::mouseAt(names(), {x, 10}, pressedAt, mods));
    }

    juce::Point<int> pressedAt;
};

} // namespace mixerrig
