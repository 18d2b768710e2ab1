#pragma once

#include "widgets/properties/Properties.h"

class ModuleSheetEditor;
class Operator;

/**
    The base of every module's sheet: the groups "General", "Events",
    "Reference" and "Graph" in this order, the four graph-bounds rows of
    "Graph", and the module's "openProperties" as the remembered open groups
    and scroll position, so that each module opens its sheet as it was left,
    across saving and loading. Subclasses fill the groups in showProperties()
    and add their own groups after "Graph". The sheet must not outlive its
    operator (the sidebar drops it when the operator goes). Message thread.
*/
class ModuleProperties : public Properties
{
public:
    /** Throws std::logic_error when the operator has no "openProperties". */
    ModuleProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op);

    PropertiesSettings& getUiState() override { return uiState; }

    Operator& getOperator() const noexcept { return op; }
    ModuleSheetEditor& getModuleEditor() const noexcept { return moduleEditor; }

    PropertiesDisplay::Group& getGeneralGroup() const noexcept { return *general; }
    PropertiesDisplay::Group& getEventsGroup() const noexcept { return *events; }
    PropertiesDisplay::Group& getReferenceGroup() const noexcept { return *reference; }
    PropertiesDisplay::Group& getGraphGroup() const noexcept { return *graph; }

private:
    Operator& op;
    ModuleSheetEditor& moduleEditor;
    PropertiesSettings& uiState;
    PropertiesDisplay::Group* general;
    PropertiesDisplay::Group* events;
    PropertiesDisplay::Group* reference;
    PropertiesDisplay::Group* graph;
};

/**
    The default sheet: name and type, the event rows, the type's help text
    under "Reference" and, for a module with arguments, "Argument Defaults" as
    its last group.
*/
class BasicProperties : public ModuleProperties
{
public:
    BasicProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                    const juce::String& helpText);

    void showProperties() override;

private:
    const juce::String helpText;
};

/** The help text of the operator's type from the module information, "" when there is none or it cannot be
 * read. */
juce::String getModuleHelpText(const Operator& op);

/** Adds "Info": a read-only, multi-line row of the text. */
void addHelpTextRow(PropertiesDisplay::Group& group, const juce::String& text);

/** The default sheet of an operator, owned by the caller, who then calls showProperties(). */
std::unique_ptr<ModuleProperties> makeBasicProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor);
