#pragma once

#include "foundation/text/LexicalConverter.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/properties/PropertiesDisplay.h"

#include <memory>

class ActionHandler;
class AttributeSubscriptions;
class ColourSwatchProperty;
class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class Patch;
class SpinnerProperty;
class TextProperty;

/**
    What a panel control's sheet fills in once to make its rows: each maker
    resolves the named attribute of the operator through an accessor shared by
    the row's controller and the actions it makes, so that every edit is one
    undoable action that finds the module again after a delete and undo. A
    name that does not resolve to an attribute of the expected kind throws
    std::bad_cast and nothing is left behind. Lives on the stack of the sheet's
    showProperties(); nothing made refers to it afterwards. Message thread.
*/
struct PropertyFactory
{
    Patch& patch;
    Operator& op;
    OperatorAttributeAccessorFactory accessors;
    ActionHandler& handler;
    juce::Component& pickerParent;

    std::unique_ptr<SpinnerProperty> makeDoubleSpinner(const juce::String& label, int flags,
                                                       const juce::String& name, double interval,
                                                       const juce::String& suffix) const;
    std::unique_ptr<SpinnerProperty> makeDoubleSpinner(const juce::String& label, int flags,
                                                       const juce::String& name,
                                                       const juce::String& suffix) const;
    std::unique_ptr<SpinnerProperty> makeIntSpinner(const juce::String& label, int flags,
                                                    const juce::String& name,
                                                    const juce::String& suffix) const;
    std::unique_ptr<ColourSwatchProperty> makeColourSwatch(const juce::String& label, int flags,
                                                           const juce::String& name,
                                                           bool hasAlpha = true) const;
    /** A single-line text row, label shown and indented. */
    std::unique_ptr<TextProperty> makeText(const juce::String& label, const juce::String& name) const;
};

/** The factory of a module sheet's editor and operator. */
PropertyFactory makePropertyFactory(ModuleSheetEditor& editor, Operator& op);

/**
    Adds "Argument Defaults" with one text row per argument of the operator, in
    the order of their inlets, labelled with the argument's name in title case;
    nothing at all for an operator without arguments.
*/
void addDefaultArgProps(Operator& op, ModuleProperties& sheet, ModuleSheetEditor& editor);

/**
    Adds a group of the rows "Minimum", "Maximum" and "Interval" of the named
    controller range, the operator told after every change, and with
    withDefault the row "Default" over the attribute "default".
*/
PropertiesDisplay::Group* addRangeGroup(const juce::String& groupName, ModuleProperties& sheet,
                                        const juce::String& rangeName, bool withDefault);

/** The text of each step of the converter, so that drop-down item i stands for the value i. */
juce::StringArray makeConverterChoices(const LexicalConverter<double>& converter);

/** "Light", "Regular", "Semibold", "Bold": the indexes 0 to 3 of a "fontStyle". */
juce::StringArray makeFontWeightChoices();

/** A square as high as the row's editor area whose right edge lies at x 130 of the row. */
void placeSideSquare(PropertyEditor* row, juce::Component* component);

/** 18 by 18 at the right of a group header (a sheet's menu button). */
void placeSmallHeaderButton(juce::Component* component, juce::Rectangle<int> header);

/** 20 by 20 at the right of a group header (a full-window editor button). */
void placeHeaderButton(juce::Component* component, juce::Rectangle<int> header);
