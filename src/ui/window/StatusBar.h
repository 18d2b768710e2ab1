#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/layout/RowLayout.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/properties/MidiIoIndicatorListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DocumentState;
class EditorBaseImpl;
struct AudioState;
namespace console
{
class Entries;
}
namespace mivo
{
class SvgToggleButton;
}
namespace mixer
{
class PluginScanner;
}

namespace ui
{

class UiState;

/**
    The CPU load meter of the status bar: an icon, a load bar and the load in
    percent, or a red icon and "Suspended" while the audio engine is not
    running. It polls the core's audio state once per frame, without a lock,
    and repaints only when the whole-number load or the running state changed.
    Message thread.
*/
class CpuUsage : public juce::Component, public PerFrame::Listener, public juce::TooltipClient
{
public:
    /** The icon's column: a change of the load repaints only what lies right of it. */
    static constexpr int iconAreaWidth = 20;

    /** Both are borrowed and must outlive the meter, which registers with perFrame for its life. */
    CpuUsage(const AudioState& status, PerFrame& perFrame);
    ~CpuUsage() override;

    void onFrame() override;
    void paint(juce::Graphics&) override;
    juce::String getTooltip() override;

    /** What the meter shows now: the load truncated to a whole percent, and whether the engine runs. */
    int getShownLoad() const noexcept { return shownLoad; }
    bool isShownRunning() const noexcept { return running; }

    /** The width of the load bar on a meter of width w at a load in percent. */
    static int barWidth(int w, int load);

private:
    const AudioState& status;
    PerFrame& perFrame;
    std::unique_ptr<juce::Drawable> runningIcon, suspendedIcon;
    juce::Font font;
    int shownLoad = 0;
    bool running = true;

    JUCE_DECLARE_NON_COPYABLE(CpuUsage)
};

/**
    The MIDI activity indicator: the word "MIDI" over two dots, green for
    input and blue for output, each lit from an activity report until 300 ms
    after the last one. The editor reports activity on the message thread.
*/
class MidiIo : public juce::Component, public MidiIoIndicatorListener, public juce::TooltipClient
{
public:
    /** One dot: lit by light(), dark again when its timer runs out. */
    class Node : public juce::Component, public juce::Timer
    {
    public:
        static constexpr int holdMilliseconds = 300;
        static constexpr juce::uint32 darkColour = 0xff404040;

        explicit Node(juce::Colour colour);

        /** Lights the dot (repainting only when it was dark) and restarts the hold time. */
        void light();
        bool isLit() const noexcept { return lit; }

        void timerCallback() override;
        void paint(juce::Graphics&) override;

    private:
        bool lit = false;
        juce::Colour colour;
    };

    static constexpr juce::uint32 inputColour = 0xff4caf50;
    static constexpr juce::uint32 outputColour = 0xff2196f3;

    /** Registers with the editor's MIDI activity reports for its life. */
    explicit MidiIo(EditorBaseImpl& editor);
    ~MidiIo() override;

    void midiInputActivity() override;
    void midiOutputActivity() override;
    void resized() override;
    juce::String getTooltip() override;

    /** The width of "MIDI" in the label's font: the width the status bar gives the indicator. */
    int getTextWidth() const noexcept { return textWidth; }
    Node& getInputNode() noexcept { return inputNode; }
    Node& getOutputNode() noexcept { return outputNode; }

private:
    EditorBaseImpl& editor;
    std::unique_ptr<juce::Label> label;
    Node inputNode{juce::Colour(inputColour)};
    Node outputNode{juce::Colour(outputColour)};
    int textWidth = 0;

    JUCE_DECLARE_NON_COPYABLE(MidiIo)
};

/**
    The strip along the bottom of the editor window: from the left, the
    toggles of the performance parameters and of the console (with a red dot
    while the hidden console holds lines the user has not been shown), the
    plug-in scan indicator while a scan is under way; at the right end the CPU
    load meter and, rightmost, the MIDI activity indicator. A click on the scan
    indicator opens a panel with the scan's progress and a Stop button.

    The editor builds one with its window body and deletes it with the window;
    everything it is given is borrowed and must outlive it. Without a scanner
    nothing about scanning is ever shown. Message thread.
*/
class StatusBar : public juce::Component, public Broadcaster::Listener, public mivo::ToggleButton::Listener
{
public:
    StatusBar(EditorBaseImpl& editor, UiState& uiState, console::Entries& consoleEntries,
              DocumentState& document, mixer::PluginScanner* scanner);
    ~StatusBar() override;

    void resized() override;
    void paint(juce::Graphics&) override;

    /** The UI state sets the toggles, console lines raise the attention dot, a document change clears it,
        the key bindings renew the tooltips. */
    void broadcasterChanged(Broadcaster& source) override;
    /** The toggles show or hide their panes; a click on the console toggle also clears the dot. */
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;

    void updateTooltips();

    /** Shows a fresh scan indicator, replacing the one shown. */
    void showScanner();
    /** Removes the scan indicator, if one is shown. */
    void hideScanner();

    /** The parts, for the window's layout and for tests. */
    mivo::SvgToggleButton& getParametersButton() noexcept { return *parametersButton; }
    mivo::SvgToggleButton& getConsoleButton() noexcept { return *consoleButton; }
    CpuUsage& getCpuUsage() noexcept { return *cpuUsage; }
    MidiIo& getMidiIo() noexcept { return *midiIo; }
    /** The red dot; a child of the bar only while it is shown. */
    juce::Component& getAttentionMarker() noexcept { return *attentionMarker; }
    bool hasAttention() const noexcept { return attention; }
    /** The scan indicator shown now, or null. */
    juce::Component* getScanIndicator() const noexcept;

private:
    class PluginScannerListener;

    void clearAttention();

    EditorBaseImpl& editor;
    UiState& uiState;
    console::Entries& consoleEntries;
    DocumentState& document;
    RowLayout layout;
    std::unique_ptr<mivo::SvgToggleButton> parametersButton, consoleButton;
    std::unique_ptr<juce::Component> attentionMarker;
    std::unique_ptr<CpuUsage> cpuUsage;
    std::unique_ptr<MidiIo> midiIo;
    bool attention = false;
    mixer::PluginScanner* scanner;
    std::unique_ptr<PluginScannerListener> scannerListener;
    std::unique_ptr<juce::Component> scannerComp;

    JUCE_DECLARE_NON_COPYABLE(StatusBar)
};

} // namespace ui
