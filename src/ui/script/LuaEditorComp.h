#pragma once

#include "foundation/logging/PrintBuffer.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "foundation/queues/SpinFlag.h"
#include "lua/engine/Engine.h"
#include "ui/script/TheLuaTokeniser.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/lookandfeel/ListBox.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <vector>

namespace keyboard
{
class Shortcuts;
}

namespace lua
{
class PrinterStack;
}

/**
    The script editor of a "Lua script" module: a Lua code editor above a
    console that lists what scripts print and the errors of loading them. It
    can test-run its text: the owner's adaptor builds an engine from it, the
    editor loads it and hands it back (or nothing, on failure), selecting the
    line an error names.

    While it exists its printer is the top of the module's printer stack, so
    the module's own output shows here. Identical consecutive lines are
    counted instead of repeated; the console keeps at most 512 lines before
    each new batch. Message thread, except the printer's print, which any
    thread may call.
*/
class LuaEditorComp : public juce::Component,
                      public SplitterBar::Listener,
                      public juce::ListBoxModel,
                      public mivo::PushButton::Listener,
                      public Broadcaster::Listener
{
public:
    /** The console's visibility and height, announced once per commit. */
    class UiLayout : public Broadcaster
    {
    public:
        bool isConsoleVisible() const noexcept { return consoleVisible; }
        int getConsoleSize() const noexcept { return consoleSize; }
        void setConsoleVisible(bool visible);
        void setConsoleSize(int size);
        /** Broadcasts when a setting changed since the last commit. */
        void commit();

    private:
        bool consoleVisible = true;
        int consoleSize = 80;
        bool changed = false;
    };

    /** What the owner provides: engines for test runs, and where a loaded one goes. */
    class Adaptor
    {
    public:
        virtual ~Adaptor() = default;
        /** A new engine for the text, not yet loaded; may be empty. */
        virtual std::unique_ptr<lua::Engine> createEngine(const juce::String& script) = 0;
        /** The loaded engine after a successful run, or empty after a failed one. */
        virtual void installEngine(std::unique_ptr<lua::Engine> engine) = 0;
    };

    /** Escape and focus changes of the code editor. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void escapePressed(LuaEditorComp&) {}
        virtual void editorFocusGained(LuaEditorComp&) {}
        virtual void editorFocusLost(LuaEditorComp&) {}
    };

    /** One console row: a text and how many times it came in a row. */
    struct ConsoleLine
    {
        juce::String text;
        int count = 1;
    };

    static constexpr int maxConsoleLines = 512;
    static constexpr int minimumConsoleHeight = 60;

    LuaEditorComp(keyboard::Shortcuts& shortcuts, std::unique_ptr<mivo::PushButton> clearButton,
                  std::unique_ptr<Adaptor> adaptor, lua::PrinterStack* printerStack);
    ~LuaEditorComp() override;

    /** Builds, loads and hands over an engine of the text; false when there was none or it failed. */
    bool run();

    /** Replaces the text unless it is the same (which keeps the undo history). */
    void setText(const juce::String& text);
    juce::String getText() const;

    int getScrollPosition() const;
    void setScrollPosition(int line);
    int getCaretPosition() const;
    void setCaretPosition(int position);
    int getSelectionStart() const;
    int getSelectionEnd() const;
    void setSelection(int start, int end);

    /** Selects the 1-based line; 0 or less does nothing. */
    void goToLine(int line);

    void clearConsole();
    void appendLines(const std::vector<juce::String>& lines);
    const std::vector<ConsoleLine>& getConsoleLines() const noexcept { return consoleLines; }
    /** Takes what the print buffer holds into the console now, as the timer would. */
    void drainPrintBuffer();

    UiLayout& getUiLayout() noexcept { return uiLayout; }

    void addCallback(Callback* callback) { callbacks.add(callback); }
    void removeCallback(Callback* callback) { callbacks.remove(callback); }

    /** The splitter asks for a console height (before clamping): 59 or less hides the console. */
    void splitterDragged(int requestedHeight);

    /** The console's height as laid out (0 while hidden). */
    int getConsoleHeight() const;

    juce::CodeEditorComponent& getCodeEditor() noexcept;
    juce::ListBox& getConsoleList() noexcept;

    void copySelectedLines();

    // juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    // juce::ListBoxModel
    int getNumRows() override { return static_cast<int>(consoleLines.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;

    // SplitterBar::Listener
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int requestedHeight) override { splitterDragged(requestedHeight); }
    void splitterDragEnded(SplitterBar*) override {}
    SplitterBar& getSplitterBar() noexcept { return *splitterBar; }

    void pushButtonClicked(mivo::PushButton*) override { clearConsole(); }
    void broadcasterChanged(Broadcaster& source) override;

private:
    class CodeEditor;
    class TheListBox;
    class Console;
    class Printer;

    void refreshClearTooltip();
    void showConsoleEnd();

    ListenerList<Callback> callbacks;
    lua::PrinterStack* printerStack;
    keyboard::Shortcuts& shortcuts;
    std::unique_ptr<Adaptor> adaptor;
    juce::Font consoleFont;
    juce::CodeDocument document;
    std::unique_ptr<TheLuaTokeniser> tokeniser;
    std::unique_ptr<CodeEditor> codeEditor;
    std::unique_ptr<TheListBox> consoleList;
    std::unique_ptr<Console> console;
    std::unique_ptr<mivo::PushButton> clearButton;
    // A horizontal 1-pixel bar; the position is the console's height, measured from the bottom.
    SplitterLayout splitterLayout{0, 1, 100, 1, minimumConsoleHeight};
    std::unique_ptr<SplitterBar> splitterBar;
    std::unique_ptr<PrintBuffer> printBuffer;
    std::unique_ptr<Printer> printer;
    std::vector<ConsoleLine> consoleLines;
    UiLayout uiLayout;
};
