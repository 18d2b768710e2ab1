/*
 * Keeps one colour in step between a clickable box, a hexadecimal text field and a pop-up picker,
 * and reports changes to listeners as edits. Colours set by code, typed or picked all meet in
 * applyColour, which stores the colour, refreshes the children and then tells the listeners; each
 * route first drops a colour equal to the stored one. The popup pointer also marks an open picker
 * edit, so notifyChangeEnded has to run before deletePopup clears it. A hidden child does not
 * exist, hence the null checks on box and textField.
 */
#include "widgets/colour/Swatch.h"

#include "foundation/settings/ColourPalette.h"
#include "widgets/controls/StyledTextEditor.h"

namespace
{
constexpr int boxWidth = 54;
constexpr int textGap = 4;
const juce::String hexDigits = "0123456789abcdefABCDEF";
} // namespace

//==============================================================================
void Swatch::Palette::setColour(juce::Colour c)
{
    if (c == colour)
        return;

    colour = c;
    repaint();
}

void Swatch::Palette::paint(juce::Graphics& g)
{
    // rebuildChildren declares the box opaque, so paint has to cover every pixel. This fill does
    // that, and the part outside inner stays visible as a one-pixel frame.
    g.fillAll(juce::Colour(0xff101010));
    const auto inner = getLocalBounds().reduced(1).toFloat();

    if (colour.isOpaque())
    {
        g.setColour(colour);
        g.fillRect(inner);
        return;
    }

    // The opaque colour covers all but the bottom-right triangle, where the translucent one shows over a
    // checkerboard.
    g.fillCheckerBoard(inner, 4.0f, 4.0f, juce::Colour(0xfffefefe), juce::Colour(0xffc0c0c0));
    g.setColour(colour);
    g.fillRect(inner);

    // The slanted edge falls at 45 degrees, so both legs of the translucent triangle equal the
    // inner height. In a box 54 wide and 22 high, inner runs from 1 to 53 across and 1 to 21 down,
    // and the edge meets the bottom at x = 53 - 20 = 33.
    juce::Path opaquePart;
    opaquePart.startNewSubPath(inner.getTopLeft());
    opaquePart.lineTo(inner.getTopRight());
    opaquePart.lineTo(inner.getRight() - inner.getHeight(), inner.getBottom());
    opaquePart.lineTo(inner.getBottomLeft());
    opaquePart.closeSubPath();
    g.setColour(colour.withAlpha((juce::uint8)255));
    g.fillPath(opaquePart);
}

void Swatch::Palette::mouseUp(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        listeners.call([this](Listener& l) { l.paletteClicked(*this); });
}

Swatch::PaletteListener::PaletteListener(Swatch& owner, Palette& paletteBox) : swatch(owner), box(paletteBox)
{
    box.addListener(this);
}

Swatch::PaletteListener::~PaletteListener()
{
    box.removeListener(this);
}

void Swatch::PaletteListener::paletteClicked(Palette&)
{
    swatch.openPicker();
}

//==============================================================================
Swatch::Swatch(bool withAlpha, juce::Component* parent) : hasAlpha(withAlpha), popupParent(parent)
{
    jassert(popupParent != nullptr);
    rebuildChildren();
    resized();
}

Swatch::~Swatch()
{
    // Unhooked before anything is torn down, so that a focus loss during destruction cannot commit
    // the typed text.
    if (textField != nullptr)
        textField->removeListener(this);

    notifyChangeEnded();
    deletePopup();
    // The listener refers to the box and unregisters from it in its destructor, so it must go
    // before the box.
    boxListener.reset();
    textField.reset();
    box.reset();
}

juce::Colour Swatch::parseColourText(const juce::String& text, bool hasAlpha)
{
    // The digits shift through a 32-bit value, so only the last eight count; other characters are skipped.
    juce::uint32 argb = 0;

    // With alpha, "80FF0000" is read as it stands. Without alpha, "336699" is read as FF336699,
    // while "11223344" gives ten digits of which the last eight remain; withAlpha below then
    // replaces the leading 11, leaving FF223344.
    const auto full = hasAlpha ? text : "FF" + text;

    for (auto p = full.getCharPointer(); !p.isEmpty();)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());

        if (digit >= 0)
            argb = (argb << 4) | (juce::uint32)digit;
    }

    const juce::Colour parsed(argb);
    return hasAlpha ? parsed : parsed.withAlpha((juce::uint8)255);
}

void Swatch::setColour(juce::Colour c)
{
    if (c != colour)
        applyColour(c);
}

void Swatch::setSwatchVisible(bool visible)
{
    if (visible == swatchVisible)
        return;

    swatchVisible = visible;
    rebuildChildren();
    resized();
}

void Swatch::setTextVisible(bool visible)
{
    if (visible == textVisible)
        return;

    textVisible = visible;
    rebuildChildren();
    resized();
}

// Brings the children in line with the two visibility flags: creates a missing one, deletes a
// hidden one and gives those present the current colour. It positions nothing, so callers follow
// it with resized().
void Swatch::rebuildChildren()
{
    if (textVisible && textField == nullptr)
    {
        textField.reset(makeStyledTextEditor());
        textField->setSelectAllWhenFocused(true);
        // A limit of 0 leaves the length open and restricts only the characters; parseColourText
        // copes with text that is too long.
        textField->setInputRestrictions(0, hexDigits);
        textField->setSize(hasAlpha ? 78 : 68, 22);
        textField->addListener(this);
        addAndMakeVisible(*textField);
    }
    else if (!textVisible && textField != nullptr)
    {
        textField->removeListener(this);
        textField.reset();
    }

    if (swatchVisible && box == nullptr)
    {
        box = std::make_unique<Palette>();
        box->setOpaque(true);
        box->setColour(colour);
        boxListener = std::make_unique<PaletteListener>(*this, *box);
        addAndMakeVisible(*box);
    }
    else if (!swatchVisible && box != nullptr)
    {
        boxListener.reset();
        box.reset();
    }

    if (box != nullptr)
        box->setColour(colour);

    if (textField != nullptr)
        textField->setText(colour.toDisplayString(hasAlpha), juce::dontSendNotification);
}

void Swatch::resized()
{
    if (box != nullptr)
        box->setBounds(0, 0, boxWidth, getHeight());

    // Beside the box the field starts at x = 54 + 4 = 58, without it at 0. A field 22 high in a
    // swatch 30 high sits at y = 4.
    if (textField != nullptr)
        textField->setTopLeftPosition(box != nullptr ? boxWidth + textGap : 0,
                                      (getHeight() - textField->getHeight()) / 2);
}

void Swatch::notifyChangeEnded()
{
    if (popup == nullptr)
        return;

    listeners.call([this](Listener& l) { l.colourChangeEnded(*this); });
}

void Swatch::deletePopup()
{
    // Forgotten before it goes: the picker's destruction then finds no open edit to end a second time.
    std::unique_ptr<HoverBox> doomed(popup.getComponent());
    popup = nullptr;
}

ColourPicker* Swatch::getPicker() const
{
    return popup != nullptr ? dynamic_cast<ColourPicker*>(popup->getContent()) : nullptr;
}

void Swatch::openPicker()
{
    // An edit still open from an earlier picker ends here, so listeners hear its end before the
    // new start.
    notifyChangeEnded();
    deletePopup();

    listeners.call([this](Listener& l) { l.colourChangeStarted(*this); });

    std::vector<juce::Colour> colours;

    for (int i = 0; i < colourPalette::size(); ++i)
        colours.push_back(colourPalette::get(i));

    auto picker = std::make_unique<ColourPicker>(hasAlpha, true, colours);
    picker->setColour(colour);
    // Registered after setColour, so the initial colour cannot come back to the swatch as a
    // change.
    picker->addListener(this);

    // The swatch's area is converted to popupParent's coordinates because the pop-up is placed in
    // that component. The picker's size is read before release() gives the picker up.
    const auto target = popupParent->getLocalArea(this, getLocalBounds());
    const auto bounds = HoverBox::placeNear(popupParent, target, picker->getWidth(), picker->getHeight());
    popup = HoverBox::show(picker.release(), popupParent, bounds, true);
}

void Swatch::handleCommandMessage(int commandId)
{
    if (commandId != closePopupCommand)
        return;

    // The pop-up may have gone by the time the message arrives; both calls then do nothing.
    notifyChangeEnded();
    deletePopup();
}

void Swatch::applyColour(juce::Colour c)
{
    // Stored before anyone is told: a listener that reads getColour() sees the new colour, and one
    // that calls setColour() with the same value stops there instead of recursing.
    colour = c;

    if (box != nullptr)
        box->setColour(c);

    if (textField != nullptr)
        textField->setText(c.toDisplayString(hasAlpha), juce::dontSendNotification);

    listeners.call([this, c](Listener& l) { l.colourChanged(*this, c); });
}

void Swatch::commitTypedText()
{
    // Reached only from the text field's own callbacks, so textField is not null here.
    const auto c = parseColourText(textField->getText(), hasAlpha);

    if (c == colour)
        return;

    listeners.call([this](Listener& l) { l.colourChangeStarted(*this); });

    // A listener may have set the colour meanwhile.
    if (c != colour)
        applyColour(c);

    // Sent even if a listener has already set the colour, so that the start above gets its end.
    listeners.call([this](Listener& l) { l.colourChangeEnded(*this); });
}

void Swatch::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    commitTypedText();
    // Committing may rewrite the text, so its length is read afterwards.
    editor.setCaretPosition(editor.getTotalNumChars());
}

void Swatch::textEditorFocusLost(juce::TextEditor& editor)
{
    commitTypedText();
    // An empty selection at the end removes the highlight left by selecting everything on focus.
    editor.setHighlightedRegion({editor.getTotalNumChars(), editor.getTotalNumChars()});
}

void Swatch::pickerColourChanged(ColourPicker&, juce::Colour c)
{
    if (c != colour)
        applyColour(c);
}

void Swatch::pickerColourChosen(ColourPicker&, juce::Colour)
{
    // Closing here would delete the picker inside its own handler: close once it has returned.
    postCommandMessage(closePopupCommand);
}

void Swatch::pickerClosing(ColourPicker&)
{
    notifyChangeEnded();
}
