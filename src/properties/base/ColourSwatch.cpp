/*
 * Shows a colour as a painted box beside a hex field and lets the user change it through either. A
 * click on the box opens a pop-up picker, whose changes go through applyColour(): the display is
 * updated first, then the listeners are told. A picker edit runs from openPicker() to
 * notifyChangeEnded(), with editOpen set in between, and either the swatch or the picker's
 * destructor may end it. Typed text is committed in one go, as start, change and end.
 */
#include "properties/base/ColourSwatch.h"

#include "foundation/settings/ColourPalette.h"

#include <algorithm>

class ColourSwatch::Box : public juce::Component
{
public:
    // Opaque holds because paint() fills the whole area first.
    explicit Box(ColourSwatch& owner) : swatch(owner) { setOpaque(true); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff101010));
        const auto inner = getLocalBounds().reduced(1);
        const auto c = swatch.getColour();

        if (c.isOpaque())
        {
            g.setColour(c);
            g.fillRect(inner);
            return;
        }

        // Translucent colours over a checkerboard, the opaque colour covering all but a corner.
        g.fillCheckerBoard(inner.toFloat(), 4.0f, 4.0f, juce::Colour(0xfffefefe), juce::Colour(0xffc0c0c0));
        g.setColour(c);
        g.fillRect(inner);
        juce::Path opaquePart;
        opaquePart.startNewSubPath(inner.toFloat().getTopLeft());
        opaquePart.lineTo(inner.toFloat().getTopRight());
        // Cuts the corner at 45 degrees: in a box 54 by 22, inner ends at x = 53 and is 20 high,
        // so the cut meets the bottom edge at x = 33.
        opaquePart.lineTo(static_cast<float>(inner.getRight() - inner.getHeight()),
                          static_cast<float>(inner.getBottom()));
        opaquePart.lineTo(inner.toFloat().getBottomLeft());
        opaquePart.closeSubPath();
        g.setColour(c.withAlpha(1.0f));
        g.fillPath(opaquePart);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown() && contains(e.getPosition()))
            swatch.openPicker();
    }

private:
    ColourSwatch& swatch;
};

class ColourSwatch::Picker : public juce::ColourSelector, private juce::ChangeListener
{
public:
    Picker(ColourSwatch& owner, bool withAlpha)
        : juce::ColourSelector(showColourAtTop | showSliders | showColourspace |
                               (withAlpha ? showAlphaChannel : 0)),
          swatch(&owner)
    {
        // Set silently and before listening starts, so the initial colour isn't reported as an
        // edit.
        setCurrentColour(owner.getColour(), juce::dontSendNotification);
        setSize(300, 380);
        addChangeListener(this);
    }

    ~Picker() override
    {
        removeChangeListener(this);

        // Closed by the pop-up itself (Escape, a click outside): that ends the edit,
        // unless the swatch has ended it already and opened another.
        if (isCurrent())
            swatch->notifyChangeEnded();
    }

    int getNumSwatches() const override { return colourPalette::size(); }
    juce::Colour getSwatchColour(int index) const override { return colourPalette::get(index); }
    // The palette is read-only from here; attempts to store a colour in it are ignored.
    void setSwatchColour(int, const juce::Colour&) override {}

private:
    // False once the swatch is deleted or has opened a newer picker, so a pop-up that closes late
    // can't touch the newer edit.
    bool isCurrent() const { return swatch != nullptr && swatch->picker.getComponent() == this; }

    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        // Change messages arrive asynchronously, so one may come after the edit has ended;
        // editOpen rejects it.
        if (isCurrent() && swatch->editOpen && getCurrentColour() != swatch->getColour())
            swatch->applyColour(getCurrentColour());
    }

    juce::Component::SafePointer<ColourSwatch> swatch;
};

ColourSwatch::ColourSwatch(bool withAlpha, juce::Component& parent)
    : hasAlpha(withAlpha), popupParent(parent), box(std::make_unique<Box>(*this))
{
    addAndMakeVisible(*box);

    textField.setSelectAllWhenFocused(true);
    textField.setInputRestrictions(0, "0123456789abcdefABCDEF");
    textField.setSize(hasAlpha ? 78 : 68, 22);
    textField.addListener(this);
    addAndMakeVisible(textField);

    showColour(colour);
}

ColourSwatch::~ColourSwatch()
{
    textField.removeListener(this);
    closePicker();
}

void ColourSwatch::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// Walks a copy, skipping listeners removed meanwhile.
template <typename Call>
void ColourSwatch::callListeners(Call&& call)
{
    const auto copy = listeners;

    for (auto* listener : copy)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            call(*listener);
}

void ColourSwatch::setColour(juce::Colour c)
{
    if (c != colour)
        applyColour(c);
}

void ColourSwatch::showColour(juce::Colour c)
{
    colour = c;
    box->repaint();
    textField.setText(c.toDisplayString(hasAlpha), juce::dontSendNotification);
}

void ColourSwatch::closePicker()
{
    // Ending the edit first clears editOpen, so the picker's destructor doesn't report the end
    // again.
    notifyChangeEnded();

    if (popup != nullptr)
        popup->dismiss();
}

void ColourSwatch::openPicker()
{
    closePicker();

    editOpen = true;
    callListeners([this](Listener& l) { l.colourChangeStarted(*this); });

    auto content = std::make_unique<Picker>(*this, hasAlpha);
    // Kept before the move below hands the picker over to the call-out box.
    picker = content.get();
    const auto area = popupParent.getLocalArea(this, getLocalBounds());
    popup = &juce::CallOutBox::launchAsynchronously(std::move(content), area, &popupParent);
}

juce::ColourSelector* ColourSwatch::getPicker() const
{
    return picker.getComponent();
}

void ColourSwatch::resized()
{
    box->setBounds(0, 0, 54, getHeight());
    textField.setTopLeftPosition(58, (getHeight() - textField.getHeight()) / 2);
}

void ColourSwatch::applyColour(juce::Colour c)
{
    showColour(c);
    callListeners([this, c](Listener& l) { l.colourChanged(*this, c); });
}

void ColourSwatch::notifyChangeEnded()
{
    if (!editOpen)
        return;

    // Cleared before the calls, so a listener that closes the picker from its callback doesn't
    // trigger a second end.
    editOpen = false;
    callListeners([this](Listener& l) { l.colourChangeEnded(*this); });
}

void ColourSwatch::commitTypedText()
{
    const auto text = textField.getText();

    // A short text would shift stray digits into the colour: keep the colour instead.
    if (text.length() != (hasAlpha ? 8 : 6))
    {
        showColour(colour);
        return;
    }

    // The string is read as ARGB, so without alpha "336699" becomes "ff336699"; lacking the prefix
    // it would be fully transparent.
    auto c = juce::Colour::fromString(hasAlpha ? text : "ff" + text);

    // Return commits and losing focus commits again; the second finds the same colour and stays
    // silent.
    if (c == colour)
        return;

    callListeners([this](Listener& l) { l.colourChangeStarted(*this); });

    // Tested again because a listener may have changed the colour during the start call.
    if (c != colour)
        applyColour(c);

    callListeners([this](Listener& l) { l.colourChangeEnded(*this); });
}

void ColourSwatch::textEditorReturnKeyPressed(juce::TextEditor&)
{
    commitTypedText();
    textField.setCaretPosition(textField.getTotalNumChars());
}

void ColourSwatch::textEditorFocusLost(juce::TextEditor&)
{
    commitTypedText();
    textField.setHighlightedRegion({textField.getTotalNumChars(), textField.getTotalNumChars()});
}
