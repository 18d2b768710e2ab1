#pragma once

#include "widgets/controls/AbstractRotary.h"
#include "widgets/controls/DropDown.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FlatSlider;
class Paragraph;
class RoundedDropDown;

namespace ui
{
class OptionsEditor;

/**
    The "Appearance" page: the magnification, recorded in the options dialog's
    pending UI scale (applied when the dialog closes), and the graphics driver,
    applied to the editor at once. The pending scale is the dialog's and
    outlives the page, and so does the editor. Message thread.
*/
class AppearanceDialog : public juce::Component, private AbstractRotary::Listener, private DropDown::Listener
{
public:
    AppearanceDialog(OptionsEditor& editor, double& pendingUiScale);
    ~AppearanceDialog() override;

    FlatSlider& getSlider() noexcept { return *magnificationSlider; }
    RoundedDropDown& getDriverDropDown() noexcept { return *driverDropDown; }

    void resized() override;

private:
    void rotaryDragEnded(AbstractRotary*) override;
    void dropDownChanged(DropDown*, int selectedId) override;

    OptionsEditor& editor;
    std::unique_ptr<juce::Label> magnificationLabel;
    std::unique_ptr<Paragraph> magnificationText;
    std::unique_ptr<FlatSlider> magnificationSlider;
    double* pendingUiScale;
    std::unique_ptr<juce::Label> driverLabel;
    std::unique_ptr<Paragraph> driverText;
    std::unique_ptr<RoundedDropDown> driverDropDown;

    JUCE_DECLARE_NON_COPYABLE(AppearanceDialog)
};
} // namespace ui
