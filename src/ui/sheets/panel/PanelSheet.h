#pragma once

#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/RowMakers.h"

#include <memory>
#include <vector>

class PanelPropertiesGroup;

/** One row of a look ("Style") table: what it edits and how it shows it. */
struct StyleRow
{
    enum class Kind
    {
        heading,      ///< a label in the heading look, no widget
        colour,       ///< with alpha
        opaqueColour, ///< six hexadecimal digits
        decimal,      ///< a CnAttrDouble spinner; interval 0 leaves the spinner's own
        integer,      ///< a CnAttrInt spinner
        unbounded,    ///< a plain AttrDouble spinner over the whole 32-bit range
        choice,       ///< a plain drop-down over an AttrEnum, items given
        text,         ///< a single-line text, always indented
        check         ///< a check box of its own over an AttrBool
    };

    Kind kind;
    const char* label;
    int flags;
    const char* name = nullptr;
    double interval = 0.0;
    const char* suffix = "";
    juce::StringArray items = {};
};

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

    /** The item lists of the look choices: item i stands for the value i. */
    static juce::StringArray fontStyles();
    static juce::StringArray justifications() { return {"Left", "Centre", "Right"}; }
    static juce::StringArray orientations() { return {"Horizontal", "Vertical"}; }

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
    /** The rows in order; every edit heard at once. */
    void addRows(PropertiesDisplay::Group& group, const std::vector<StyleRow>& rows);

private:
    const juce::String helpText;
    std::unique_ptr<PanelPropertiesGroup> panelGroup;
    juce::Component::SafePointer<juce::Component> panelHeader;
};
