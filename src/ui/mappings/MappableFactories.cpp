/*
 * Builds value widgets that can be mapping targets, plus an icon-only target for places without
 * one. Each factory constructs a MappableComponent, which sets up the widget, then its mapping,
 * then the overlay, and applies any colours or images to the finished object before handing over
 * ownership. The tag passed in decides which target the widget maps to.
 */
#include "ui/mappings/MappableFactories.h"

#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"

namespace component
{

MappingTargetComp::MappingTargetComp() : icon(loadIcon("plugin/target.svg", juce::Colour(0xffd8d8d8))) {}

MappingTargetComp::~MappingTargetComp() = default;

void MappingTargetComp::paint(juce::Graphics& g)
{
    // The icon is loaded once in the constructor; if that gave nothing, the component stays blank
    // but its overlay still works as a target.
    if (icon == nullptr)
        return;

    // Two pixels go from each side, so 20 by 20 leaves 16 by 16 at (2, 2), and a width of 3 ends
    // as 0 rather than -1.
    auto area = getLocalBounds().reduced(2).toFloat();
    area.setSize(std::max(0.0f, area.getWidth()), std::max(0.0f, area.getHeight()));
    icon->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
}

std::unique_ptr<MappableRoundedDropDown> makeMappableRoundedDropDown(const controller::Tag& tag,
                                                                     controller::LocalMappings& localMappings,
                                                                     keyboard::Shortcuts& shortcuts)
{
    auto dropDown = std::make_unique<MappableRoundedDropDown>(tag, localMappings, shortcuts);
    dropDown->setFrameColour(juce::Colour(0xff4a4a4a));
    dropDown->setBorderColour(juce::Colours::transparentBlack);
    styleRoundedDropDown(*dropDown);
    return dropDown;
}

std::unique_ptr<MappableSpinner> makeMappableSpinner(const controller::Tag& tag,
                                                     controller::LocalMappings& localMappings,
                                                     keyboard::Shortcuts& shortcuts)
{
    // No further arguments follow the shortcuts, so the spinner is default-constructed and the
    // caller sets whatever else it needs.
    return std::make_unique<MappableSpinner>(tag, localMappings, shortcuts);
}

std::unique_ptr<MappableCheckbox> makeMappableCheckbox(const controller::Tag& tag,
                                                       controller::LocalMappings& localMappings,
                                                       keyboard::Shortcuts& shortcuts)
{
    return std::make_unique<MappableCheckbox>(tag, localMappings, shortcuts);
}

std::unique_ptr<MappableFlatSlider> makeMappableFlatSlider(const LexicalConverter<double>* converter,
                                                           const controller::Tag& tag,
                                                           controller::LocalMappings& localMappings,
                                                           keyboard::Shortcuts& shortcuts, int valueBoxWidth)
{
    // The wrapper takes its own three arguments first and forwards the rest to FlatSlider, hence
    // the changed order. The alias declares those as lvalue references, so named variables must be
    // passed here; a literal such as -1 would not compile.
    return std::make_unique<MappableFlatSlider>(tag, localMappings, shortcuts, converter, valueBoxWidth);
}

std::unique_ptr<MappableFlatRotary> makeMappableFlatRotary(const LexicalConverter<double>* converter,
                                                           const controller::Tag& tag,
                                                           controller::LocalMappings& localMappings,
                                                           keyboard::Shortcuts& shortcuts)
{
    // The converter is again a named variable because the alias takes it by lvalue reference.
    return std::make_unique<MappableFlatRotary>(tag, localMappings, shortcuts, converter);
}

std::unique_ptr<MappableSvgPushButton>
makeMappableSvgPushButton(const controller::Tag& tag, controller::LocalMappings& localMappings,
                          keyboard::Shortcuts& shortcuts, const juce::String& path,
                          std::optional<juce::Colour> normal, std::optional<juce::Colour> over)
{
    auto button = std::make_unique<MappableSvgPushButton>(tag, localMappings, shortcuts);
    // Empty colours are passed on as they are, so the default is chosen in the helper and not
    // here.
    setSvgButtonImages(*button, path, normal, over);
    return button;
}

std::unique_ptr<MappablePowerButton> makeMappablePowerButton(const controller::Tag& tag,
                                                             controller::LocalMappings& localMappings,
                                                             keyboard::Shortcuts& shortcuts)
{
    auto button = std::make_unique<MappablePowerButton>(tag, localMappings, shortcuts);
    // Both states use the same drawing, so colour alone tells on from off.
    setSvgToggleButtonImages(*button, "plugin/power.svg", "plugin/power.svg", juce::Colour(0xff81d784),
                             juce::Colour(0xff8e8e8e));
    button->setInset(2.0f);
    return button;
}

std::unique_ptr<MappableTarget> makeMappingTarget(const controller::Tag& tag,
                                                  controller::LocalMappings& localMappings,
                                                  keyboard::Shortcuts& shortcuts)
{
    // The wrapper adds focus, key and overlay handling to the plain icon, so it takes part in
    // mapping like the value widgets.
    return std::make_unique<MappableTarget>(tag, localMappings, shortcuts);
}

} // namespace component
