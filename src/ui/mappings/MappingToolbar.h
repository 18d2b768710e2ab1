#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/layout/RowLayout.h"

#include <memory>

class MappingsContent;

/**
    The buttons under the mappings list: enable and disable the selected
    mappings, add a mapping to the current target, delete the selected
    mappings, and switch auto-mapping (which follows the mapper). Tooltips show
    the keys of their commands and follow the key bindings. Message thread.
*/
class MappingToolbar : public juce::Component,
                       private mivo::PushButton::Listener,
                       private mivo::ToggleButton::Listener,
                       private Broadcaster::Listener
{
public:
    explicit MappingToolbar(MappingsContent& content);
    ~MappingToolbar() override;

    mivo::SvgPushButton& getAddButton() noexcept { return *addButton; }
    mivo::SvgPushButton& getRemoveButton() noexcept { return *removeButton; }
    mivo::SvgPushButton& getEnableButton() noexcept { return *enableButton; }
    mivo::SvgPushButton& getDisableButton() noexcept { return *disableButton; }
    mivo::SvgToggleButton& getAutoMapButton() noexcept { return *autoMapButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;

    void pushButtonClicked(mivo::PushButton* button) override;

private:
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void broadcasterChanged(Broadcaster& changed) override;
    void updateTooltips();

    MappingsContent& content;
    RowLayout layout;
    std::unique_ptr<mivo::SvgPushButton> addButton, removeButton, enableButton, disableButton;
    std::unique_ptr<mivo::SvgToggleButton> autoMapButton;

    JUCE_DECLARE_NON_COPYABLE(MappingToolbar)
};
