/*
 * Edits a custom scale as a name and twelve on/off degrees shown on a one-octave keyboard. The
 * keyboard's selected keys are the working state: the constructor fills them from the mask,
 * dragging paints them on or off, and currentMask() reads them back. OK or the return key sends
 * index, name and mask to the listeners and closes the surrounding box; Cancel only closes it.
 * Degree 0, the tonic, is kept set throughout.
 */
#include "ui/browsers/views/ScaleComp.h"

#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/HoverBox.h"

namespace scale
{
// Indexed by semitones above the tonic: 0 is "U", 7 is "P5". The keyboard's notes use the same
// numbers, so a note is its own index here.
const std::array<const char*, 12> degreeLabels{"U",  "m2", "M2", "m3", "M3", "P4",
                                               "D5", "P5", "m6", "M6", "m7", "M7"};

namespace
{
class TheLabeller : public MidiKeyboard::Labeller
{
public:
    bool wantsLabels(MidiKeyboard*, float) override { return true; }

    MidiKeyboard::Label getLabel(MidiKeyboard*, int note, juce::Rectangle<int> key) override
    {
        MidiKeyboard::Label label;

        if (note < 0 || note >= static_cast<int>(degreeLabels.size()))
            return label;

        // The label fills the lower end of the key, at most 30 pixels high: on a key 80 high it
        // covers the last 30, and a key of 20 is covered whole.
        const auto height = std::min(key.getHeight(), 30);
        label.present = true;
        label.text = degreeLabels[static_cast<size_t>(note)];
        label.area = {key.getX(), key.getBottom() - height, key.getWidth(), height};
        label.justification = juce::Justification::centred;
        return label;
    }
};
} // namespace

ScaleComp::ScaleComp(int i, const juce::String& name, std::bitset<12> mask, Listener* listener)
    : index(i), title(makeLabel("Scale Editor", 2)), nameLabel(makeLabel("Name")),
      degreesLabel(makeLabel("Degrees", 1)), nameEditor(makeTextEditor()),
      help(std::make_unique<Paragraph>()), okButton(makeTextButton("OK")),
      cancelButton(makeTextButton("Cancel")), keyboard(std::make_unique<MidiKeyboard>())
{
    // An opaque component must fill its whole area itself, which paint() does.
    setOpaque(true);

    if (listener != nullptr)
        listeners.add(listener);

    nameEditor->setInputRestrictions(31);
    nameEditor->setText(name, false);

    okButton->addListener(this);
    cancelButton->addListener(this);

    keyboard->setFont(regularFont(-2));
    keyboard->setLabeller(std::make_unique<TheLabeller>());
    // Notes 0 to 11 are the degrees themselves, not pitches, so no offset is needed between keys
    // and mask bits.
    keyboard->setKeyRange(0, 11);
    keyboard->setMarkStyle(MidiKeyboard::markStrip);
    keyboard->setOrientation(MidiKeyboard::horizontal);
    keyboard->setColour(MidiKeyboard::outlineColour, juce::Colour(0xff101010));
    keyboard->setColour(MidiKeyboard::whiteMarkColour, juce::Colour(0xff2eb356));
    keyboard->setColour(MidiKeyboard::blackMarkColour, juce::Colour(0xff2eb356));
    // Selected whatever the mask says, so a mask without bit 0 still opens with the tonic on; the
    // loop below starts at 1.
    keyboard->setKeySelected(0, true);

    for (int key = 1; key < 12; ++key)
        keyboard->setKeySelected(key, mask[static_cast<size_t>(key)]);

    keyboard->addListener(this);

    help->setText(
        "Specify the scale degrees by highlighting any degrees that are valid. The tonic (U) degree "
        "must always exist in a custom scale.");

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             title.get(), nameLabel.get(), nameEditor.get(), degreesLabel.get(), help.get(), keyboard.get(),
             okButton.get(), cancelButton.get()})
        addAndMakeVisible(*c);

    // Setting the size runs resized() at once, which lays out the children, so it comes after they
    // are set up.
    setSize(320, 320);
}

ScaleComp::~ScaleComp()
{
    keyboard->removeListener(this);
    okButton->removeListener(this);
    cancelButton->removeListener(this);
}

// Bit 0 is set without asking the keyboard. With keys 0, 2, 4, 5, 7, 9 and 11 selected, the result
// is 0xAB5.
std::bitset<12> ScaleComp::currentMask() const
{
    std::bitset<12> mask;
    mask.set(0);

    for (int key = 1; key < 12; ++key)
        mask.set(static_cast<size_t>(key), keyboard->isKeySelected(key));

    return mask;
}

void ScaleComp::accept()
{
    // The box goes away only on the next message: a second OK before then is not a second edit.
    if (finished)
        return;

    finished = true;
    // Read once before the call, so all listeners get the same edit.
    const auto mask = currentMask();
    const auto name = nameEditor->getText();
    const auto at = index;
    listeners.call([&](Listener& l) { l.scaleEdited(at, name, mask); });
    closeBox();
}

void ScaleComp::cancel()
{
    closeBox();
}

// Does nothing when the form is not inside a HoverBox.
void ScaleComp::closeBox()
{
    // The box deletes itself, and this form with it, once it has left the modal state.
    if (auto* box = findParentComponentOfClass<HoverBox>())
        closeModalComponent(box);
}

void ScaleComp::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(2));
}

// Return acts as OK; other keys are left unhandled, so a parent may still use them.
bool ScaleComp::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::returnKey)
        return false;

    accept();
    return true;
}

void ScaleComp::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    title->setBounds(8, 8, w - 16, 18);
    nameLabel->setBounds(8, 36, w - 16, 18);
    nameEditor->setBounds(8, 56, w - 16, 22);
    degreesLabel->setBounds(8, 94, 144, 18);
    help->setTopLeftPosition(8, 118);
    help->fitToWidth(w - 16);
    keyboard->setBounds(8, 170, w - 16, 80);
    // At a width of 320, OK spans 176 to 240 and Cancel 248 to 312, which leaves gaps of 8 between
    // them and at the edge.
    okButton->setBounds(w - 144, h - 34, 64, 24);
    cancelButton->setBounds(w - 72, h - 34, 64, 24);
}

void ScaleComp::pointerDown(MidiKeyboard*, int source, int note)
{
    // One pointer paints at a time; -1 means none, and a second finger is ignored until the first
    // is lifted.
    if (dragSource != -1)
        return;

    // The first key decides for the whole drag: pressing a selected key 4 and sliding over 5 and 6
    // turns all three off, whatever they were. A drag from the tonic, which is selected, clears
    // too.
    paintState = !keyboard->isKeySelected(note);
    dragSource = source;
}

// Relies on pointerDown() having run first for this pointer, as that sets paintState. Note 0 is
// left out, so no drag can clear the tonic.
void ScaleComp::keyDown(MidiKeyboard*, int source, int note)
{
    if (source == dragSource && note > 0 && note < 12)
        keyboard->setKeySelected(note, paintState);
}

void ScaleComp::pointerUp(MidiKeyboard*, int source)
{
    // Only the painting pointer ends the drag; lifting an ignored one changes nothing.
    if (source == dragSource)
        dragSource = -1;
}

void ScaleComp::buttonClicked(juce::Button* button)
{
    if (button == okButton.get())
        accept();
    else if (button == cancelButton.get())
        cancel();
}
} // namespace scale
