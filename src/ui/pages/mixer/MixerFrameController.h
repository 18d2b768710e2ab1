#pragma once

#include "ui/pages/mixer/MixerFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class AbstractAction;

/**
    The mixer page's one editing object: the rows, the key handler and the
    browser call it; it builds undoable actions from the mixer engine's
    factories, performs each as one step through the action handler (melding
    off), then adjusts the selection and tells its event handlers what to bring
    into view. A step the handler refuses stops the operation: no selection
    change and no notification follow.

    Message thread. Everything it is given outlives it.
*/
class MixerFrame::Controller
{
public:
    /** Told what to bring into view; every operation does nothing by default. */
    class EventHandler
    {
    public:
        virtual ~EventHandler() = default;
        virtual void showTracks(const std::vector<mixer::Track*>&) {}
        /** Rows are 0-based slots of a track's chain. */
        virtual void showPluginRows(int /*first*/, int /*last*/) {}
        virtual void focusPluginSearch() {}
    };

    /** The first node id handed out for new tracks, sends and plug-ins. */
    static constexpr int firstFreshId = 100;

    Controller(mixer::Mixer& mixer, Patch& patch, ControllerMappings& mappings, mixer::Selection& selection,
               ActionHandler& actionHandler, Configuration& configuration, Cursor& cursor,
               juce::String& clipboard);

    /** Appends; handlers must remove themselves before they die. Safe during a notification. */
    void addEventHandler(EventHandler* handler);
    /** Safe during a notification: the entry is emptied and the list compacted afterwards. */
    void removeEventHandler(EventHandler* handler);

    void notifyShowTracks(const std::vector<mixer::Track*>& tracks);
    void notifyShowPluginRows(int first, int last);
    void notifyFocusPluginSearch();

    // Tracks.
    /** Ignores an index outside the tracks; otherwise selects the track (alone unless adding) and shows it.
     */
    void selectTrack(int trackIndex, bool addToSelection);
    void selectPreviousTrack(bool addToSelection);
    void selectNextTrack(bool addToSelection);
    void addNewTrack();
    void addNewSend();
    /** 0 mute, 1 solo: all selected tracks on unless they all are, as one step. */
    void toggleMuteSolo(int parameterIndex);
    void deleteSelectedTracks();

    // The clipboard, duplication and copy by drag: every edit one undo step, the pasted items then the
    // selection and shown. Payloads from the clipboard are checked first (see MixerClipboard.h).
    /** The selected tracks to the clipboard as "TRACKS", in display order; nothing without a selection. */
    void copyTracks();
    /** The plug-ins to the clipboard as "PLUGINS", in chain order with their track offsets. */
    void copyPlugins(const std::vector<int>& nodeIds);
    /**
        Plug-ins when the clipboard holds "PLUGINS" (nothing on an empty mixer; never falls through to
        tracks), else tracks when it holds "TRACKS", else nothing. fromPluginLanes: the plug-in lanes' keys.
    */
    void paste(bool fromPluginLanes);
    /**
        The clipboard's plug-ins: at the shown cursor; else, from the lanes with a plug-in selected, in front
        of the last selected one; else appended to the most recently selected track (the first without).
    */
    void pastePlugins(bool fromPluginLanes);
    /** The clipboard's tracks at the rightmost selected track (pushing it right), else appended. */
    void pasteTracks();
    /** Copies of the selected tracks right after the rightmost of them, then selected. */
    void duplicateTracks();
    /** Copies of the plug-ins right after the last of them in each of their tracks, then selected. */
    void duplicatePlugins(const std::vector<int>& nodeIds);
    /** Copies of the selected plug-ins into the track at the slot, keeping their distance in tracks. */
    void copyPluginsTo(int slotIndex, mixer::Track& destination);

    // Plug-ins.
    void insertPlugin(mixer::Track& track, int slotIndex, const juce::PluginDescription& description);
    /** One step; ids that no track holds are left out. */
    void removePlugins(const std::vector<int>& nodeIds);
    /** Moves the track's selected plug-ins to the slot; nothing recorded when the order stays. */
    void movePluginsWithinTrack(int slotIndex, mixer::Track& track);
    void showPluginBrowser();

    mixer::Mixer& getMixer() noexcept { return mixer; }
    Patch& getPatch() noexcept { return patch; }
    ControllerMappings& getMappings() noexcept { return mappings; }
    mixer::Selection& getSelection() noexcept { return selection; }
    ActionHandler& getActionHandler() noexcept { return actionHandler; }
    Configuration& getConfiguration() noexcept { return configuration; }
    Cursor& getCursor() noexcept { return cursor; }
    juce::String& getClipboard() noexcept { return clipboard; }

private:
    template <typename Call>
    void notifyAll(Call&& call);
    void selectAndShow(mixer::Track& track, bool addToSelection);
    /** Performs a track paste of the payload at the index; selects and shows the pasted tracks. */
    void pasteTracksAt(const juce::String& payload, int index);
    /** Performs a plug-in paste of the payload from the track index at the slot (-1 appends). */
    void pastePluginsAt(const juce::String& payload, int trackIndex, int slotIndex);
    /** Performs a finished plug-in paste; on success selects the new plug-ins and shows them. */
    void performPluginPaste(std::unique_ptr<AbstractAction> action, const std::vector<int>& newIds,
                            const std::vector<int>& trackIndexes);

    mixer::Mixer& mixer;
    Patch& patch;
    ControllerMappings& mappings;
    mixer::Selection& selection;
    ActionHandler& actionHandler;
    Configuration& configuration;
    std::vector<EventHandler*> handlers;
    int notifying = 0;
    bool compact = false;
    Cursor& cursor;
    juce::String& clipboard;

    JUCE_DECLARE_NON_COPYABLE(Controller)
};
