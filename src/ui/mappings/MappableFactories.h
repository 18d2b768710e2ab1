#pragma once

#include "foundation/text/LexicalConverter.h"
#include "ui/mappings/MappableComponent.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/FlatRotary.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/controls/Spinner.h"

#include <memory>
#include <optional>

namespace component
{

/**
    A stand-in mapping target where no value widget is shown: the target icon
    in 0xffd8d8d8, fitted and centred 2 px inside its bounds. It handles no
    input itself; its overlay does. Message thread.
*/
class MappingTargetComp : public juce::Component
{
public:
    MappingTargetComp();
    ~MappingTargetComp() override;
    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::Drawable> icon;
};

using MappableRoundedDropDown = MappableComponent<RoundedDropDown>;
using MappableSpinner = MappableComponent<StandardSpinner>;
using MappableCheckbox = MappableComponent<Checkbox>;
using MappableFlatSlider = MappableComponent<FlatSlider, const LexicalConverter<double>*&, int&>;
using MappableFlatRotary = MappableComponent<FlatRotary, const LexicalConverter<double>*&>;
using MappableSvgPushButton = MappableComponent<mivo::SvgPushButton>;
using MappablePowerButton = MappableComponent<mivo::SvgToggleButton>;
using MappableTarget = MappableComponent<MappingTargetComp>;

// The mappable widgets of the sheets, the header and the mixer. Each returns a
// new widget the caller owns; the local mappings, the shortcuts and any
// converter are borrowed and must outlive it.

/** Filled 0xff4a4a4a, no outline, left margin 5, regular font, text in style colour 5. */
std::unique_ptr<MappableRoundedDropDown> makeMappableRoundedDropDown(const controller::Tag& tag,
                                                                     controller::LocalMappings& localMappings,
                                                                     keyboard::Shortcuts& shortcuts);
/** Without converter. */
std::unique_ptr<MappableSpinner> makeMappableSpinner(const controller::Tag& tag,
                                                     controller::LocalMappings& localMappings,
                                                     keyboard::Shortcuts& shortcuts);
/** Empty text, the check box's own text colour. */
std::unique_ptr<MappableCheckbox> makeMappableCheckbox(const controller::Tag& tag,
                                                       controller::LocalMappings& localMappings,
                                                       keyboard::Shortcuts& shortcuts);
/** A value-box width of -1 gives 58 px. */
std::unique_ptr<MappableFlatSlider> makeMappableFlatSlider(const LexicalConverter<double>* converter,
                                                           const controller::Tag& tag,
                                                           controller::LocalMappings& localMappings,
                                                           keyboard::Shortcuts& shortcuts, int valueBoxWidth);
std::unique_ptr<MappableFlatRotary> makeMappableFlatRotary(const LexicalConverter<double>* converter,
                                                           const controller::Tag& tag,
                                                           controller::LocalMappings& localMappings,
                                                           keyboard::Shortcuts& shortcuts);
/** The SVG's images in the colours given (style colour 9 by default); inset 0. */
std::unique_ptr<MappableSvgPushButton>
makeMappableSvgPushButton(const controller::Tag& tag, controller::LocalMappings& localMappings,
                          keyboard::Shortcuts& shortcuts, const juce::String& path,
                          std::optional<juce::Colour> normal = {}, std::optional<juce::Colour> over = {});
/** "plugin/power.svg", on 0xff81d784, off 0xff8e8e8e, inset 2. */
std::unique_ptr<MappablePowerButton> makeMappablePowerButton(const controller::Tag& tag,
                                                             controller::LocalMappings& localMappings,
                                                             keyboard::Shortcuts& shortcuts);
std::unique_ptr<MappableTarget> makeMappingTarget(const controller::Tag& tag,
                                                  controller::LocalMappings& localMappings,
                                                  keyboard::Shortcuts& shortcuts);

} // namespace component
