#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "hosting/mixer/Track.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <map>
#include <memory>

class LanesLayout;
class NamesComp;
class PluginsComp;
class TrackDragOverlay;

/**
    The mixer body: every track a column, the mixer's aspects rows across all
    columns. From the top: the names (29 px), the input routings (92), the
    plug-in lanes (the rest, scrolling vertically), the sends (134), the
    channel strips (172) and the output routings (92); the master panel (92
    wide) stands at the right beside the lower rows and a horizontal scroll
    bar under everything scrolls all columns together.

    An optional row is shown when the configuration wants it and its fit flag
    (written here from the height) says it has room; rows claim room in the
    order input, strips, sends, output, each only when strictly more than its
    height is left.
    Scrolls to show tracks and plug-in rows when the controller asks.
    Message thread.
*/
class BodyComp : public juce::Component,
                 private Broadcaster::Listener,
                 public MixerFrame::Controller::EventHandler
{
public:
    static constexpr int namesHeight = 29;
    static constexpr int ioHeight = 92;
    static constexpr int sendsHeight = 134;
    static constexpr int stripsHeight = 172;
    static constexpr int masterWidth = 92;
    static constexpr int pluginRowHeight = 38;
    static constexpr int lastTrackReserve = 34;

    /** Watches every track's routing and chain: broadcasts on each change and when the mixer broadcasts. */
    class LanesWatcher : public Broadcaster,
                         private Broadcaster::Listener,
                         private Disposer<mixer::Track*>::Listener
    {
    public:
        explicit LanesWatcher(mixer::Mixer& mixer);
        ~LanesWatcher() override;

        int getNumWatched() const noexcept { return static_cast<int>(watchers.size()); }

    private:
        class LaneWatcher;
        void broadcasterChanged(Broadcaster&) override;
        void disposing(mixer::Track* track) override;
        void addMissing();

        mixer::Mixer& mixer;
        std::map<mixer::Track*, std::unique_ptr<LaneWatcher>> watchers;
    };

    /** A backdrop of one colour; clicks go to its children only. */
    class Fill : public juce::Component
    {
    public:
        explicit Fill(juce::Colour colour);
        void paint(juce::Graphics& g) override { g.fillAll(colour); }

    private:
        juce::Colour colour;
    };

    BodyComp(const MixerFrame::Services& services, MixerFrame::Configuration& configuration,
             MixerFrame::Controller& controller, MixerFrame::Cursor& cursor);
    ~BodyComp() override;

    void resized() override { layOutLanes(); }
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void showTracks(const std::vector<mixer::Track*>& tracks) override;
    void showPluginRows(int first, int last) override;

    /** Fit flags, then every row's and band's bounds, then the scroll ranges. */
    void layOutLanes();

    juce::ScrollBar& getHorizontalScrollBar() noexcept { return horizontal; }
    juce::ScrollBar& getVerticalScrollBar() noexcept { return vertical; }
    LanesLayout& getLanesLayout() noexcept { return *lanesLayout; }
    LanesWatcher& getLanesWatcher() noexcept { return *lanesWatcher; }
    TrackDragOverlay& getDragOverlay() noexcept { return *overlay; }
    NamesComp& getNames() noexcept { return *names; }
    PluginsComp& getPlugins() noexcept { return *plugins; }
    juce::Component& getInputRow() noexcept { return *inputRow; }
    juce::Component& getSendsRow() noexcept { return *sendsRow; }
    juce::Component& getStripsRow() noexcept { return *stripsRow; }
    juce::Component& getOutputRow() noexcept { return *outputRow; }
    juce::Component& getMasterPanel() noexcept { return *masterPanel; }
    juce::Component& getMasterGap() noexcept { return *masterGap; }
    Fill& getTopFill() noexcept { return *topFill; }
    Fill& getMiddleFill() noexcept { return *middleFill; }
    Fill& getBottomFill() noexcept { return *bottomFill; }

private:
    void broadcasterChanged(Broadcaster& source) override;
    void updateFitFlags();
    void updateScrollRanges();
    static void show(juce::Component& parent, juce::Component& child, bool shown);

    mixer::Mixer& mixer;
    MouseSourceFilter mouseSource;
    MixerFrame::Controller& controller;
    MixerFrame::Cursor& cursor;
    MixerFrame::Configuration& configuration;
    mixer::Selection& selection;
    juce::ScrollBar horizontal{false};
    juce::ScrollBar vertical{true};
    std::unique_ptr<LanesLayout> lanesLayout;
    std::unique_ptr<LanesWatcher> lanesWatcher;
    std::unique_ptr<TrackDragOverlay> overlay;
    std::unique_ptr<NamesComp> names;
    std::unique_ptr<juce::Component> inputRow, sendsRow, stripsRow, outputRow;
    std::unique_ptr<PluginsComp> plugins;
    std::unique_ptr<juce::Component> masterPanel;
    std::unique_ptr<Fill> topFill, middleFill, bottomFill;
    std::unique_ptr<juce::Component> masterGap;
    bool updatingFitFlags = false;

    JUCE_DECLARE_NON_COPYABLE(BodyComp)
};
