#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/sheets/panel/PanelSheet.h"

class MacroOperator;

/**
    The macro's sheet: its own editable "Info" comment in place of a help
    text, "Argument Defaults" with one row per inner data inlet in graph
    order (top to bottom, then left to right) labelled with the inlet's name
    in title case, "Panel", and the shape's "Style".

    The argument rows are made again whenever the macro's inlets change (an
    inlet added, removed, moved or renamed), while the sheet is shown. Each
    row edits its inlet's "Arg" and, in the same undo step, every argument
    that inlet feeds. Message thread; the sheet must not outlive the macro.
*/
class MacroProperties : public PanelSheet, private Broadcaster::Listener
{
public:
    MacroProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, MacroOperator& macro);
    ~MacroProperties() override;

    void showProperties() override;

    /** Makes the "Argument Defaults" rows again from the macro's inner data inlets; nothing before showing.
     */
    void updateDefaultArgProps();

private:
    void broadcasterChanged(Broadcaster& source) override;

    MacroOperator& macro;
    Broadcaster& inlets;
    PropertiesDisplay::Group* argumentDefaults = nullptr;
    PropertiesDisplay::Group* style = nullptr;
};
