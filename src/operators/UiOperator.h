#pragma once

#include "patch/operators/Operator.h"

class AttrBool;

/**
    The base of the panel operators: whether the operator's control shows on the
    panel ("ShowUiOnPanel") and where ("PanelBounds", sized by the type's default
    panel size). Both are saved with the operator. Message thread for both
    attributes; the concrete panel operators add their own state and hooks.
*/
class UiOperator : public Operator
{
public:
    UiOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    /** The value of "ShowUiOnPanel". */
    bool isShownOnPanel() override;
    Attribute* getShowOnPanelAttribute() override;
    AreaAttribute* getPanelBounds() override;
    UiOperator* asUiOperator() override { return this; }

    AttrBool& getShowUiOnPanel() const noexcept { return *showUiOnPanel; }

private:
    AttrBool* showUiOnPanel = nullptr;
    AreaAttribute* panelBounds = nullptr;
};
