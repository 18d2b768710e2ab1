#pragma once

#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/PodAttrBase.h"

#include <memory>

namespace testsupport
{

/** An operator that holds others, as a macro does, without the macro's pins and levels. */
struct StubMacroOperator : Operator
{
    using Operator::Operator;
    OperatorList* getChildren() override { return &children; }
    OperatorList children;
};

/** An operator with the two attributes that put a module on the panel, as panel controls have. */
struct StubPanelOperator : Operator
{
    StubPanelOperator(int id, int serial, operators::TypeId type, Operator* parent,
                      const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        shown = addPersistable("ShowUiOnPanel", std::make_unique<AttrBool>(false));
        bounds = addPersistable("PanelBounds",
                                std::make_unique<AreaAttribute>(juce::Rectangle<int>(0, 0, 70, 70)));
    }

    bool isShownOnPanel() override { return shown->getValue(); }
    AreaAttribute* getPanelBounds() override { return bounds; }

    AttrBool* shown = nullptr;
    AreaAttribute* bounds = nullptr;
};

} // namespace testsupport
