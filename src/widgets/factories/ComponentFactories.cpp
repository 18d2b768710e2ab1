/*
 * Builds ready-styled widgets and hands each to the caller as a unique_ptr. Most icon buttons pass
 * through pushButton or toggleButton, which set the shared inset and leave the images to
 * setSvgButtonImages or setSvgToggleButtonImages; these settle the missing colours and load one
 * recoloured drawable for each image slot. The lock, grid and radio buttons fill their slots
 * directly, because their over colours come from the palette instead of being computed. Both
 * drop-down factories share styleRoundedDropDown and differ in frame and border. No state is kept
 * between calls, and style colours are read while a widget is being built.
 */
#include "widgets/factories/ComponentFactories.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/DropIndicator.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/controls/Spinner.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
// Shared by the push, toggle, palette-pair and radio buttons, so a change here moves the icons of
// all of them together.
constexpr float iconInset = 3.0f;

// The sum is formed as an int, so the clamp sees the true result: 240 + 32 = 272 becomes 255, and
// 20 - 32 = -12 becomes 0. Casting without the clamp would wrap these to 16 and 244.
juce::uint8 shifted(juce::uint8 channel, int by)
{
    return static_cast<juce::uint8>(juce::jlimit(0, 255, channel + by));
}

// Each channel is clamped on its own, so a colour near a limit can change its hue a little: (250,
// 100, 0) shifted by 32 becomes (255, 132, 32). Alpha stays out of the shift, so a translucent
// icon keeps its opacity.
juce::Colour shiftChannels(juce::Colour c, int by)
{
    return juce::Colour(shifted(c.getRed(), by), shifted(c.getGreen(), by), shifted(c.getBlue(), by),
                        c.getAlpha());
}

// Empty optionals are passed on as they are; setSvgButtonImages chooses the defaults, so that they
// are defined in one place for new and for existing buttons.
std::unique_ptr<mivo::SvgPushButton> pushButton(const juce::String& path, std::optional<juce::Colour> normal,
                                                std::optional<juce::Colour> over)
{
    auto button = std::make_unique<mivo::SvgPushButton>();
    button->setInset(iconInset);
    component::setSvgButtonImages(*button, path, normal, over);
    return button;
}

// The toggle counterpart of pushButton: it takes no over colours, since setSvgToggleButtonImages
// derives them from the on and off colours.
std::unique_ptr<mivo::SvgToggleButton> toggleButton(const juce::String& onPath, const juce::String& offPath,
                                                    std::optional<juce::Colour> on,
                                                    std::optional<juce::Colour> off)
{
    auto button = std::make_unique<mivo::SvgToggleButton>();
    button->setInset(iconInset);
    component::setSvgToggleButtonImages(*button, onPath, offPath, on, off);
    return button;
}
} // namespace

std::unique_ptr<juce::Label> makeLabel(const juce::String& text)
{
    // The text serves both as the component name and as the displayed text. A later change of the
    // displayed text leaves the name as it was.
    auto label = std::make_unique<juce::Label>(text, text);
    label->setFont(regularFont());
    label->setMinimumHorizontalScale(1.0f);
    // A juce::Label has a border by default; without it the text starts right at the label's edge
    // and lines up with neighbouring widgets.
    label->setBorderSize({0, 0, 0, 0});
    return label;
}

// Builds on the plain label and replaces only its font, so the scale and border settings carry
// over.
std::unique_ptr<juce::Label> makeLabel(const juce::String& text, int sizeStep)
{
    auto label = makeLabel(text);
    label->setFont(boldFont(sizeStep));
    return label;
}

std::unique_ptr<SeperatorComp> makeSeparator()
{
    return std::make_unique<SeperatorComp>();
}

std::unique_ptr<Checkbox> makeCheckbox(const juce::String& text)
{
    auto box = std::make_unique<Checkbox>(text);
    box->setTextColour(getStyleColour(5));
    return box;
}

std::unique_ptr<juce::TextButton> makeTextButton(const juce::String& text)
{
    return std::make_unique<juce::TextButton>(text, text);
}

std::unique_ptr<juce::ComboBox> makeComboBox()
{
    return std::make_unique<juce::ComboBox>(juce::String());
}

std::unique_ptr<mivo::StyledTextEditor> makeTextEditor()
{
    auto editor = std::make_unique<mivo::StyledTextEditor>();
    editor->setEscapeAndReturnKeysConsumed(false);
    return editor;
}

namespace component
{

juce::Colour darkerOverColour(juce::Colour colour)
{
    return shiftChannels(colour, -32);
}

juce::Colour lighterOverColour(juce::Colour colour)
{
    return shiftChannels(colour, 32);
}

// The normal colour is settled first because the default over colour is derived from it: a caller
// who passes only a normal colour of 0xffff5555 gets 0xffdf3535 for over and pressed.
void setSvgButtonImages(mivo::SvgPushButton& button, const juce::String& path, std::optional<juce::Colour> normal,
                        std::optional<juce::Colour> over)
{
    const auto normalColour = normal.value_or(getStyleColour(9));
    const auto overColour = over.value_or(darkerOverColour(normalColour));
    // Every slot needs its own load, since a drawable is recoloured in place and has a single
    // owner. loadIcon returns null when the path names no drawable, and that null is passed to the
    // button unchecked.
    button.setImage(0, loadIcon(path, normalColour));
    button.setImage(1, loadIcon(path, overColour));
    button.setImage(2, loadIcon(path, overColour));
}

// The first argument of setImage selects the off or on set, the second the slot within it. There
// is no way to pass an over colour here; a button that needs its own must fill its slots itself,
// as palettePairToggle does.
void setSvgToggleButtonImages(mivo::SvgToggleButton& button, const juce::String& onPath,
                              const juce::String& offPath, std::optional<juce::Colour> on,
                              std::optional<juce::Colour> off)
{
    const auto offColour = off.value_or(getStyleColour(11));
    const auto offOver = lighterOverColour(offColour);
    button.setImage(false, 0, loadIcon(offPath, offColour));
    button.setImage(false, 1, loadIcon(offPath, offOver));
    button.setImage(false, 2, loadIcon(offPath, offOver));

    // The on set moves the opposite way from the off set: an on channel of 200 hovers at 168, an
    // off channel of 100 at 132.
    const auto onColour = on.value_or(getStyleColour(9));
    const auto onOver = darkerOverColour(onColour);
    button.setImage(true, 0, loadIcon(onPath, onColour));
    button.setImage(true, 1, loadIcon(onPath, onOver));
    button.setImage(true, 2, loadIcon(onPath, onOver));
}

// The converter is handed over as a raw pointer, and nothing here keeps it alive.
std::unique_ptr<FlatSlider> makeFlatSlider(const LexicalConverter<double>* converter, int valueBoxWidth)
{
    return std::make_unique<FlatSlider>(converter, valueBoxWidth);
}

std::unique_ptr<StandardSpinner> makeStandardSpinner()
{
    return std::make_unique<StandardSpinner>(nullptr);
}

// Leaves the frame and border colours alone, so it can also be applied to a drop-down whose
// outline was chosen elsewhere.
void styleRoundedDropDown(RoundedDropDown& dropDown)
{
    dropDown.setLeftMargin(5);
    dropDown.setFont(regularFont());
    dropDown.setColour(0, getStyleColour(5));
}

std::unique_ptr<RoundedDropDown> makeRoundedDropDown()
{
    auto dropDown = std::make_unique<RoundedDropDown>();
    dropDown->setFrameColour(juce::Colour(0xff4a4a4a));
    dropDown->setBorderColour(juce::Colours::transparentBlack);
    styleRoundedDropDown(*dropDown);
    return dropDown;
}

// The mirror image of makeRoundedDropDown: here the frame is the transparent part and the border
// the visible one.
std::unique_ptr<RoundedDropDown> makeFlatDropDown()
{
    auto dropDown = std::make_unique<RoundedDropDown>();
    styleRoundedDropDown(*dropDown);
    dropDown->setFrameColour(juce::Colours::transparentBlack);
    dropDown->setBorderColour(juce::Colour(0xff585858));
    return dropDown;
}

// Passes the palette pair 9/10, so the computed darker shade is not used for hovering. Apart from
// makePlainCloseButton, the other icon button factories here set no size and leave that to the
// caller.
std::unique_ptr<mivo::SvgPushButton> makeCloseButton()
{
    auto button = pushButton("plugin/full-close.svg", getStyleColour(9), getStyleColour(10));
    button->setSize(16, 16);
    return button;
}

std::unique_ptr<mivo::SvgPushButton> makePlainCloseButton()
{
    auto button = pushButton("plugin/close.svg", getStyleColour(9), getStyleColour(10));
    button->setSize(16, 16);
    return button;
}

std::unique_ptr<mivo::SvgPushButton> makeFullAddButton()
{
    return pushButton("plugin/full-add.svg", getStyleColour(9), getStyleColour(10));
}

std::unique_ptr<mivo::SvgPushButton> makeAddButton()
{
    return pushButton("plugin/add.svg", getStyleColour(9), getStyleColour(10));
}

std::unique_ptr<mivo::SvgPushButton> makeRemoveButton()
{
    return pushButton("plugin/remove.svg", getStyleColour(9), getStyleColour(10));
}

// Public way to the file-local pushButton. With both colours left out the icon uses style colour 9
// and hovers in that colour darkened by 32.
std::unique_ptr<mivo::SvgPushButton> makeSvgPushButton(const juce::String& path, std::optional<juce::Colour> normal,
                                                       std::optional<juce::Colour> over)
{
    return pushButton(path, normal, over);
}

// One picture serves both states, so on and off can be told apart by colour alone;
// makeImageToggleButton takes a second path for a change of shape.
std::unique_ptr<mivo::SvgToggleButton> makeSvgToggleButton(const juce::String& path, std::optional<juce::Colour> on,
                                                           std::optional<juce::Colour> off)
{
    return toggleButton(path, path, on, off);
}

std::unique_ptr<mivo::SvgToggleButton> makeImageToggleButton(const juce::String& onPath,
                                                             const juce::String& offPath,
                                                             std::optional<juce::Colour> on,
                                                             std::optional<juce::Colour> off)
{
    return toggleButton(onPath, offPath, on, off);
}

namespace
{
// The lock and grid buttons take their over images from fixed palette pairs
// (off 11/12, on 9/10) rather than from shifted colours.
std::unique_ptr<mivo::SvgToggleButton> palettePairToggle(const juce::String& onPath, const juce::String& offPath)
{
    // The slots are filled here because setSvgToggleButtonImages would replace the palette's over
    // colours with shifted ones.
    auto button = std::make_unique<mivo::SvgToggleButton>();
    button->setInset(iconInset);
    button->setImage(false, 0, loadIcon(offPath, getStyleColour(11)));
    button->setImage(false, 1, loadIcon(offPath, getStyleColour(12)));
    button->setImage(false, 2, loadIcon(offPath, getStyleColour(12)));
    button->setImage(true, 0, loadIcon(onPath, getStyleColour(9)));
    button->setImage(true, 1, loadIcon(onPath, getStyleColour(10)));
    button->setImage(true, 2, loadIcon(onPath, getStyleColour(10)));
    return button;
}
} // namespace

std::unique_ptr<mivo::SvgToggleButton> makeLockToggleButton()
{
    // The on path comes first, so the locked picture belongs to the toggled-on state.
    return palettePairToggle("plugin/locked.svg", "plugin/unlocked.svg");
}

std::unique_ptr<mivo::SvgToggleButton> makeGridToggleButton()
{
    return palettePairToggle("plugin/grid-on.svg", "plugin/grid-off.svg");
}

std::unique_ptr<mivo::SvgToggleButton> makeRecordButton()
{
    // The on colour is a fixed red outside the palette, and its over shade is still computed:
    // 0xffff5555 gives 0xffdf3535.
    return toggleButton("plugin/record.svg", "plugin/record.svg", juce::Colour(0xffff5555), getStyleColour(11));
}

std::unique_ptr<mivo::SvgToggleButton> makeRecordMidiButton()
{
    return toggleButton("plugin/record-midi.svg", "plugin/record-midi.svg", juce::Colour(0xffff5555),
                        getStyleColour(11));
}

std::unique_ptr<mivo::SvgToggleButton> makePinButton()
{
    return toggleButton("plugin/pin.svg", "plugin/pin.svg", getStyleColour(9), getStyleColour(11));
}

// Both ids go unchanged to the button, so the caller has to keep them consistent among buttons
// meant to work as one group.
std::unique_ptr<mivo::SvgRadioButton> makeSvgRadioButton(const juce::String& path, int groupId, int buttonId)
{
    auto button = std::make_unique<mivo::SvgRadioButton>(groupId, buttonId);
    button->setInset(iconInset);
    const auto none = juce::Colours::transparentBlack;
    button->setImage(false, 0, loadIcon(path, getStyleColour(11)), none);
    button->setImage(false, 1, loadIcon(path, getStyleColour(12)), none);
    button->setImage(false, 2, loadIcon(path, getStyleColour(12)), none);
    // All three on slots get the same colour, so a selected radio button does not react visibly to
    // hovering or pressing, while an unselected one changes from style colour 11 to 12.
    for (int state = 0; state < 3; ++state)
        button->setImage(true, state, loadIcon(path, getStyleColour(9)), none);
    return button;
}

// Recolours two groups of one file, which loadIcon cannot do. If the file fails to load, the
// SvgComp holds null and paints nothing.
std::unique_ptr<mivo::SvgComp> makeSearchIcon()
{
    return std::make_unique<mivo::SvgComp>(loadRecolouredSvg(
        "plugin/magnifying-glass.svg", {{"icon", getStyleColour(9)}, {"inner", juce::Colour(0xffa0a0a0)}}));
}

std::unique_ptr<DropIndicator> makeDestinationComponent()
{
    return std::make_unique<DropIndicator>();
}

} // namespace component
