#pragma once

#include "properties/modules/ModuleProperties.h"
#include "properties/modules/RowMakers.h"

#include <memory>

class PanelPropertiesGroup;

/**
    The base of the panel controls' sheets: the type's help text, taken when
    the sheet is made, and the "Panel" group, which each showing makes anew
    (the one made before is dropped, from the display too while it is still
    there). Subclasses build their sheet in showProperties() from the steps
    below, then add their own groups after "Panel". Message thread.
*/
class PanelSheet : public ModuleProperties
{
public:
    PanelSheet(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op);
    ~PanelSheet() override;

protected:
    /** "Name" and "Type", the event rows and the read-only help text "Info". */
    void addCommonRows();
    /** A new "Panel" group in place of the one made before. */
    void addPanelGroup();
    /** The row makers for this sheet's operator. */
    PropertyFactory makeFactory() { return makePropertyFactory(getModuleEditor(), getOperator()); }

    /** Label flags: a labelled row, and one indented under a sub-heading. */
    static constexpr int labelled = 1;
    static constexpr int indented = 3;

    /** A label in the heading look with no widget. */
    static void addSubHeading(PropertiesDisplay::Group& group, const juce::String& label);
    /** A check box of its own over the flag, heard at once. */
    void addCheckBox(PropertiesDisplay::Group& group, const juce::String& label, int flags,
                     const juce::String& name);

private:
    const juce::String helpText;
    std::unique_ptr<PanelPropertiesGroup> panelGroup;
    juce::Component::SafePointer<juce::Component> panelHeader;
};
