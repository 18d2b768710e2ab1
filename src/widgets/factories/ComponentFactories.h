#pragma once

#include "foundation/text/LexicalConverter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class Checkbox;
class FlatSlider;
class RoundedDropDown;
class DropIndicator;
class SeperatorComp;
class StandardSpinner;
namespace mivo
{
class StyledTextEditor;
class SvgComp;
class SvgPushButton;
class SvgToggleButton;
class SvgRadioButton;
} // namespace mivo

/**
    The factories through which every page makes its standard labels, boxes,
    sliders, drop-downs and icon buttons, so that all pages share sizes, insets
    and colours. Each returns a new widget that the caller owns. Icon buttons
    derive their mouse-over and pressed images from one SVG: hovering darkens
    an "on" or push image and lightens an "off" image. Message thread.
*/

/** A label showing the text in the regular UI font, never squeezed, without border. */
std::unique_ptr<juce::Label> makeLabel(const juce::String& text);
/** The same in the bold UI font at the height of the type-scale step. */
std::unique_ptr<juce::Label> makeLabel(const juce::String& text, int sizeStep);
std::unique_ptr<SeperatorComp> makeSeparator();
std::unique_ptr<Checkbox> makeCheckbox(const juce::String& text);
std::unique_ptr<juce::TextButton> makeTextButton(const juce::String& text);
std::unique_ptr<juce::ComboBox> makeComboBox();
/** A styled text editor that lets Return and Escape reach its parent too. */
std::unique_ptr<mivo::StyledTextEditor> makeTextEditor();

namespace component
{

/** Each of red, green and blue less 32, not below 0; alpha kept: the over image of a push or "on" icon. */
juce::Colour darkerOverColour(juce::Colour colour);
/** Each of red, green and blue plus 32, not above 255; alpha kept: the over image of an "off" icon. */
juce::Colour lighterOverColour(juce::Colour colour);

/** Normal image in the normal colour (style colour 9 by default); over and pressed in the over colour. */
void setSvgButtonImages(mivo::SvgPushButton& button, const juce::String& path,
                        std::optional<juce::Colour> normal = {}, std::optional<juce::Colour> over = {});

/** Six images: off (style colour 11 by default) from the off path, on (style colour 9) from the on path. */
void setSvgToggleButtonImages(mivo::SvgToggleButton& button, const juce::String& onPath,
                              const juce::String& offPath, std::optional<juce::Colour> on = {},
                              std::optional<juce::Colour> off = {});

/** A value-box width of -1 gives 58 px. */
std::unique_ptr<FlatSlider> makeFlatSlider(const LexicalConverter<double>* converter, int valueBoxWidth);
std::unique_ptr<StandardSpinner> makeStandardSpinner();
/** Filled 0xff4a4a4a, no outline. */
std::unique_ptr<RoundedDropDown> makeRoundedDropDown();
/** Only the 0xff585858 outline, no fill. */
std::unique_ptr<RoundedDropDown> makeFlatDropDown();
/** Left margin 5, the regular UI font, text in style colour 5. */
void styleRoundedDropDown(RoundedDropDown& dropDown);

std::unique_ptr<mivo::SvgPushButton> makeCloseButton();
std::unique_ptr<mivo::SvgPushButton> makePlainCloseButton();
std::unique_ptr<mivo::SvgPushButton> makeFullAddButton();
std::unique_ptr<mivo::SvgPushButton> makeAddButton();
std::unique_ptr<mivo::SvgPushButton> makeRemoveButton();
std::unique_ptr<mivo::SvgPushButton> makeSvgPushButton(const juce::String& path,
                                                       std::optional<juce::Colour> normal = {},
                                                       std::optional<juce::Colour> over = {});
std::unique_ptr<mivo::SvgToggleButton> makeSvgToggleButton(const juce::String& path,
                                                           std::optional<juce::Colour> on = {},
                                                           std::optional<juce::Colour> off = {});
std::unique_ptr<mivo::SvgToggleButton> makeImageToggleButton(const juce::String& onPath,
                                                             const juce::String& offPath,
                                                             std::optional<juce::Colour> on = {},
                                                             std::optional<juce::Colour> off = {});
std::unique_ptr<mivo::SvgToggleButton> makeLockToggleButton();
std::unique_ptr<mivo::SvgToggleButton> makeGridToggleButton();
std::unique_ptr<mivo::SvgToggleButton> makeRecordButton();
std::unique_ptr<mivo::SvgToggleButton> makeRecordMidiButton();
std::unique_ptr<mivo::SvgToggleButton> makePinButton();
std::unique_ptr<mivo::SvgRadioButton> makeSvgRadioButton(const juce::String& path, int groupId, int buttonId);
std::unique_ptr<mivo::SvgComp> makeSearchIcon();
std::unique_ptr<DropIndicator> makeDestinationComponent();

} // namespace component
