#pragma once

#include "values/attributes/AttributeRelay.h"
#include "widgets/properties/PropertiesDisplay.h"

#include <array>
#include <memory>

class ActionHandler;
class AttrBool;
class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class Patch;
class RackSettings;
class SpinnerProperty;

/** The kind bits of a module that its general rows show. */
namespace modulekind
{
enum : int
{
    eventSource = 0x10,
    setupEvent = 0x20,
    freeHeight = 0x80
};

/** The kind bits of the operator's type (Operator::kindFlags). */
int getKindFlags(const Operator& op);
} // namespace modulekind

/**
    The limits of a module's rectangle on the graph, shared with the graph
    editor: x and y -20000..20000; width 10 (1 without snapping) to 4000;
    height fixed at 30 unless the module's height is free, then as the width.
*/
class GraphBoundsLimits
{
public:
    GraphBoundsLimits(const RackSettings& rack, int kindFlags) : rack(rack), kindFlags(kindFlags) {}

    int getMinimum(int component) const;
    int getMaximum(int component) const;

private:
    const RackSettings& rack;
    const int kindFlags;
};

/** "Name" (editable; a rename is one undo step of its own) and "Type" (read-only). */
void addGeneralRows(PropertiesDisplay::Group& group, Operator& op, ModuleSheetEditor& editor);

/** "Info": the module's editable comment, each committed change one undo step of its own. */
void addOperatorInfoRow(PropertiesDisplay::Group& group, Patch& patch, int operatorId,
                        ActionHandler& handler);

/** "Setup Event", "Setup Order" (only for modules that can send a setup event), "Event Source", "Event
 * Order". */
void addEventRows(PropertiesDisplay::Group& group, Operator& op, ModuleSheetEditor& editor);

/** A spinner over one component (0 x, 1 y, 2 width, 3 height) of "graphBounds". */
std::unique_ptr<SpinnerProperty> makeGraphBoundsProperty(Operator& op, ModuleSheetEditor& editor,
                                                         const juce::String& label, int component);

/** A spinner over one component of "PanelBounds", 0..16000. */
std::unique_ptr<SpinnerProperty> makePanelBoundsProperty(ModuleSheetEditor& editor, Operator& op,
                                                         const juce::String& label, int component);

/**
    The "Panel" group of a module that can sit on the panel: "Show", and while
    it is ticked the four panel-bounds rows "X", "Y", "Width" and "Height".
    Ticking it moves the control to a free place on its level in the same undo
    step. The sheet keeps it for its lifetime. Message thread.
*/
class PanelPropertiesGroup : private AttributeRelay::Listener
{
public:
    /** Throws std::bad_cast when the operator has no "ShowUiOnPanel" or "PanelBounds". */
    PanelPropertiesGroup(ModuleProperties& sheet, Operator& op);
    ~PanelPropertiesGroup() override;

    PropertiesDisplay::Group& getGroup() const noexcept { return group; }

private:
    class ShowOnPanelController;

    void attributeChanged(PersistableAttribute&) override;
    void applyRowsRule();

    ModuleSheetEditor& editor;
    Operator& op;
    PropertiesDisplay::Group& group;
    AttrBool& show;
    AttributeRelay relay{*this};
    std::array<SpinnerProperty*, 4> boundsRows{};
};
