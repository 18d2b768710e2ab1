/*
 * Arranges the mixer's lanes: names and input routing at the top, plugins in the middle, sends,
 * strips and output routing at the bottom, and the master panel at the right. A configuration
 * broadcast runs layOutLanes, which first settles which rows fit, then places everything and ends
 * in updateScrollRanges. Changes of tracks, routing or lane widths refresh the scroll ranges
 * alone. The rows share one LanesLayout, which therefore has to exist before them and outlast
 * them.
 */
#include "ui/pages/mixer/BodyComp.h"

#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "ui/pages/mixer/ChannelStripsComp.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/MasterPanel.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/NamesComp.h"
#include "ui/pages/mixer/PluginsComp.h"
#include "ui/pages/mixer/RoutingRows.h"
#include "ui/pages/mixer/SendsComp.h"
#include "ui/pages/mixer/TrackDragOverlay.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

namespace
{
// Covers the column above the master panel. It lets clicks through to the BodyComp behind it, so a
// plain click here empties the selection in mouseDown.
class MasterGap : public juce::Component
{
public:
    MasterGap()
    {
        setOpaque(true);
        setInterceptsMouseClicks(false, true);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff1a1a28)); }
};

/** A wheel movement in pixels: 160 per unit, at least one pixel when it moves at all. */
int wheelPixels(float delta)
{
    if (delta == 0.0f)
        return 0;
    const float pixels = 160.0f * delta;
    // A delta of 0.125 gives 20 pixels. A delta of 0.004 gives 0.64, which the cast would cut to
    // 0, so slow wheel movements are raised to one pixel in their direction.
    if (std::abs(pixels) < 1.0f)
        return pixels > 0.0f ? 1 : -1;
    return static_cast<int>(pixels);
}
} // namespace

//==============================================================================
class BodyComp::LanesWatcher::LaneWatcher : private mixer::Track::Listener
{
public:
    // Registered with the track for its whole life, so it must be destroyed while the track still
    // exists; disposing() and the destructor of LanesWatcher see to that.
    LaneWatcher(LanesWatcher& w, mixer::Track& t) : watcher(w), track(t) { track.addListener(this); }
    ~LaneWatcher() override { track.removeListener(this); }

private:
    // The BodyComp answers this broadcast with updateScrollRanges.
    void routingChanged(mixer::Track*) override { watcher.broadcast(); }

    LanesWatcher& watcher;
    mixer::Track& track;
};

BodyComp::LanesWatcher::LanesWatcher(mixer::Mixer& m) : mixer(m)
{
    addMissing();
    mixer.addListener(this);
    mixer.addDisposalListener(this);
}

BodyComp::LanesWatcher::~LanesWatcher()
{
    mixer.removeDisposalListener(this);
    mixer.removeListener(this);
    // Each watcher unregisters from its track here, after the mixer can no longer call back into
    // the map.
    watchers.clear();
}

// Only adds; entries leave through disposing(). The map is keyed by address, so a stale entry
// would keep a new track at the same address from getting a watcher.
void BodyComp::LanesWatcher::addMissing()
{
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        if (watchers.count(track) == 0)
            watchers.emplace(track, std::make_unique<LaneWatcher>(*this, *track));
    }
}

void BodyComp::LanesWatcher::broadcasterChanged(Broadcaster&)
{
    addMissing();
    broadcast();
}

void BodyComp::LanesWatcher::disposing(mixer::Track* track)
{
    watchers.erase(track);
}

//==============================================================================
BodyComp::Fill::Fill(juce::Colour c) : colour(c)
{
    setOpaque(true);
    setInterceptsMouseClicks(false, true);
}

//==============================================================================
BodyComp::BodyComp(const MixerFrame::Services& services, MixerFrame::Configuration& config,
                   MixerFrame::Controller& c, MixerFrame::Cursor& cur)
    : mixer(services.mixer), controller(c), cursor(cur), configuration(config), selection(services.selection)
{
    mouseSource.reset();
    // The order of creation matters: the layout and the overlay are dereferenced as arguments for
    // the components that follow, so both must have been made by then.
    lanesLayout = std::make_unique<LanesLayout>(mixer, horizontal);
    lanesWatcher = std::make_unique<LanesWatcher>(mixer);
    overlay = std::make_unique<TrackDragOverlay>(horizontal, *lanesLayout);
    names = std::make_unique<NamesComp>(services, mouseSource, *lanesLayout, *overlay, controller, cursor);
    inputRow = std::make_unique<InputRoutingsComp>(services, *lanesLayout);
    sendsRow = std::make_unique<SendsComp>(services, *lanesLayout);
    stripsRow = std::make_unique<ChannelStripsComp>(services, *lanesLayout);
    outputRow = std::make_unique<OutputRoutingsComp>(services, *lanesLayout);
    plugins = std::make_unique<PluginsComp>(services, mouseSource, *lanesLayout, horizontal, vertical, cursor,
                                            controller);
    masterPanel = std::make_unique<MasterPanel>(mixer, services.perFrame, services.actionHandler,
                                                services.shortcuts, services.localMappings);

    auto* theme = Theme::getInstance();
    topFill = std::make_unique<Fill>(theme->getColour(7));
    middleFill = std::make_unique<Fill>(theme->getColour(4));
    bottomFill = std::make_unique<Fill>(theme->getColour(7));
    masterGap = std::make_unique<MasterGap>();

    updatingFitFlags = false;
    cursor.follow(&vertical);

    addAndMakeVisible(*topFill);
    addAndMakeVisible(*middleFill);
    addAndMakeVisible(*bottomFill);
    horizontal.setAlwaysOnTop(true);
    vertical.setAlwaysOnTop(true);
    horizontal.setAutoHide(false);
    vertical.setAutoHide(false);
    addAndMakeVisible(horizontal);
    // Added after the fills and so painted over them, while the two scrollbars are kept on top
    // within their own parents.
    addAndMakeVisible(*overlay);
    middleFill->addAndMakeVisible(vertical);
    middleFill->addAndMakeVisible(*plugins);
    topFill->addAndMakeVisible(*names);

    // Listening starts last, because a callback can run layOutLanes, which touches all the
    // components made above.
    lanesWatcher->addListener(this);
    lanesLayout->addListener(this);
    configuration.addListener(this);
    controller.addEventHandler(this);
}

BodyComp::~BodyComp()
{
    // The cursor lets go of the vertical scrollbar and the listeners are removed first, so that no
    // callback meets half-destroyed components.
    cursor.follow(nullptr);
    cursor.hide();
    controller.removeEventHandler(this);
    lanesWatcher->removeListener(this);
    lanesLayout->removeListener(this);
    configuration.removeListener(this);
    // The exact reverse of the order of creation, ending with the layout that the rows refer to.
    // Deleting a fill merely detaches the rows inside it; they belong to their own pointers.
    masterGap.reset();
    bottomFill.reset();
    middleFill.reset();
    topFill.reset();
    masterPanel.reset();
    plugins.reset();
    outputRow.reset();
    stripsRow.reset();
    sendsRow.reset();
    inputRow.reset();
    names.reset();
    overlay.reset();
    lanesWatcher.reset();
    lanesLayout.reset();
}

void BodyComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &configuration)
    {
        // updateFitFlags broadcasts the configuration itself; without this check that would start
        // another layout in the middle of the running one.
        if (updatingFitFlags)
            return;
        layOutLanes();
        repaint();
    }
    else if (&source == lanesWatcher.get() || &source == lanesLayout.get())
    {
        // Widths changed by a resize reach the layout, not the watcher.
        updateScrollRanges();
    }
}

// Hands out the height below the names in a fixed order of priority: input, strips, sends, output.
// A row that is switched on and fits takes its height from c before the next one is tested. The
// flags are also kept up to date for rows that are switched off, which take nothing.
void BodyComp::updateFitFlags()
{
    struct Guard
    {
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
        // Being reset by a destructor, the flag also clears when a listener throws.
        bool& flag;
    } guard(updatingFitFlags);

    const int s = getLookAndFeel().getDefaultScrollbarWidth();
    const int h = getHeight();
    const int b = h - juce::jmin(h, s);
    int c = 0;
    bool input = false;
    if (b > namesHeight - 1)
    {
        c = b - namesHeight;
        // Strictly greater: when c equals ioHeight exactly, the row does not fit. The tests below
        // work the same way, so at least a pixel is left for the plugins.
        input = c > ioHeight;
    }

    auto store = [this](bool& field, bool value)
    {
        if (field == value)
            return;
        field = value;
        // Sent once per changed flag, so a listener may see the new value beside later flags that
        // still hold their old ones.
        configuration.broadcast();
    };

    store(configuration.inputRowFits, input);
    if (configuration.showIo && configuration.inputRowFits)
        c -= juce::jmin(c, ioHeight);
    store(configuration.stripsRowFits, c > stripsHeight);
    if (configuration.showChannelStrip && configuration.stripsRowFits)
        c -= juce::jmin(c, stripsHeight);
    store(configuration.sendsRowFits, c > sendsHeight);
    if (configuration.showSends && configuration.sendsRowFits)
        c -= juce::jmin(c, sendsHeight);
    store(configuration.outputRowFits, c > ioHeight);
}

// Hides a child by taking it out of its parent. A child already in the wanted state is left alone,
// so repeated layouts do not disturb the order of siblings.
void BodyComp::show(juce::Component& parent, juce::Component& child, bool shown)
{
    if (shown)
    {
        if (child.getParentComponent() != &parent)
            parent.addAndMakeVisible(child);
    }
    else if (child.getParentComponent() == &parent)
    {
        parent.removeChildComponent(&child);
    }
}

void BodyComp::layOutLanes()
{
    // Must come first, since the choice of visible rows below reads the flags it stores.
    updateFitFlags();
    const auto& cfg = configuration;

    const int W = getWidth();
    const int H = getHeight();
    const int s = getLookAndFeel().getDefaultScrollbarWidth();
    const int hs = juce::jmin(H, s);
    const int e = H - hs;
    const int vs = juce::jmin(W, s);

    const bool inputShown = cfg.showIo && cfg.inputRowFits;
    const bool outputShown = cfg.showIo && cfg.outputRowFits;
    const bool stripsShown = cfg.showChannelStrip && cfg.stripsRowFits;
    const bool sendsShown = cfg.showSends && cfg.sendsRowFits;

    // L is the width of the lanes, v the vertical scrollbar's part of it, P what remains for the
    // plugins, and hw the length of the horizontal scrollbar.
    int L, v, P, hw;
    const bool masterShown = cfg.showMaster && cfg.stripsRowFits;
    if (masterShown)
    {
        const int m = W > masterWidth - 1 ? masterWidth : W;
        // As high as the bottom rows together, so that the panel lines up with them. The strips
        // need no fit test here, because masterShown already implies it.
        const int mh =
            juce::jmin(e, (outputShown ? ioHeight : 0) + (cfg.showChannelStrip ? stripsHeight : 0) +
                              (sendsShown ? sendsHeight : 0));
        masterPanel->setBounds(W - m, e - mh, m, mh);
        masterGap->setBounds(W - m, 0, m, juce::jmax(e - mh - 1, 0));
        show(*this, *masterPanel, true);
        show(*this, *masterGap, true);
        // Two pixels stay free between lanes and master. With W 1000, m 100 and a scrollbar of 10,
        // L is 898, P is 888 and hw is 990 - 102 = 888, so the horizontal scrollbar ends where the
        // plugins do.
        L = juce::jmax(W - m - 2, 0);
        v = juce::jmin(L, s);
        P = L - v;
        hw = (W - vs) - juce::jmin(W - vs, m + 2);
    }
    else
    {
        show(*this, *masterPanel, false);
        show(*this, *masterGap, false);
        L = W;
        v = vs;
        P = W - vs;
        hw = W - vs;
    }

    overlay->setBounds(0, 0, L, e);
    const int o = inputShown ? namesHeight + ioHeight : namesHeight;
    // The height left below the top block; it stays 0 when the names and input row already use up
    // everything above the scrollbar.
    int u = 0;
    if (e >= o)
    {
        topFill->setBounds(0, 0, L, o);
        names->setBounds(0, 0, L, namesHeight);
        inputRow->setBounds(0, namesHeight, L, ioHeight);
        u = e - o;
    }
    else
    {
        topFill->setBounds(0, 0, L, e);
        names->setBounds(0, 0, L, juce::jmin(e, namesHeight));
        inputRow->setBounds(0, namesHeight, L, juce::jmax(e - namesHeight, 0));
    }
    show(*topFill, *inputRow, inputShown);
    const int y = juce::jmin(e, o);

    const int E =
        (outputShown ? ioHeight : 0) + (stripsShown ? stripsHeight : 0) + (sendsShown ? sendsHeight : 0);
    const int eb = juce::jmin(u, E);
    bottomFill->setBounds(0, y + u - eb, L, eb);
    // Rows are stacked upwards from the bottom edge, and rest is the top of the last one placed.
    // With eb 300 and heights of 40, 200 and 60, output lands at 260, strips at 60 and sends at 0.
    // When space runs out, the later rows shrink, down to height 0.
    int rest = eb;
    auto stack = [&](juce::Component& row, bool shown, int height)
    {
        show(*bottomFill, row, shown);
        if (!shown)
            return;
        const int hgt = juce::jmin(rest, height);
        rest -= hgt;
        row.setBounds(0, rest, L, hgt);
    };
    stack(*outputRow, outputShown, ioHeight);
    stack(*stripsRow, stripsShown, stripsHeight);
    stack(*sendsRow, sendsShown, sendsHeight);

    const int r = u - eb;
    // Leaves a line of one pixel free above and below the plugins, hence the offset of 1 in the
    // bounds that follow.
    const int middleHeight = r > 0 ? juce::jmax(r - 2, 0) : 0;
    middleFill->setBounds(0, y + 1, L, middleHeight);
    plugins->setBounds(0, 0, P, middleHeight);
    vertical.setBounds(P, 0, v, middleHeight);
    horizontal.setBounds(0, e, hw, hs);

    // Comes last because the ranges take their visible size from the plugins' new bounds.
    updateScrollRanges();
}

void BodyComp::updateScrollRanges()
{
    // Read before the limits change, since setting limits may already move the bar. Setting the
    // range afterwards confines it again: with limits up to 1000 and a width of 400, a start of
    // 700 becomes 600.
    const double hStart = horizontal.getCurrentRangeStart();
    // Room past the last track for the names row's add button, as much as revealing the last track asks.
    horizontal.setRangeLimits(0.0, lanesLayout->getTotalWidth() + double(lastTrackReserve),
                              juce::dontSendNotification);
    horizontal.setCurrentRange(hStart, plugins->getWidth(), juce::sendNotificationAsync);

    // The track with the most plugins determines how far the rows scroll.
    int most = 0;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
        most = juce::jmax(most, mixer.getTrack(i)->getNumPlugins());
    const double vStart = vertical.getCurrentRangeStart();
    vertical.setRangeLimits(0.0, most * pluginRowHeight + 11.0, juce::dontSendNotification);
    vertical.setCurrentRange(vStart, plugins->getHeight(), juce::sendNotificationAsync);
}

void BodyComp::mouseDown(const juce::MouseEvent& e)
{
    // Events passed on from child components do not count, and Shift or Ctrl keeps the selection
    // so that it can be extended.
    if (e.eventComponent == this && !e.mods.isShiftDown() && !e.mods.isCtrlDown())
        selection.clear();
}

void BodyComp::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive delta moves the view towards the start, hence the subtraction; the scrollbar
    // confines the result to its limits.
    if (const int dx = wheelPixels(wheel.deltaX); dx != 0)
        horizontal.setCurrentRangeStart(static_cast<int>(horizontal.getCurrentRangeStart() - dx),
                                        juce::sendNotificationAsync);
    if (const int dy = wheelPixels(wheel.deltaY); dy != 0)
        vertical.setCurrentRangeStart(static_cast<int>(vertical.getCurrentRangeStart() - dy),
                                      juce::sendNotificationAsync);
}

void BodyComp::showTracks(const std::vector<mixer::Track*>& tracks)
{
    if (tracks.empty())
        return;
    int minLeft = std::numeric_limits<int>::max();
    int maxRight = std::numeric_limits<int>::min();
    const int count = mixer.getNumTracks();
    for (auto* track : tracks)
    {
        // Positions are relative to the visible area, so a track scrolled out to the left has a
        // negative one.
        const int left = lanesLayout->getLeft(track);
        int right = left + track->getWidth();
        if (count > 0 && mixer.getTrack(count - 1) == track)
            right += lastTrackReserve;
        minLeft = juce::jmin(minLeft, left);
        maxRight = juce::jmax(maxRight, right);
    }
    // The positions above were measured at this scroll offset, so it is read before
    // updateScrollRanges can shift the bar.
    const double start = horizontal.getCurrentRangeStart();
    // The range limits follow the tracks now, not at the next layout, so that a just added track can be
    // reached.
    updateScrollRanges();
    // Scrolls by just the missing amount: from 300, a minLeft of -50 leads to 250, and a maxRight
    // of 860 in a width of 800 leads to 360. When the tracks overhang both sides, the left edge
    // wins.
    if (minLeft < 0)
        horizontal.setCurrentRangeStart(start + minLeft, juce::sendNotificationSync);
    else if (maxRight > plugins->getWidth())
        horizontal.setCurrentRangeStart(start + (maxRight - plugins->getWidth()), juce::sendNotificationSync);
}

void BodyComp::showPluginRows(int first, int last)
{
    const double t = vertical.getCurrentRangeStart();
    const int h = plugins->getHeight();
    updateScrollRanges();
    // The first row takes precedence when not all fit. Otherwise the view ends 44 pixels past the
    // top of row last: with that top at 600 and h 400, the start becomes 244.
    if (first * pluginRowHeight < t)
        vertical.setCurrentRangeStart(first * pluginRowHeight, juce::sendNotificationSync);
    else if (t + h < last * pluginRowHeight + 44)
        vertical.setCurrentRangeStart(last * pluginRowHeight - h + 44, juce::sendNotificationSync);
}
