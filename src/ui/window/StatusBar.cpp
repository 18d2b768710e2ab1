/*
 * Builds the strip along the bottom of the editor window and the small displays in it. The CPU
 * meter and the scan displays poll their sources on frame callbacks, while the toggles, the
 * attention dot, the tooltips and the MIDI dots change when a listener is called. A scan indicator
 * is created when the scanner reports a start and destroyed when it reports idle; a click on it
 * opens a separate panel that polls the same scanner. Objects register with their sources in the
 * constructor and unregister in the destructor, so those sources must outlive them.
 */
#include "ui/window/StatusBar.h"

#include "core/WrapperType.h"
#include "core/document/DocumentState.h"
#include "core/document/UiState.h"
#include "core/runtime/AudioState.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/PluginScanner.h"
#include "ui/window/EditorBaseImpl.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"

namespace
{

constexpr juce::uint32 panelFill = 0xff2a2a38;

/** The whole percent of a progress 0 to 1, truncated, with its sign. */
juce::String percentText(double progress)
{
    // The cast drops the fraction instead of rounding, so 0.999 gives "99%" and 100% appears only
    // once the progress has reached 1.
    return juce::String((int)(progress * 100.0)) + "%";
}

/** The console's attention dot: a red disc that lets clicks through to the button under it. */
class Overlay : public juce::Component
{
public:
    Overlay() { setInterceptsMouseClicks(false, false); }

    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xffff0000));
        g.fillEllipse(getLocalBounds().toFloat());
    }
};

/** The scan panel shown in a hover box above the scan indicator: what is being scanned, how far the scan
    has come, and a button that stops it. It closes its hover box when the scan has ended. */
class ScanProgressPanel : public juce::Component,
                          public PerFrame::Listener,
                          public mixer::PluginScanner::Listener,
                          public juce::Button::Listener
{
public:
    static constexpr int width = 260;
    static constexpr int height = 104;

    ScanProgressPanel(PerFrame& frames, mixer::PluginScanner& scannerToShow)
        : perFrame(frames), scanner(scannerToShow), title(makeLabel("Scanning Plug-ins", 1)),
          pluginLabel(makeLabel({})), percentLabel(makeLabel({}))
    {
        percentLabel->setFont(regularFont(-2));
        // Fills the bar and the labels at once, so the panel opens on the scan's current values
        // instead of staying blank until the next frame. The listeners are registered last, when
        // all the children those callbacks touch are in place.
        onFrame();

        for (auto* child : std::initializer_list<juce::Component*>{
                 title.get(), pluginLabel.get(), &progressBar, percentLabel.get(), &stopButton})
            addAndMakeVisible(child);

        setSize(width, height);
        perFrame.addListener(this);
        scanner.addListener(this);
        stopButton.addListener(this);
    }

    ~ScanProgressPanel() override
    {
        stopButton.removeListener(this);
        scanner.removeListener(this);
        perFrame.removeListener(this);
    }

    void onFrame() override
    {
        const auto progress = scanner.getProgress();
        progressBar.setProgress(progress);
        percentLabel->setText(percentText(progress), juce::dontSendNotification);

        // Before the scanner has a current plug-in the name is empty, and the label is cleared
        // rather than left reading "Found " with nothing after it.
        const auto name = mixer::lastPathComponent(scanner.getCurrentPluginName());
        pluginLabel->setText(name.isNotEmpty() ? "Found " + name : juce::String(),
                             juce::dontSendNotification);
    }

    // States other than idle leave the panel open. The hover box is looked up through the parents
    // at this moment, because the panel keeps no pointer to it; if it sits in none, nothing is
    // closed.
    void scanStateChanged(mixer::PluginScanner&, int newState) override
    {
        if (newState != mixer::PluginScanner::idle)
            return;

        if (auto* box = findParentComponentOfClass<HoverBox>())
            closeModalComponent(box);
    }

    // Asks the scanner to cancel but does not close the panel itself. The panel goes away through
    // scanStateChanged once the scanner reports idle, so it stays up while the scan is still
    // winding down.
    void buttonClicked(juce::Button* button) override
    {
        if (button == &stopButton)
            scanner.cancel();
    }

    void resized() override
    {
        // At the panel's size of 260 by 104 the bar runs from x 8 to 208 and the percentage starts
        // at x 220. The bar's middle (50 + 2) and the percentage's middle (44 + 8) both lie at y
        // 52, so the two line up. The button covers 184 to 252 across and 72 to 96 down, which
        // leaves 8 pixels to the right and below.
        const auto w = getWidth(), h = getHeight();
        title->setBounds(8, 4, w - 16, 20);
        pluginLabel->setBounds(8, 30, w - 60, 16);
        progressBar.setBounds(8, 50, w - 60, 4);
        // Wider than the room right of the bar: the panel clips it.
        percentLabel->setBounds(w - 40, 44, w - 8, 16);
        stopButton.setBounds(w - 76, h - 32, 68, 24);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(panelFill)); }

private:
    PerFrame& perFrame;
    mixer::PluginScanner& scanner;
    std::unique_ptr<juce::Label> title, pluginLabel;
    components::ProgressBar progressBar;
    std::unique_ptr<juce::Label> percentLabel;
    juce::TextButton stopButton{"Stop"};
};

/** The scan indicator: a search icon and the scan's progress between two dividers. Every click lands on
    the indicator itself and opens the scan panel. */
class ScannerComp : public juce::Component, public PerFrame::Listener, public juce::SettableTooltipClient
{
public:
    static constexpr int width = 90;
    static constexpr int height = 22;

    ScannerComp(EditorBaseImpl& editorToUse, mixer::PluginScanner& scannerToShow)
        : editor(editorToUse), scanner(scannerToShow), perFrame(editorToUse.getPerFrame()),
          icon(loadIcon("framework/search.svg", getStyleColour(9)))
    {
        layout.setStartMargin(0);
        layout.setEndMargin(0);

        // Shows the starting value of 0 here because onFrame returns early while the progress
        // equals lastProgress. Without these lines a scan still at 0 would leave the percentage
        // empty. If a scan is already further on, the next frame corrects the display.
        progress.bar.setProgress(lastProgress);
        progress.percent->setText(percentText(lastProgress), juce::dontSendNotification);
        setTooltip("Plug-in scan progress");

        layout.add(&leftBar, RowLayout::ItemSpec(1, 22).setGaps(4));
        layout.add(&rightBar, RowLayout::ItemSpec(1, 22).setFromEnd(true).setGaps(4));
        layout.add(&icon, RowLayout::ItemSpec(14, 14).setGaps(8));
        layout.add(&progress, RowLayout::ItemSpec(0, 22).setStretch(true).setGaps(8));

        for (auto* child : std::initializer_list<juce::Component*>{&leftBar, &rightBar, &icon, &progress})
        {
            // Besides passing clicks on, this keeps the hover state steady: the mouse moving over
            // the icon or the bar does not count as leaving the indicator. The second false covers
            // the children inside Progress as well.
            child->setInterceptsMouseClicks(false, false);
            addAndMakeVisible(child);
        }

        perFrame.addListener(this);
    }

    ~ScannerComp() override { perFrame.removeListener(this); }

    // The progress is compared exactly, so any change in it refreshes the bar and the text, even
    // one too small to alter the whole percent.
    void onFrame() override
    {
        const auto p = scanner.getProgress();
        if (p == lastProgress)
            return;

        lastProgress = p;
        progress.bar.setProgress(p);
        progress.percent->setText(percentText(p), juce::dontSendNotification);
    }

    void mouseEnter(const juce::MouseEvent&) override
    {
        hover = true;
        repaint();
    }

    void mouseExit(const juce::MouseEvent&) override
    {
        hover = false;
        repaint();
    }

    // Opens the panel on release, and a press that turned into a drag is ignored. The panel is
    // given the frame source and the scanner but nothing of this indicator, so it does not depend
    // on the indicator staying alive when the status bar removes it at the end of the scan.
    void mouseUp(const juce::MouseEvent& event) override
    {
        if (event.mouseWasDraggedSinceMouseDown())
            return;

        auto panel = std::make_unique<ScanProgressPanel>(perFrame, scanner);
        auto& main = editor.getMainComponent();
        // The rectangle is relative to the indicator: its top is at -2 - 104 = -106 and its bottom
        // at -2, so the panel floats two pixels above the indicator with their left edges aligned.
        // getLocalArea converts that into the main component's coordinates.
        const auto target = main.getLocalArea(this, juce::Rectangle<int>(0, -2 - ScanProgressPanel::height,
                                                                         ScanProgressPanel::width,
                                                                         ScanProgressPanel::height));
        // release() gives up ownership, so from here on the panel is no longer deleted by this
        // method.
        editor.showHoverBox(panel.release(), target, 1);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(hover ? panelFill : 0xff1a1a28)); }

    void resized() override { layout.layOut(getLocalBounds()); }

private:
    /** A one-pixel divider. */
    class Bar : public juce::Component
    {
    public:
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101010)); }
    };

    class Progress : public juce::Component
    {
    public:
        Progress() : percent(makeLabel({}))
        {
            percent->setJustificationType(juce::Justification::centredRight);
            percent->setFont(regularFont(-4));
            addAndMakeVisible(bar);
            addAndMakeVisible(*percent);
        }

        void resized() override
        {
            // At the usual height of 22 the bar covers y 17 to 20 and the text y 2 to 15, which
            // keeps two pixels between them.
            const auto w = getWidth(), h = getHeight();
            bar.setBounds(0, h - 5, w, 3);
            percent->setBounds(0, 2, w - 2, h - 9);
        }

        components::ProgressBar bar;
        std::unique_ptr<juce::Label> percent;
    };

    EditorBaseImpl& editor;
    RowLayout layout;
    mixer::PluginScanner& scanner;
    PerFrame& perFrame;
    Bar leftBar, rightBar;
    mivo::SvgComp icon;
    Progress progress;
    double lastProgress = 0.0;
    bool hover = false;
};

} // namespace

namespace ui
{

//==============================================================================
CpuUsage::CpuUsage(const AudioState& statusToShow, PerFrame& frames)
    : status(statusToShow), perFrame(frames), runningIcon(loadIcon("framework/usage.svg", getStyleColour(9))),
      suspendedIcon(loadIcon("framework/usage.svg", getStyleColour(13))), font(regularFont(-4))
{
    perFrame.addListener(this);
}

CpuUsage::~CpuUsage()
{
    perFrame.removeListener(this);
}

// The load and the running flag are read separately with relaxed ordering: each is a value to
// display by itself, and neither is used to judge whether other data is ready. The load is
// truncated before the comparison, so a move from 37.2 to 37.9 causes no repaint.
void CpuUsage::onFrame()
{
    const auto load = (int)status.cpuLoad.load(std::memory_order_relaxed);
    if (load != shownLoad)
    {
        shownLoad = load;
        repaint(iconAreaWidth, 0, getWidth() - iconAreaWidth, getHeight());
    }

    const auto nowRunning = status.running.load(std::memory_order_relaxed);
    if (nowRunning != running)
    {
        // The icon changes along with the text and the bar, so here the whole meter is repainted,
        // not just the part right of the icon.
        running = nowRunning;
        repaint();
    }
}

// The load scales the track, which is the width without the icon column: at w = 90 and a load of
// 50 it is 70 * 50 / 100 = 35 pixels. The result is truncated and not limited, so a load above 100
// gives more than the track's width.
int CpuUsage::barWidth(int w, int load)
{
    return (int)(((double)(w - iconAreaWidth) * (double)load) / 100.0);
}

void CpuUsage::paint(juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    if (auto* icon = running ? runningIcon.get() : suspendedIcon.get())
        icon->drawWithin(g, {0.0f, 2.0f, 16.0f, 16.0f}, juce::RectanglePlacement::stretchToFit, 1.0f);

    const juce::Rectangle<int> track(iconAreaWidth, 13, w - iconAreaWidth, 4);
    g.setColour(juce::Colour(0xff101010));
    g.fillRect(track);

    if (running)
    {
        // The clip cuts off a bar wider than the track: at w = 90 a load of 120 asks for 84 pixels
        // where the track has 70. The saved state ends with this block; otherwise the text, which
        // is drawn higher up, would be clipped away as well.
        const juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(track);

        // The gradient spans the whole track, so a low load shows only blue and red shows towards a full bar.
        juce::ColourGradient gradient(juce::Colour(0xff2196f3), (float)iconAreaWidth, 0.0f,
                                      juce::Colour(0xffb83d3d), (float)w, 0.0f, false);
        gradient.addColour(0.4, juce::Colour(0xff42a5f5));
        gradient.addColour(0.8, juce::Colour(0xffb83d3d));
        g.setGradientFill(gradient);
        g.fillRect(iconAreaWidth, 13, barWidth(w, shownLoad), 4);
    }

    g.setFont(font);
    g.setColour(running ? getStyleColour(5) : getStyleColour(13));
    g.drawText(running ? juce::String(shownLoad) + "%" : juce::String("Suspended"),
               juce::Rectangle<int>(26, 1, w - 26, h / 2 - 2), juce::Justification::centredRight, false);
}

// Goes by the running state last taken over in onFrame, so the tooltip agrees with what the meter
// shows. The standalone program has no host that could be suspending it, so there the advice about
// the host is left out.
juce::String CpuUsage::getTooltip()
{
    if (running)
        return "Indicates the current CPU load";

    const juce::String notRunning =
        "Audio engine is not running, and so all events (including MIDI input and output) will be discarded.";
    if (isStandaloneWrapper())
        return notRunning;

    return notRunning + " Please ensure that the host application is not suspending Tavrelion.";
}

//==============================================================================
MidiIo::Node::Node(juce::Colour colourWhenLit) : colour(colourWhenLit) {}

void MidiIo::Node::light()
{
    if (!lit)
    {
        lit = true;
        repaint();
    }
    // Started on each report, not just when the dot was dark: restarting the timer begins the hold
    // time anew, so a steady stream of messages keeps the dot lit without flicker.
    startTimer(holdMilliseconds);
}

void MidiIo::Node::timerCallback()
{
    if (lit)
    {
        lit = false;
        repaint();
    }
    // A juce::Timer repeats until it is stopped, so this makes the hold time run out once. The
    // next call to light() starts it again.
    stopTimer();
}

void MidiIo::Node::paint(juce::Graphics& g)
{
    g.setColour(lit ? colour : juce::Colour(darkColour));
    g.fillEllipse(getLocalBounds().toFloat());
}

MidiIo::MidiIo(EditorBaseImpl& editorToReport) : editor(editorToReport), label(makeLabel("MIDI", -5))
{
    label->setJustificationType(juce::Justification::centredLeft);
    // Lets the mouse through to the indicator behind the label, since the indicator is what
    // supplies the tooltip.
    label->setInterceptsMouseClicks(false, false);
    textWidth = label->getFont().getStringWidth("MIDI");

    addAndMakeVisible(*label);
    addAndMakeVisible(inputNode);
    addAndMakeVisible(outputNode);
    editor.addMidiIoIndicatorListener(this);
}

MidiIo::~MidiIo()
{
    editor.removeMidiIoIndicatorListener(this);
}

void MidiIo::midiInputActivity()
{
    inputNode.light();
}

void MidiIo::midiOutputActivity()
{
    outputNode.light();
}

// The dots sit symmetrically about the middle of the text, one from 8 to 3 pixels left of it and
// the other from 3 to 8 pixels right of it. At a height of 20 they start at y 3 * 20 / 4 - 3 = 12,
// below the text, which ends at y 10.
void MidiIo::resized()
{
    const auto h = getHeight();
    label->setBounds(0, 2, textWidth, h / 2 - 2);
    inputNode.setBounds(textWidth / 2 - 8, 3 * h / 4 - 3, 5, 5);
    outputNode.setBounds(textWidth / 2 + 3, 3 * h / 4 - 3, 5, 5);
}

juce::String MidiIo::getTooltip()
{
    return "%BOLD%MIDI Input/Output\n\n%NORMAL%Indicates when Tavrelion sends or receives any MIDI messages.";
}

//==============================================================================
class StatusBar::PluginScannerListener : public mixer::PluginScanner::Listener
{
public:
    PluginScannerListener(mixer::PluginScanner& scannerToFollow, StatusBar& barToTell)
        : scanner(scannerToFollow), bar(barToTell)
    {
        scanner.addListener(this);
    }

    ~PluginScannerListener() override { scanner.removeListener(this); }

    // States other than starting and idle pass without effect, so the indicator stays up from the
    // start of a scan until the scanner is idle again.
    void scanStateChanged(mixer::PluginScanner&, int newState) override
    {
        if (newState == mixer::PluginScanner::starting)
            bar.showScanner();
        else if (newState == mixer::PluginScanner::idle)
            bar.hideScanner();
    }

private:
    mixer::PluginScanner& scanner;
    StatusBar& bar;
};

StatusBar::StatusBar(EditorBaseImpl& editorToUse, UiState& state, console::Entries& entries,
                     DocumentState& documentToWatch, mixer::PluginScanner* scannerToFollow)
    : editor(editorToUse), uiState(state), consoleEntries(entries), document(documentToWatch),
      scanner(scannerToFollow)
{
    parametersButton =
        component::makeSvgToggleButton("plugin/rotary-dial.svg", getStyleColour(9), getStyleColour(11));
    consoleButton =
        component::makeSvgToggleButton("plugin/console.svg", getStyleColour(9), getStyleColour(11));

    attentionMarker = std::make_unique<Overlay>();
    cpuUsage = std::make_unique<CpuUsage>(editor.getProcessor().getAudioState(), editor.getPerFrame());
    midiIo = std::make_unique<MidiIo>(editor);

    if (scanner != nullptr)
        scannerListener = std::make_unique<PluginScannerListener>(*scanner, *this);

    // Promises JUCE that the bar covers its whole area, so nothing behind it is drawn. paint must
    // therefore keep filling the full bounds.
    setOpaque(true);
    // The toggles take their initial state before the bar listens to them, so setting it cannot
    // come back through toggleStateChanged and write to the UI state.
    parametersButton->setToggleState(uiState.isParametersVisible(), false);
    consoleButton->setToggleState(uiState.isConsoleVisible(), false);
    parametersButton->addListener(this);
    consoleButton->addListener(this);
    addAndMakeVisible(*parametersButton);
    addAndMakeVisible(*consoleButton);
    addAndMakeVisible(*cpuUsage);
    addAndMakeVisible(*midiIo);

    layout.setStartMargin(4);
    layout.setEndMargin(12);
    layout.add(parametersButton.get(), RowLayout::ItemSpec(22, 22).setGapAfter(4));
    layout.add(consoleButton.get(), RowLayout::ItemSpec(22, 22).setGapBefore(4));
    // Of the items placed from the end, the one added first lies outermost, so the order of these
    // two calls puts the MIDI indicator right of the CPU meter.
    layout.add(midiIo.get(), RowLayout::ItemSpec(midiIo->getTextWidth(), 20).setFromEnd(true));
    layout.add(cpuUsage.get(), RowLayout::ItemSpec(90, 20).setFromEnd(true).setGapAfter(16));

    uiState.addListener(this);
    consoleEntries.addListener(this);
    document.addListener(this);

    // A scan may have begun before this bar existed, and its starting notice is then missed, so
    // the state is checked once here. This has to follow the layout.add calls above, because
    // showScanner inserts at a fixed index after them.
    if (scanner != nullptr && scanner->getState() != mixer::PluginScanner::idle)
        showScanner();

    updateTooltips();
    editor.getShortcuts().addListener(this);
}

StatusBar::~StatusBar()
{
    uiState.removeListener(this);
    consoleEntries.removeListener(this);
    document.removeListener(this);
    editor.getShortcuts().removeListener(this);
    consoleButton->removeListener(this);
    parametersButton->removeListener(this);
}

// Also the place where the attention flag takes visible effect: code that changes the flag calls
// this method to add or remove the dot. The layout runs first because the dot's position derives
// from the console button's.
void StatusBar::resized()
{
    layout.layOut(getLocalBounds());

    if (attention && consoleButton->isVisible())
    {
        // A newly added child goes in front of its siblings, so the dot is drawn over the button.
        // On the 22-pixel button it covers x 12 to 21 and y 2 to 11, the upper right corner.
        addAndMakeVisible(*attentionMarker);
        attentionMarker->setBounds(consoleButton->getX() + 12, consoleButton->getY() + 2, 9, 9);
    }
    else
    {
        removeChildComponent(attentionMarker.get());
    }
}

void StatusBar::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

// One callback serves four sources, told apart by address. A source that is newly registered in
// the constructor needs its own branch here, or its changes are ignored.
void StatusBar::broadcasterChanged(Broadcaster& source)
{
    if (&source == &uiState)
    {
        consoleButton->setToggleState(uiState.isConsoleVisible(), false);
        parametersButton->setToggleState(uiState.isParametersVisible(), false);
    }
    else if (&source == &consoleEntries)
    {
        // A cleared console broadcasts too, but then holds nothing the user has missed.
        if (!uiState.isConsoleVisible() && !attention && consoleEntries.getNumEntries() > 0)
        {
            attention = true;
            resized();
        }
    }
    else if (&source == &document)
    {
        clearAttention();
    }
    else if (&source == &editor.getShortcuts())
    {
        updateTooltips();
    }
}

void StatusBar::toggleStateChanged(mivo::ToggleButton* button, bool on)
{
    if (button == consoleButton.get())
    {
        // The dot is cleared whichever way the toggle went: opening the console shows the lines,
        // and closing it means they were just on view.
        uiState.setConsoleVisible(on);
        clearAttention();
    }
    else if (button == parametersButton.get())
    {
        uiState.setParametersVisible(on);
    }
}

void StatusBar::clearAttention()
{
    if (!attention)
        return;

    // The flag must change before the layout pass, which reads it to decide whether the dot stays.
    attention = false;
    resized();
}

void StatusBar::updateTooltips()
{
    auto& shortcuts = editor.getShortcuts();
    parametersButton->setTooltip(keyboard::appendKeyDescription(
        "Show or hide the performance parameters", shortcuts, "windows--toggle-performance-parameters"));
    consoleButton->setTooltip(
        keyboard::appendKeyDescription("Show or hide the console", shortcuts, "windows--toggle-console"));
}

// May be called while an indicator is already up; the old one is then replaced, and the new one
// starts from 0 until its first frame. The new indicator is built before the old one is touched.
void StatusBar::showScanner()
{
    if (scanner == nullptr)
        return;

    auto indicator = std::make_unique<ScannerComp>(editor, *scanner);

    if (scannerComp != nullptr)
    {
        // The layout holds a plain pointer to the indicator, so the entry has to go before the
        // object is destroyed.
        layout.remove(scannerComp.get());
        scannerComp.reset();
    }

    scannerComp = std::move(indicator);
    addChildComponent(*scannerComp);
    // Index 3 counts the entries added in the constructor: the two toggles are 0 and 1, the MIDI
    // indicator is 2 and the CPU meter is 3, so the indicator goes in ahead of the meter's entry.
    // Adding or reordering entries there affects this number.
    layout.insert(scannerComp.get(), RowLayout::ItemSpec(ScannerComp::width, ScannerComp::height), 3);
    resized();
}

void StatusBar::hideScanner()
{
    if (scannerComp != nullptr)
    {
        layout.remove(scannerComp.get());
        scannerComp.reset();
    }
    resized();
}

juce::Component* StatusBar::getScanIndicator() const noexcept
{
    return scannerComp.get();
}

} // namespace ui
