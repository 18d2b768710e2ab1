#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Tag.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ActionHandler;
class ControllerMappings;

namespace juce
{
class KeyPress;
}

namespace controller
{
class Mapping;
}

namespace keyboard
{
class Shortcuts;
}

/**
    The editing state of controller mapping, and the learning of new mappings.

    Mapping mode makes mappable widgets show their mappings and lets the user pick
    one as the target; auto-mapping then maps the next source the user moves
    (a MIDI controller, a note-on, a host parameter, a computer key) onto that
    target, as one undoable edit each. While auto-mapping is on the collection is
    suspended, so existing mappings do not act while the user teaches new ones.

    The audio thread parks what it sees in one atomic slot per kind
    (noteMidiCc, noteMidiNote, notePluginParameter); three learn clients on the
    processor's "jobs" thread collect the slots every 100 ms and make the mapping
    under the message manager's lock. A later report within the same period
    replaces an earlier one.

    Broadcasts when mapping mode, auto-mapping or the target change and when a
    learnt mapping was made. Message thread, except where a member says otherwise.
    The collection, the jobs thread, the action handler and the key-binding table
    are borrowed and must outlive the mapper.
*/
class ControllerMapper : public Broadcaster, public Broadcaster::Listener
{
public:
    /** How often each learn client looks at its slot. */
    static constexpr int learnIntervalMs = 100;

    /** Both flags off, no target; adds the three learn clients to the jobs thread, due at once. */
    ControllerMapper(ControllerMappings& mappings, juce::TimeSliceThread& jobs, ActionHandler& actionHandler,
                     keyboard::Shortcuts& shortcuts);

    /**
        Stops listening, makes a learn client that waits for the message manager's lock
        give up, and removes the clients from the jobs thread. Message thread.
    */
    ~ControllerMapper() override;

    //==============================================================================
    /** Switching off also switches auto-mapping off and un-suspends the collection. Broadcasts on change. */
    void setMappingMode(bool on);
    bool isMappingMode() const noexcept;

    /**
        Suspends the collection while on. Does not switch mapping mode on: the caller does
        that first. Broadcasts on change.
    */
    void setAutoMapping(bool on);
    bool isAutoMapping() const noexcept;

    /** Replaces the picked sink and broadcasts, also when unchanged, while still holding the target's lock.
     */
    void setTarget(const controller::Tag& target);

    /** Any thread: a copy of the picked sink's tag (empty when none). */
    controller::Tag getTarget() const;
    bool hasTarget() const;

    /** A target is set and a sink provider is registered under its owner id. */
    bool isTargetValid() const;

    //==============================================================================
    /**
        Audio thread, for every controller message (numbers 0 to 127), every note-on and
        every host-parameter change. Parks the event for learning while auto-mapping is on,
        else does nothing. Channels are 1 to 16; the number keeps its low 8 bits. Lock-free,
        no allocation.
    */
    void noteMidiCc(int channel, int controllerNumber) noexcept;
    void noteMidiNote(int channel, int note) noexcept;
    void notePluginParameter(int index) noexcept;

    /**
        Maps a computer key onto the target while auto-mapping. Keys bound to "edit--undo",
        "edit--redo" and "windows--toggle-mappings" are left to their commands. Returns
        whether the key was used up (whether or not a mapping was made).
    */
    bool autoMapKeyPress(const juce::KeyPress& key);

    /**
        Adds a mapping from source to target as an undoable edit, unless that pair is mapped
        already; the mapper broadcasts when one was made. A pair that cannot be realised (no
        provider, an empty or stale target, no filter for the pair) makes nothing and records
        nothing. Message thread, or a thread holding the message manager's lock.
    */
    static void autoMap(const controller::Tag& source, const controller::Tag& target,
                        ControllerMappings& mappings, ControllerMapper& mapper, ActionHandler& actionHandler);

    /**
        Paints the mapping-mode overlay of one mappable widget: a purple highlight (stronger
        on the current target) and one label per mapping with the source's short
        description, as many as fit, then a marker for the rest. Paints nothing outside
        mapping mode.
    */
    void paintOverlay(juce::Graphics& g, juce::Rectangle<int> bounds, bool isCurrentTarget,
                      const std::vector<controller::Mapping*>& mappings) const;

    /** Where the overlay's labels of the given widths go in a widget's bounds. */
    struct OverlayLayout
    {
        std::vector<int> labelX;        ///< the left edge of each label drawn, in order
        std::optional<int> moreMarkerX; ///< the left edge of the marker for the labels that did not fit
    };

    /**
        Labels are placed from bounds.x + 4, 4 pixels apart, while each keeps 3 pixels to the
        right edge and, unless it is the last, leaves 21 pixels for a marker. The first label
        that does not fit is replaced by the marker, centred when no label fits at all.
    */
    static OverlayLayout layoutOverlay(juce::Rectangle<int> bounds, const std::vector<int>& labelWidths);

    /** From the collection: clears a target whose sink provider has gone, and broadcasts. */
    void broadcasterChanged(Broadcaster& changed) override;

private:
    class LearnClient;
    class MidiMapper;
    class PluginParameterMapper;
    struct KeyLearner;

    static std::int32_t parkedEvent(int channel, int number) noexcept;
    bool isTargetValidLocked() const;

    ControllerMappings& mappings;
    juce::TimeSliceThread& jobs;
    juce::CriticalSection targetLock;
    // Written on the message thread, read by the audio thread's note calls.
    std::atomic<std::uint8_t> mappingMode{0};
    std::atomic<std::uint8_t> autoMapping{0};
    controller::Tag target;
    std::unique_ptr<MidiMapper> ccMapper;
    std::unique_ptr<MidiMapper> noteMapper;
    std::unique_ptr<PluginParameterMapper> parameterMapper;
    std::unique_ptr<KeyLearner> keyLearner;

    JUCE_DECLARE_NON_COPYABLE(ControllerMapper)
};
