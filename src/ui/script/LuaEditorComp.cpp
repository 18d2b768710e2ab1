/*
 * Joins a Lua code editor with a console pane below it. Printed text passes from the engines
 * through Printer into the print buffer, and a timer drains it into console lines on the message
 * thread. run builds an engine from the text, limits the printer to it while it loads, then either
 * installs it or selects the line named by the last message. The pane's size and visibility are
 * kept in uiLayout, and its commits come back through broadcasterChanged, which lays the component
 * out again.
 */
#include "ui/script/LuaEditorComp.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "lua/engine/PrinterStack.h"
#include "widgets/gfx/TextBadges.h"

namespace
{

constexpr int printBufferSize = 32768;
constexpr int printPollMilliseconds = 50;
constexpr int clearButtonSize = 22;
// The clear button covers x 6 to 28, which leaves 5 pixels before the list.
constexpr int consoleListLeft = 33;

/** The console's own colours. */
constexpr juce::uint32 backgroundColour = 0xff101010;
constexpr juce::uint32 consoleColour = 0xff22222c;
constexpr juce::uint32 editorBackground = 0xff282a36;
constexpr juce::uint32 textColour = 0xfff8f8f2;

juce::Font monospacedFont()
{
    return FontHolder::getInstance()->getTypeface("deja-vu-sans-mono").withHeight(13.0f);
}

} // namespace

//==============================================================================
void LuaEditorComp::UiLayout::setConsoleVisible(bool visible)
{
    // The flag accumulates over several setter calls, so a caller can set visibility and size and
    // have commit send a single broadcast.
    changed = changed || visible != consoleVisible;
    consoleVisible = visible;
}

void LuaEditorComp::UiLayout::setConsoleSize(int size)
{
    changed = changed || size != consoleSize;
    consoleSize = size;
}

void LuaEditorComp::UiLayout::commit()
{
    if (!changed)
        return;

    // Cleared before the broadcast so that a change a listener makes in response is kept for its
    // own commit.
    changed = false;
    broadcast();
}

//==============================================================================
/** Tells the callbacks of Escape and focus changes after doing what the base does. */
class LuaEditorComp::CodeEditor final : public juce::CodeEditorComponent
{
public:
    CodeEditor(LuaEditorComp& ownerToUse, juce::CodeDocument& document, juce::CodeTokeniser* tokeniser)
        : juce::CodeEditorComponent(document, tokeniser), owner(ownerToUse)
    {
    }

    void handleEscapeKey() override
    {
        juce::CodeEditorComponent::handleEscapeKey();
        owner.callbacks.call([this](Callback& c) { c.escapePressed(owner); });
    }

    void focusGained(FocusChangeType cause) override
    {
        juce::CodeEditorComponent::focusGained(cause);
        owner.callbacks.call([this](Callback& c) { c.editorFocusGained(owner); });
    }

    void focusLost(FocusChangeType cause) override
    {
        juce::CodeEditorComponent::focusLost(cause);
        owner.callbacks.call([this](Callback& c) { c.editorFocusLost(owner); });
    }

private:
    LuaEditorComp& owner;
};

/** The console list: copies the selected rows on the copy and cut keys. */
class LuaEditorComp::TheListBox final : public ryn::ListBox
{
public:
    TheListBox(LuaEditorComp& ownerToUse, keyboard::Shortcuts& shortcutsToUse)
        : ryn::ListBox("lua-console", &ownerToUse), owner(ownerToUse), shortcuts(shortcutsToUse)
    {
    }

    bool keyPressed(const juce::KeyPress& key) override
    {
        // Cut does the same as copy: the lines stay in the console.
        if (shortcuts.matches("edit--copy", key) || shortcuts.matches("edit--cut", key))
        {
            owner.copySelectedLines();
            return true;
        }

        return ryn::ListBox::keyPressed(key);
    }

private:
    LuaEditorComp& owner;
    keyboard::Shortcuts& shortcuts;
};

/** The pane below the code: the clear button and the list. */
class LuaEditorComp::Console final : public juce::Component
{
public:
    // Only takes the two as children; LuaEditorComp owns them, and they must exist before this
    // pane is made.
    Console(mivo::PushButton& clear, juce::ListBox& list) : clearButton(clear), consoleList(list)
    {
        addAndMakeVisible(clearButton);
        addAndMakeVisible(consoleList);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(consoleColour)); }

    void resized() override
    {
        clearButton.setBounds(6, 7, clearButtonSize, clearButtonSize);
        consoleList.setBounds(consoleListLeft, 0, juce::jmax(0, getWidth() - consoleListLeft), getHeight());
    }

private:
    mivo::PushButton& clearButton;
    juce::ListBox& consoleList;
};

/**
    Takes print output from any thread into the print buffer, and every 50 ms
    moves it into the console. During a test run only the engine under test is
    heard: the module's running engine keeps printing meanwhile.
*/
class LuaEditorComp::Printer final : public lua::Engine::Printer, private juce::Timer
{
public:
    Printer(PrintBuffer& bufferToUse, LuaEditorComp& ownerToUse) : buffer(bufferToUse), owner(ownerToUse)
    {
        startTimer(printPollMilliseconds);
    }

    void print(lua::Engine& engine, const char* text, int length) override
    {
        // The lock covers both the test and the write. Once setTestedEngine has returned, no text
        // admitted under the former setting is still on its way into the buffer.
        SpinFlag::Holder hold(lock);

        if (testedEngine == nullptr || testedEngine == &engine)
            buffer.print(text, length, 0);
    }

    void setTestedEngine(lua::Engine* engine)
    {
        SpinFlag::Holder hold(lock);
        testedEngine = engine;
    }

    // JUCE runs timer callbacks on the message thread, so the console is changed there whichever
    // thread printed.
    void timerCallback() override { owner.drainPrintBuffer(); }

private:
    PrintBuffer& buffer;
    LuaEditorComp& owner;
    SpinFlag lock;
    // Null admits the output of every engine. The pointer is only compared, never followed.
    lua::Engine* testedEngine = nullptr;
};

//==============================================================================
LuaEditorComp::LuaEditorComp(keyboard::Shortcuts& shortcutsToUse, std::unique_ptr<mivo::PushButton> clear,
                             std::unique_ptr<Adaptor> adaptorToUse, lua::PrinterStack* stack)
    : printerStack(stack), shortcuts(shortcutsToUse), adaptor(std::move(adaptorToUse)),
      consoleFont(monospacedFont()), tokeniser(std::make_unique<TheLuaTokeniser>()),
      clearButton(std::move(clear)), printBuffer(std::make_unique<PrintBuffer>(printBufferSize))
{
    // The order of creation matters: the editor needs the tokeniser, the console pane takes
    // references to the button and the list, and the printer needs the buffer.
    codeEditor = std::make_unique<CodeEditor>(*this, document, tokeniser.get());
    consoleList = std::make_unique<TheListBox>(*this, shortcuts);
    console = std::make_unique<Console>(*clearButton, *consoleList);
    splitterBar = std::make_unique<SplitterBar>(splitterLayout);
    printer = std::make_unique<Printer>(*printBuffer, *this);

    // Enabled before the printer joins the stack, so that the buffer is ready when the first text
    // arrives.
    printBuffer->setEnabled(true);

    if (printerStack != nullptr)
        printerStack->push(printer.get());

    setOpaque(true);

    codeEditor->setFont(consoleFont);
    codeEditor->setColour(juce::CodeEditorComponent::backgroundColourId, juce::Colour(editorBackground));
    codeEditor->setColour(juce::CodeEditorComponent::highlightColourId, juce::Colour(0xff44475a));
    codeEditor->setColour(juce::CodeEditorComponent::defaultTextColourId, juce::Colour(0xffffffff));
    codeEditor->setColour(juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour(0xff44475a));
    codeEditor->setColour(juce::CodeEditorComponent::lineNumberTextId, juce::Colour(textColour));
    codeEditor->setScrollbarThickness(12);
    // The Tab key inserts two spaces, not a tab character.
    codeEditor->setTabSize(2, true);

    consoleList->setMultipleSelectionEnabled(true);
    consoleList->setColour(juce::ListBox::backgroundColourId, juce::Colour(editorBackground));
    consoleList->setRowHeight(20);

    refreshClearTooltip();
    shortcuts.addListener(this);
    clearButton->addListener(this);
    splitterBar->addListener(this);
    uiLayout.addListener(this);
    // Only the editor becomes a child here; resized adds the console and the splitter bar once the
    // layout shows them.
    addAndMakeVisible(*codeEditor);
    // Taken over by hand because the layout broadcasts only changes, not the values it starts
    // with.
    splitterLayout.setPosition(uiLayout.getConsoleSize());
}

LuaEditorComp::~LuaEditorComp()
{
    uiLayout.removeListener(this);
    splitterBar->removeListener(this);
    clearButton->removeListener(this);
    shortcuts.removeListener(this);

    // The printer leaves the stack before it is destroyed, so the stack does not keep a dangling
    // pointer. Destroying it also ends the timer that calls back into this component.
    if (printerStack != nullptr)
        printerStack->remove(printer.get());

    printer.reset();
    printBuffer->setEnabled(false);
}

//==============================================================================
bool LuaEditorComp::run()
{
    auto engine = adaptor->createEngine(getText());

    // Without an engine the console and the installed engine are left as they were.
    if (engine == nullptr)
        return false;

    // Set before the engine loads and before the console is cleared: what the running engine
    // printed earlier is discarded, and what it prints from now on is filtered out.
    printer->setTestedEngine(engine.get());
    engine->setPrinter(printerStack);
    clearConsole();

    if (engine->load())
    {
        // The adaptor takes ownership, so engine must not be used after this.
        adaptor->installEngine(std::move(engine));
        appendLines({"Run successful at " + juce::Time::getCurrentTime().formatted("%X")});
        printer->setTestedEngine(nullptr);
        return true;
    }

    // A failed load hands the adaptor an empty pointer, not the failed engine, which stays in the
    // local variable until the function returns.
    adaptor->installEngine({});
    // Drained at once, without waiting for the timer, because the next step reads the message from
    // the console.
    drainPrintBuffer();

    if (!consoleLines.empty())
        goToLine(consoleLines.back().text.getIntValue());

    // Reset while the engine still exists; it is destroyed on return, and the filter should not
    // hold its address after that.
    printer->setTestedEngine(nullptr);
    return false;
}

void LuaEditorComp::setText(const juce::String& text)
{
    // Setting the same text again keeps the undo history and the caret.
    if (document.getAllContent() == text)
        return;

    document.replaceAllContent(text);
    // Undo must not lead back into the text that was shown before, and the new text counts as
    // unmodified.
    document.clearUndoHistory();
    document.setSavePoint();

    const int visible = codeEditor->getNumLinesOnScreen();

    if (document.getNumLines() < codeEditor->getFirstLineOnScreen() + visible)
        codeEditor->scrollToLine(juce::jmax(0, document.getNumLines() - visible));
}

juce::String LuaEditorComp::getText() const
{
    return document.getAllContent();
}

int LuaEditorComp::getScrollPosition() const
{
    return codeEditor->getFirstLineOnScreen();
}

void LuaEditorComp::setScrollPosition(int line)
{
    codeEditor->scrollToLine(line);
}

int LuaEditorComp::getCaretPosition() const
{
    return codeEditor->getCaretPos().getPosition();
}

void LuaEditorComp::setCaretPosition(int position)
{
    codeEditor->moveCaretTo(juce::CodeDocument::Position(document, position), false);
}

int LuaEditorComp::getSelectionStart() const
{
    return codeEditor->getSelectionStart().getPosition();
}

int LuaEditorComp::getSelectionEnd() const
{
    return codeEditor->getSelectionEnd().getPosition();
}

void LuaEditorComp::setSelection(int start, int end)
{
    // The first move drops any selection and sets the anchor, and the second extends the selection
    // from there. The caret ends at end.
    codeEditor->moveCaretTo(juce::CodeDocument::Position(document, start), false);
    codeEditor->moveCaretTo(juce::CodeDocument::Position(document, end), true);
}

void LuaEditorComp::goToLine(int line)
{
    // Lines count from 1 here and from 0 in the document, so 0 or less means there is no line to
    // go to.
    if (line <= 0)
        return;

    codeEditor->moveCaretTo(juce::CodeDocument::Position(document, line - 1, 0), false);
    codeEditor->moveCaretTo(juce::CodeDocument::Position(document, line, 0), true);
}

juce::CodeEditorComponent& LuaEditorComp::getCodeEditor() noexcept
{
    return *codeEditor;
}

juce::ListBox& LuaEditorComp::getConsoleList() noexcept
{
    return *consoleList;
}

//==============================================================================
void LuaEditorComp::clearConsole()
{
    // Text still waiting in the buffer goes too, or the next timer tick would bring it back.
    printBuffer->discardAll();
    consoleLines.clear();
    showConsoleEnd();
}

void LuaEditorComp::appendLines(const std::vector<juce::String>& lines)
{
    // Drops the oldest lines before the new ones are added, so the list can exceed the limit by
    // one batch until the next call.
    if (consoleLines.size() > (size_t)maxConsoleLines)
        consoleLines.erase(consoleLines.begin(), consoleLines.end() - maxConsoleLines);

    // New output opens a hidden console, but an empty batch does not.
    if (!lines.empty() && !uiLayout.isConsoleVisible())
    {
        uiLayout.setConsoleVisible(true);
        uiLayout.commit();
    }

    for (const auto& line : lines)
    {
        // Only neighbours merge: "a", "a", "b", "a" gives three rows, the first with a count of 2.
        if (!consoleLines.empty() && consoleLines.back().text == line)
            ++consoleLines.back().count;
        else
            consoleLines.push_back({line, 1});
    }

    showConsoleEnd();
}

void LuaEditorComp::drainPrintBuffer()
{
    std::vector<juce::String> lines;

    // The size is passed along, so the bytes need no terminating zero.
    for (auto& message : printBuffer->readAll())
        lines.push_back(juce::String::fromUTF8(message.second.data(), (int)message.second.size()));

    // Without this test an idle console would be updated and repainted 20 times a second.
    if (!lines.empty())
        appendLines(lines);
}

void LuaEditorComp::showConsoleEnd()
{
    // The list must learn the new row count before it can scroll to the last row. An empty console
    // asks for row 0.
    consoleList->updateContent();
    consoleList->scrollToEnsureRowIsOnscreen(juce::jmax(0, getNumRows() - 1));
    consoleList->repaint();
}

void LuaEditorComp::copySelectedLines()
{
    juce::String text;
    const auto selection = consoleList->getSelectedRows();

    for (int i = 0; i < selection.size(); ++i)
    {
        const int row = selection[i];

        // The selection is the list's own state, so each row is checked against the lines that
        // exist now.
        if (row >= 0 && row < getNumRows())
            text << consoleLines[(size_t)row].text << "\r\n";
    }

    // With nothing selected the clipboard keeps its contents.
    if (text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard(text);
}

//==============================================================================
void LuaEditorComp::splitterDragged(int requestedHeight)
{
    // A drag to less than the minimum height hides the console. The size stored then is the
    // minimum, so the pane has a usable height when it next opens.
    uiLayout.setConsoleVisible(requestedHeight > minimumConsoleHeight - 1);
    uiLayout.setConsoleSize(
        juce::jlimit(minimumConsoleHeight, juce::jmax(minimumConsoleHeight, getHeight()), requestedHeight));
    uiLayout.commit();
}

int LuaEditorComp::getConsoleHeight() const
{
    return uiLayout.isConsoleVisible() ? console->getHeight() : 0;
}

void LuaEditorComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void LuaEditorComp::resized()
{
    const bool showConsole = uiLayout.isConsoleVisible();

    if (!showConsole)
    {
        // The hidden parts are taken out of the component altogether, and the editor gets the full
        // area.
        removeChildComponent(console.get());
        removeChildComponent(splitterBar.get());
        codeEditor->setBounds(getLocalBounds());
        return;
    }

    // Added only when missing, since resized also runs on every change of size while the console
    // is shown.
    if (console->getParentComponent() != this)
        addAndMakeVisible(*console);

    if (splitterBar->getParentComponent() != this)
        addAndMakeVisible(*splitterBar);

    // Measured from the end, the layout's first pane is the console at the bottom.
    splitterLayout.setBounds(getLocalBounds());
    splitterLayout.layOut(console.get(), splitterBar.get(), codeEditor.get());
}

bool LuaEditorComp::keyPressed(const juce::KeyPress& key)
{
    if (shortcuts.matches("debugger--clear-console", key))
    {
        clearConsole();
        return true;
    }

    if (shortcuts.matches("edit--alt-activate", key))
    {
        run();
        return true;
    }

    // Reports other keys as unused so that JUCE can offer them to the parent component.
    return false;
}

void LuaEditorComp::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows beyond the last one to fill the visible height of the list.
    if (row < 0 || row >= getNumRows())
        return;

    // The selection is blue while the list has the keyboard focus and grey otherwise.
    if (selected)
        g.fillAll(juce::Colour(consoleList->hasKeyboardFocus(true) ? 0xff2a87ba : 0xff606060));

    const auto& line = consoleLines[(size_t)row];
    int x = 4;

    if (line.count > 1)
    {
        PillLabel badge;
        badge.setText("x " + juce::String(line.count));
        badge.setTextColour(juce::Colour(textColour));
        badge.setBackgroundColour(juce::Colour(0xffe64a19));
        badge.draw(g, 4, (height - badge.getHeight()) / 2.0f);
        // The text begins 6 pixels after the badge, which itself starts at 4: a badge 30 wide puts
        // it at 40.
        x = (int)badge.getWidth() + 6 + 4;
    }

    if (line.text.isEmpty() || x >= width || width - x <= 2)
        return;

    g.setFont(consoleFont);
    g.setColour(juce::Colour(textColour));
    // drawSingleLineText expects the baseline, so the font's ascent is added to the margin that
    // centres the text in the row.
    const float baseline = consoleFont.getAscent() + (height - consoleFont.getHeight()) / 2.0f;
    g.drawSingleLineText(line.text, x, (int)baseline);
}

void LuaEditorComp::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (row < 0 || row >= getNumRows())
        return;

    // Any click selects the line whose number starts the message; a message without one leaves the
    // caret alone.
    goToLine(consoleLines[(size_t)row].text.getIntValue());

    if (!event.mods.isRightButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addItem(1, "Copy", true, false);
    // The menu answers later, when this component may already be gone; the safe pointer is null by
    // then.
    juce::Component::SafePointer<LuaEditorComp> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this),
                       [safe](int result)
                       {
                           if (result == 1 && safe != nullptr)
                               safe->copySelectedLines();
                       });
}

void LuaEditorComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &uiLayout)
    {
        // The position must be set first because resized lays the panes out from it.
        splitterLayout.setPosition(uiLayout.getConsoleSize());
        resized();
    }
    else
        refreshClearTooltip();
}

void LuaEditorComp::refreshClearTooltip()
{
    clearButton->setTooltip(
        keyboard::appendKeyDescription("Clear the console", shortcuts, "debugger--clear-console"));
}
