/*
 * Gives JUCE's widgets one shared look from a single, lazily created instance. The constructor
 * fills a colour table, from which the drawing methods read through findColour(), so a component
 * can still override its own colours; some shades are fixed or come from getStyleColour()
 * directly. Fonts come from FontHolder through regularFont() and boldFont(). An editor that
 * carries noHighlightProperty is drawn flat, with square corners and no focus outline, and the
 * combo box label sets that property on the editor it creates.
 */
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include "foundation/memory/LazyInstance.h"
#include "foundation/resources/FontHolder.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
LazyInstance<RYNLookAndFeel>& instance()
{
    // A function-local static is built on first use, so the order in which static objects of other
    // sources are initialised does not matter.
    static LazyInstance<RYNLookAndFeel> lazy;
    return lazy;
}
} // namespace

RYNLookAndFeel* RYNLookAndFeel::getInstance()
{
    return instance().get([] { return new RYNLookAndFeel(); });
}

void RYNLookAndFeel::makeDefault()
{
    auto* lookAndFeel = getInstance();

    // Setting the default makes JUCE notify the components on the desktop, so nothing is done when
    // this instance already is the default.
    if (lookAndFeel != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() != lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel);
}

RYNLookAndFeel::RYNLookAndFeel()
{
    // Message boxes become JUCE windows, which take their colours from the table below.
    setUsingNativeAlertWindows(false);

    const auto text = getStyleColour(5);

    struct Entry
    {
        int id;
        juce::Colour colour;
    };

    // The style colours are copied here once; drawing code that calls getStyleColour() itself asks
    // for them at each paint. Entries of 0x00000000 are fully transparent, so that part does not
    // show.
    const Entry table[] = {
        {juce::PopupMenu::backgroundColourId, getStyleColour(0).brighter(0.025f)},
        {juce::PopupMenu::textColourId, text},
        {juce::PopupMenu::headerTextColourId, text},
        {juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xfff6ae2d)},
        {juce::PopupMenu::highlightedTextColourId, juce::Colour(0xff202020)},
        {juce::ListBox::backgroundColourId, getStyleColour(1)},
        {juce::ListBox::outlineColourId, juce::Colour(0x00000000)},
        {juce::ListBox::textColourId, text},
        {juce::TextButton::buttonColourId, juce::Colour(0xff808080)},
        {juce::TextButton::buttonOnColourId, getStyleColour(4)},
        {juce::TextButton::textColourOffId, text},
        {juce::TextButton::textColourOnId, text},
        {juce::DrawableButton::backgroundOnColourId, juce::Colour(0x00000000)},
        {juce::Label::textColourId, text},
        {juce::TextEditor::backgroundColourId, juce::Colour(0xff4a4a4a)},
        {juce::TextEditor::textColourId, text},
        {juce::TextEditor::highlightColourId, juce::Colour(0xff1976d2)},
        {juce::TextEditor::highlightedTextColourId, text},
        {juce::TextEditor::outlineColourId, juce::Colour(0xff202020)},
        {juce::TextEditor::focusedOutlineColourId, getStyleColour(4)},
        {juce::TextEditor::shadowColourId, juce::Colour(0x00000000)},
        {juce::CaretComponent::caretColourId, juce::Colour(0xffffffff)},
        {juce::CodeEditorComponent::backgroundColourId, juce::Colour(0xfffafafa)},
        {juce::CodeEditorComponent::highlightColourId, juce::Colour(0xffc4c4c4)},
        {juce::CodeEditorComponent::lineNumberTextId, juce::Colour(0xff404040)},
        {juce::ScrollBar::backgroundColourId, juce::Colour(0x00000000)},
        {juce::ScrollBar::thumbColourId, juce::Colour(0xffa0a0a0)},
        {juce::FileChooserDialogBox::titleTextColourId, juce::Colour(0xffffffff)},
        {juce::AlertWindow::backgroundColourId, getStyleColour(0)},
        {juce::AlertWindow::textColourId, text},
        {juce::ColourSelector::backgroundColourId, juce::Colour(0xff484848)},
        {juce::ComboBox::backgroundColourId, juce::Colour(0xff4a4a4a)},
        {juce::ComboBox::textColourId, text},
        {juce::TreeView::backgroundColourId, juce::Colour(0xff4a4a4a)},
        {juce::TreeView::dragAndDropIndicatorColourId, juce::Colour(0xff8099b7)},
        {juce::TooltipWindow::backgroundColourId, juce::Colour(0xfff0f0f0)},
        {juce::TooltipWindow::textColourId, juce::Colour(0xff101010)},
        {juce::DirectoryContentsDisplayComponent::highlightColourId, getStyleColour(2)},
    };

    for (const auto& entry : table)
        setColour(entry.id, entry.colour);
}

RYNLookAndFeel::~RYNLookAndFeel()
{
    instance().clear(this);
}

namespace
{
// Calls the given getter on the font holder; without a holder the text still gets a JUCE default
// font of height 15.
juce::Font fontOr15(juce::Font (FontHolder::*getter)())
{
    auto* holder = FontHolder::getInstance();
    return holder != nullptr ? (holder->*getter)() : juce::Font(15.0f);
}

bool isFlat(const juce::Component& component)
{
    // A property that was never set reads as false, so components are not flat unless marked.
    return (bool)component.getProperties()[RYNLookAndFeel::noHighlightProperty];
}

/** Caret 1 px wide just left of the character. */
class TheCaretComponent : public juce::CaretComponent
{
public:
    using juce::CaretComponent::CaretComponent;

    void setCaretPosition(const juce::Rectangle<int>& area) override
    {
        juce::CaretComponent::setCaretPosition(area);
        // Has to follow the base call, which sets bounds of its own. For a character at x 20 the
        // caret fills the pixel column at 19.
        setBounds(area.getX() - 1, area.getY(), 1, area.getHeight());
    }
};

/** The label inside every combo box; repaints on focus changes so that the
    box's focus outline under it follows, and edits in a flat editor.
*/
class ComboLabel : public juce::Label
{
public:
    ComboLabel() : juce::Label({}, {}) {}

    void focusGained(FocusChangeType cause) override
    {
        juce::Label::focusGained(cause);
        repaint();
    }

    void focusLost(FocusChangeType cause) override
    {
        juce::Label::focusLost(cause);
        repaint();
    }

protected:
    juce::TextEditor* createEditorComponent() override
    {
        auto* editor = makeStyledTextEditor();
        // Makes fillTextEditorBackground() fill a plain rectangle and drawTextEditorOutline() draw
        // nothing, since drawComboBox() already outlines the whole box.
        editor->getProperties().set(RYNLookAndFeel::noHighlightProperty, true);
        editor->applyFontToAllText(getFont());
        return editor;
    }
};
} // namespace

juce::Font regularFont()
{
    return fontOr15(&FontHolder::getRegularFont);
}

juce::Font regularFont(int step)
{
    // Only the height depends on the step, and it also replaces the fallback font's 15.
    return regularFont().withHeight(fontSizeForStep(step));
}

juce::Font boldFont()
{
    return fontOr15(&FontHolder::getBoldFont);
}

juce::Font boldFont(int step)
{
    return boldFont().withHeight(fontSizeForStep(step));
}

void drawListRowBackground(juce::Graphics& g, const juce::Rectangle<float>& area, bool highlighted)
{
    g.setColour(juce::Colour(highlighted ? 0xff44475a : 0xff484848));
    g.fillRect(area);
}

// Two triangles, one pointing up and one down, with 2 px between their bases. For an area of 20 x
// 14 at the origin the inner box is 16 x 10 from (2, 2): the upper triangle is (10, 2), (14, 6),
// (6, 6) and the lower one (10, 12), (6, 8), (14, 8). The clamps keep tiny areas from giving
// negative sizes.
juce::Path makeDropDownArrowPath(juce::Rectangle<int> area)
{
    const auto innerW = (float)juce::jmax(0, area.getWidth() - 4);
    const auto innerH = (float)juce::jmax(0, area.getHeight() - 4);
    const auto x = (float)area.getX() + 2.0f;
    const auto top = (float)area.getY() + 2.0f;
    const auto cx = x + innerW / 2.0f;
    const auto half = innerW / 4.0f;
    const auto cy = top + innerH / 2.0f;
    const auto bottom = top + innerH;

    juce::Path path;
    path.addTriangle(cx, top, cx + half, cy - 1.0f, cx - half, cy - 1.0f);
    path.addTriangle(cx, bottom, cx - half, cy + 1.0f, cx + half, cy + 1.0f);
    return path;
}

void setTextEditorEnabled(juce::TextEditor& editor, bool enabled)
{
    editor.setEnabled(enabled);
    const auto text = getStyleColour(5);
    editor.setColour(juce::TextEditor::textColourId, enabled ? text : text.withMultipliedAlpha(0.5f));
    // Must come after setColour(), which by itself leaves text already in the editor in its old
    // colour. Applying the same font again gives the existing text the new one.
    editor.applyFontToAllText(editor.getFont(), true);
}

// Keyboard focus on an enabled button outranks pressed and hover and gives a fixed blue. Otherwise
// the outline derives from the button's background colour.
juce::Colour textButtonOutlineColour(juce::Colour background, bool focused, bool enabled, bool isMouseOver,
                                     bool isButtonDown)
{
    if (focused && enabled)
        return juce::Colour(0xff2483dc);

    // A focused button gets this far only when disabled, so the raised saturation comes together
    // with the halved alpha.
    auto colour =
        background.withMultipliedSaturation(focused ? 1.1f : 1.0f).withMultipliedAlpha(enabled ? 1.0f : 0.5f);

    // Pressed is tested before hover because the mouse is usually over a button that is held down;
    // the stronger contrast wins.
    if (isButtonDown)
        return colour.contrasting(0.1f);

    return isMouseOver ? colour.contrasting(0.05f) : colour;
}

juce::Colour textButtonTextColour(juce::Colour ownTextColour, bool focused, bool enabled)
{
    if (focused && enabled)
        return getStyleColour(4);

    return ownTextColour.withMultipliedAlpha(enabled ? 1.0f : 0.5f);
}

// Half the shorter side of the outline, which is 1 px smaller than the button. For 100 x 24 that
// is (24 - 1) * 0.5 = 11.5, so the ends are half circles.
float textButtonCornerSize(int width, int height)
{
    return ((float)juce::jmin(width, height) - 1.0f) * 0.5f;
}

juce::Path RYNLookAndFeel::getTickShape(float height)
{
    // Eight x, y pairs in a 10 x 10 square: the first starts the path and the loop adds the other
    // seven. The result is scaled to height x height with its proportions kept.
    static const float points[] = {10.0f, 1.655f, 8.757f, 0.0f,   3.729f, 6.691f, 1.243f, 3.383f,
                                   0.0f,  5.038f, 2.486f, 8.346f, 3.729f, 10.0f,  4.972f, 8.346f};
    juce::Path path;
    path.startNewSubPath(points[0], points[1]);

    for (size_t i = 2; i < std::size(points); i += 2)
        path.lineTo(points[i], points[i + 1]);

    path.closeSubPath();
    path.setUsingNonZeroWinding(true);
    path.applyTransform(path.getTransformToScaleToFit(0.0f, 0.0f, height, height, true));
    return path;
}

void RYNLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                          const juce::Colour& backgroundColour, bool isMouseOver,
                                          bool isButtonDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    // The outline is 1 px smaller than the button, so an empty button would give it a negative
    // size.
    if (width <= 0 || height <= 0)
        return;

    const auto corner = textButtonCornerSize(width, height);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // A corner stays round only when neither of its two sides joins another button: connected on
    // the left, both left corners are square. The half-pixel inset keeps most of the 1.2 px stroke
    // inside the bounds.
    outline.addRoundedRectangle(0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, corner, corner,
                                !(left || top), !(right || top), !(left || bottom), !(right || bottom));

    // Only the outline is drawn and the inside stays unfilled, so the button's background colour
    // shows up as its outline colour.
    g.setColour(textButtonOutlineColour(backgroundColour, button.hasKeyboardFocus(true), button.isEnabled(),
                                        isMouseOver, isButtonDown));
    g.strokePath(outline, juce::PathStrokeType(1.2f));
}

juce::Font RYNLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    return regularFont();
}

int RYNLookAndFeel::getTextButtonWidthToFitText(juce::TextButton& button, int buttonHeight)
{
    // A base width of 40 gives 56 and is raised to 64; a base width of 60 gives 76.
    return juce::jmax(64, juce::LookAndFeel_V2::getTextButtonWidthToFitText(button, buttonHeight) + 16);
}

void RYNLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont(button, button.getHeight());
    const bool enabled = button.isEnabled();

    const auto own = button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                               : juce::TextButton::textColourOffId);
    g.setColour(textButtonTextColour(own, button.hasKeyboardFocus(true), enabled));

    g.setFont(font);

    const int width = button.getWidth();
    const int height = button.getHeight();
    // For a free-standing 100 x 24 button and a font height of 15: yIndent is min(4, 7) = 4,
    // cornerSize 12, fontHeight 9, and each side indent min(9, 2 + 12 / 2) = 8, which leaves 84 px
    // for the text. A connected side has no round end to avoid, so its indent shrinks to 2 + 12 /
    // 4 = 5.
    const int yIndent = juce::jmin(4, button.proportionOfHeight(0.3f));
    const int cornerSize = juce::jmin(width, height) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // Very narrow buttons can have no room left between the indents, and then show no text.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), leftIndent, yIndent, textWidth, height - yIndent * 2,
                         juce::Justification::centred, 2);
}

void RYNLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool, bool)
{
    // The box takes 70% of the width and is centred vertically, while the tick is scaled to the
    // full w x h. With both at 18 the box is 12.6 px wide and starts 2.7 px down; the tick runs
    // from (3, 6) over (6, 12) to (12, 0), so its tip rises above the box.
    const auto boxSize = w * 0.7f;
    g.setColour(juce::Colours::black);
    g.drawRect(x, y + (h - boxSize) * 0.5f, boxSize, boxSize, 1.0f);

    if (!ticked)
        return;

    juce::Path tick;
    tick.startNewSubPath(1.5f, 3.0f);
    tick.lineTo(3.0f, 6.0f);
    tick.lineTo(6.0f, 0.0f);
    // Scaling comes first and the move second; the other way round x and y would be scaled too.
    tick.applyTransform(juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y));

    g.setColour(isEnabled ? juce::Colours::black : juce::Colour(0xff808080));
    g.strokePath(tick, juce::PathStrokeType(1.2f));
}

void RYNLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                                      bool isButtonDown)
{
    const auto font = regularFont();
    // At a font height of 15 this is 16.5. The text then starts at 16 + 5 = 21, clear of the box,
    // and ends 2 px before the right edge.
    const auto tickWidth = font.getHeight() * 1.1f;
    const auto height = button.getHeight();

    drawTickBox(g, button, 4.0f, ((float)height - tickWidth) * 0.5f, tickWidth, tickWidth,
                button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(font);

    // Has to follow setColour(), which would reset the opacity. It dims only the text, as
    // drawTickBox() has its own colour for a disabled tick.
    if (!button.isEnabled())
        g.setOpacity(0.5f);

    g.drawText(button.getButtonText(), (int)tickWidth + 5, 0, button.getWidth() - (int)tickWidth - 7, height,
               juce::Justification::centredLeft, false);
}

void RYNLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                              juce::TextEditor& editor)
{
    const auto colour = editor.findColour(juce::TextEditor::backgroundColourId);

    if (colour.isTransparent())
        return;

    g.setColour(colour);

    // Flat editors fill their bounds to the corners; the others get the same 2 px radius as the
    // focus outline.
    if (isFlat(editor))
        g.fillRect(0, 0, width, height);
    else
        g.fillRoundedRectangle(0.0f, 0.0f, (float)width, (float)height, 2.0f);
}

void RYNLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline marks where typing will go, so it needs an enabled, writable editor that has the
    // focus itself or in a child.
    if (isFlat(editor) || !editor.isEnabled() || editor.isReadOnly() || !editor.hasKeyboardFocus(true))
        return;

    g.setColour(editor.findColour(juce::TextEditor::focusedOutlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, 2.0f, 1.2f);
}

juce::CaretComponent* RYNLookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    return new TheCaretComponent(keyFocusOwner);
}

void RYNLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                  int buttonW, int buttonH, juce::ComboBox& box)
{
    // The fill is fixed, so a backgroundColourId set on a single box does not change it.
    g.setColour(juce::Colour(0xff4a4a4a));
    g.fillRoundedRectangle(box.getLocalBounds().toFloat(), 2.0f);

    // Counts focus in the label and its editor too; ComboLabel repaints on focus changes so that
    // this outline appears and disappears in time.
    if (box.hasKeyboardFocus(true))
    {
        g.setColour(getStyleColour(4));
        g.drawRoundedRectangle(0.5f, 0.5f, (float)width - 1.0f, (float)height - 1.0f, 2.0f, 1.2f);
    }

    // Inset by 4 px here and by 2 more in makeDropDownArrowPath(): a 24 x 24 button area leaves 12
    // x 12 for the two triangles.
    const juce::Rectangle<int> arrowArea(buttonX + 4, buttonY + 4, juce::jmax(0, buttonW - 8),
                                         juce::jmax(0, buttonH - 8));
    g.setColour(
        box.findColour(juce::ComboBox::textColourId).withMultipliedAlpha(box.isEnabled() ? 1.0f : 0.5f));
    g.fillPath(makeDropDownArrowPath(arrowArea));
}

juce::Font RYNLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return regularFont();
}

juce::Label* RYNLookAndFeel::createComboBoxTextBox(juce::ComboBox&)
{
    // Ownership passes to the combo box that asked for the label.
    auto* label = new ComboLabel();
    label->setFont(regularFont());
    return label;
}

void RYNLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Leaves a square at the right for the arrow: in a 120 x 24 box the label is 96 wide. JUCE
    // derives the button area given to drawComboBox() from the label's right edge, so changing
    // this width moves the arrow as well.
    label.setBounds(0, 0, box.getWidth() - box.getHeight(), box.getHeight());
    label.setFont(getComboBoxFont(box));
}
