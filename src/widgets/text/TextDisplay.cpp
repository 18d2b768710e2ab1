/*
 * Shows a text, or a placeholder while the text is empty, and lets the user edit it in a text
 * editor laid over it. Changes of text, font, border or size go through relayout(), which for
 * multi-line text builds the glyphs that paint() draws and decides whether a scroll bar is needed;
 * single-line text is drawn straight from the string. showEditor() makes the display modal. Return
 * or an outside click then commits through closeEditor() and commitText(), which tells the
 * listeners, while Escape discards.
 */
#include "widgets/text/TextDisplay.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <cmath>

TextDisplay::TextDisplay() : font(regularFont()) {}

TextDisplay::~TextDisplay()
{
    // The typed text is discarded, so no listener is called from the destructor.
    if (editor != nullptr)
        closeEditor(false);

    if (scrollBar != nullptr)
        scrollBar->removeListener(this);
}

// Listeners are not told of a text set here, unlike one the user commits through commitText().
void TextDisplay::setText(const juce::String& newText)
{
    text = newText;
    relayout();
    repaint();
}

void TextDisplay::setEmptyText(const juce::String& newText)
{
    if (newText == emptyText)
        return;

    emptyText = newText;

    // With a text present the placeholder is not on screen, so the layout stays valid.
    if (text.isEmpty())
    {
        relayout();
        repaint();
    }
}

void TextDisplay::setFont(juce::Font newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    relayout();
    repaint();
}

void TextDisplay::setJustification(int flags)
{
    if (flags == justification)
        return;

    justification = flags;
    relayout();
    repaint();
}

void TextDisplay::setBorder(int horizontal, int vertical)
{
    horizontalBorder = horizontal;
    verticalBorder = vertical;
    relayout();
    repaint();
}

void TextDisplay::setTextColour(juce::Colour colour)
{
    if (colour == textColour)
        return;

    textColour = colour;
    repaint();
}

void TextDisplay::setBackgroundColour(juce::Colour colour)
{
    if (colour == backgroundColour)
        return;

    backgroundColour = colour;
    repaint();
}

void TextDisplay::setScrollBarEnabled(bool enabled)
{
    if (enabled == scrollBarEnabled)
        return;

    scrollBarEnabled = enabled;
    relayout();
}

const juce::String& TextDisplay::getDisplayedText() const noexcept
{
    return text.isEmpty() ? emptyText : text;
}

juce::Rectangle<int> TextDisplay::getTextArea() const
{
    const int w = getWidth();
    const int h = getHeight();
    const int left = juce::jmin(horizontalBorder, w);

    if (multiLine)
    {
        // The borders apply at the left and top; the area runs to the right and bottom edges.
        const int top = juce::jmin(verticalBorder, h);
        return {left, top, w - left, h - top};
    }

    // Centres one line of text: height 23 and font height 14.5 give a = (23 - 14) / 2 = 4 and an
    // area from 4 to 19. In a display lower than the font, a is negative and the area reaches past
    // both edges: height 10 with font height 14 gives top -2 and height 14.
    const int a = (h - (int)std::floor(font.getHeight())) / 2;
    const int top = juce::jmin(h, a);
    return {left, top, w - left, h - top - juce::jmin(a, h - top)};
}

void TextDisplay::layoutGlyphs(float lineWidth)
{
    glyphs.clear();
    // The position given is the first line's baseline, hence the ascent on top of the border.
    // Lines wrap at lineWidth.
    glyphs.addJustifiedText(font, getDisplayedText(), (float)horizontalBorder,
                            font.getAscent() + (float)verticalBorder, lineWidth, juce::Justification::left,
                            0.0f);
}

void TextDisplay::relayout()
{
    auto dropScrollBar = [this]
    {
        if (scrollBar != nullptr)
        {
            scrollBar->removeListener(this);
            scrollBar.reset();
        }
    };

    if (scrollBar != nullptr && !scrollBarEnabled)
        dropScrollBar();

    if (!multiLine)
    {
        dropScrollBar();
        return;
    }

    const auto area = getTextArea();
    // The first pass uses the full width to find out whether the text fits without a bar; a bar
    // takes width away, so the lines are wrapped again below.
    layoutGlyphs((float)area.getWidth());

    // The -1 takes in all glyphs. Both bottoms are in the display's coordinates, so the top border
    // is counted on each side.
    if (glyphs.getBoundingBox(0, -1, true).getBottom() <= (float)area.getBottom())
    {
        dropScrollBar();
        return;
    }

    // An existing bar is kept, and with it the scroll position when the text or size changes.
    if (scrollBar == nullptr && scrollBarEnabled)
    {
        scrollBar = std::make_unique<juce::ScrollBar>(true);
        scrollBar->setSingleStepSize(scrollStep);
        scrollBar->addListener(this);
        addAndMakeVisible(*scrollBar);
    }

    int barWidth = 0;

    if (scrollBar != nullptr)
    {
        // Limited to the area's width, so that the line width below cannot become negative.
        barWidth = juce::jmin(getLookAndFeel().getDefaultScrollbarWidth(), area.getWidth());
        scrollBar->setBounds(area.getRight() - barWidth, area.getY(), barWidth, area.getHeight());
    }

    layoutGlyphs((float)(area.getWidth() - barWidth));

    if (scrollBar != nullptr)
    {
        // With a text bottom of 120 and an area 50 high, the start can move from 0 to 70. The
        // limits go in before the current range, which is held within them.
        scrollBar->setRangeLimits(0.0, glyphs.getBoundingBox(0, -1, true).getBottom(),
                                  juce::sendNotificationAsync);
        scrollBar->setCurrentRange(scrollBar->getCurrentRangeStart(), area.getHeight(),
                                   juce::sendNotificationAsync);
    }
}

void TextDisplay::paint(juce::Graphics& g)
{
    if (!backgroundColour.isTransparent())
        g.fillAll(backgroundColour);

    g.setColour(textColour);
    g.setFont(font);

    if (multiLine)
    {
        const auto shift = scrollBar != nullptr ? (float)scrollBar->getCurrentRangeStart() : 0.0f;
        // Scrolling moves the finished glyphs up at drawing time, so it needs a repaint but no new
        // layout.
        glyphs.draw(g, juce::AffineTransform::translation(0.0f, -shift));
        return;
    }

    g.drawText(getDisplayedText(), getTextArea(), juce::Justification(justification), true);
}

void TextDisplay::resized()
{
    relayout();
    repaint();

    if (editor != nullptr)
        editor->setBounds(getLocalBounds());
}

void TextDisplay::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (scrollBar == nullptr || wheel.deltaY == 0.0f)
        return;

    // A deltaY of 0.25 gives 2 steps. One of 0.03 rounds to 0 and is raised to a single step, so
    // small movements still scroll.
    auto steps = juce::roundToInt(wheel.deltaY * 8.0f);

    if (steps == 0)
        steps = wheel.deltaY > 0.0f ? 1 : -1;

    // The sign is turned because a positive deltaY has to lower the start of the visible range.
    scrollBar->moveScrollbarInSteps(-steps, juce::sendNotificationAsync);
}

void TextDisplay::scrollBarMoved(juce::ScrollBar*, double)
{
    repaint();
}

std::unique_ptr<juce::TextEditor> TextDisplay::makeEditor() const
{
    auto made = std::make_unique<juce::TextEditor>(getName());
    made->setColour(juce::TextEditor::backgroundColourId, backgroundColour);
    made->setColour(juce::TextEditor::textColourId, textColour);
    made->setColour(juce::CaretComponent::caretColourId, juce::Colour(0xff202020));
    made->getProperties().set(RYNLookAndFeel::noHighlightProperty, true);
    made->setIndents(horizontalBorder - 1, verticalBorder - 1);
    made->setMultiLine(multiLine, true);
    made->setFont(font);
    made->setScrollbarsShown(false);
    // The editor gets the text itself, not the placeholder, so an empty display opens an empty
    // editor. Font and colours are set earlier because they apply to text added afterwards.
    made->setText(text, false);
    return made;
}

void TextDisplay::showEditor()
{
    if (editor != nullptr)
        closeEditor(false);

    editor = makeEditor();
    editor->setBounds(getLocalBounds());
    addAndMakeVisible(*editor);
    editor->grabKeyboardFocus();
    // The display itself is modal, so its child editor still gets input, and a click elsewhere
    // arrives in inputAttemptWhenModal().
    enterModalState(false, nullptr, false);
    editor->grabKeyboardFocus();
    // Posted, so the selection is made after the event now being handled.
    postCommandMessage(selectAllCommand);
    editor->addListener(this);
}

void TextDisplay::handleCommandMessage(int commandId)
{
    // The editor may have been closed before the posted message arrives.
    if (commandId == selectAllCommand && editor != nullptr)
        editor->selectAll();
}

void TextDisplay::hideEditor(bool commit)
{
    if (editor != nullptr)
        closeEditor(commit);
}

void TextDisplay::closeEditor(bool commit)
{
    // From here the editor's callbacks can no longer start a second close.
    editor->removeListener(this);
    exitModalState(0);

    // A listener told of the commit may delete the display: the editor goes with this frame.
    const auto closing = std::move(editor);

    // Nothing may use a member after this call; the text passed on is held by this frame, not by
    // the display.
    if (commit)
        commitText(closing->getText());
}

void TextDisplay::commitText(const juce::String& newText)
{
    // An unchanged text ends here without a call to the listeners. Otherwise the text is stored
    // and laid out first, so a listener that asks the display finds the new state.
    if (newText == text)
        return;

    text = newText;
    relayout();
    repaint();
    listeners.call([this, &newText](Listener& l) { l.textDisplayChanged(*this, newText); });
}

void TextDisplay::inputAttemptWhenModal()
{
    hideEditor(true);
}

void TextDisplay::textEditorReturnKeyPressed(juce::TextEditor&)
{
    hideEditor(true);
}

void TextDisplay::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    hideEditor(false);
}
