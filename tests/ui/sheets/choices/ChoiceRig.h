#pragma once

#include "../modules/ModuleSheetRig.h"

#include "sequencers/SequencerOperators.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/modules/PinRows.h"
#include "values/pins/OptionalPinCategories.h"
#include "widgets/properties/DropDownProperty.h"

namespace choicerig
{
/** The sheet rig with the step sequencers and the arpeggiator in its factory. */
class ChoiceFixture : public sheetrig::SheetFixture
{
public:
    ChoiceFixture() { sequencers::registerSequencerOperators(*factory); }

    EnumRowContext context(const Operator& op) { return makeEnumRowContext(*editor, op.getId()); }

    StepSequencerOperator& addSequencer(operators::TypeId type)
    {
        return dynamic_cast<StepSequencerOperator&>(add(type));
    }

    static juce::StringArray textsOf(DropDownProperty& row)
    {
        juce::StringArray texts;
        for (auto& item : row.getController().getItems())
            texts.add(item.text);
        return texts;
    }

    /** The mapping target of a learnable row; none for a plain drop-down. */
    static std::optional<controller::Tag> tagOf(DropDownProperty& row)
    {
        if (auto* mappable = dynamic_cast<component::MappableRoundedDropDown*>(&row.getDropDown()))
            return mappable->getMapping().getTarget();
        return std::nullopt;
    }

    /** The eye the row carries, null when none. */
    static ShowPropertyPinComp* eyeOf(DropDownProperty& row)
    {
        for (int i = 1; i < row.getNumComponents(); ++i)
            if (auto* eye = dynamic_cast<ShowPropertyPinComp*>(row.getComponent(i)))
                return eye;
        return nullptr;
    }

    static bool isShown(Operator& op, const juce::String& category)
    {
        auto* pins = dynamic_cast<OptionalPinCategories*>(op.findPersistable("optionalPins"));
        auto* found = pins != nullptr ? pins->findCategory(category) : nullptr;
        return found != nullptr && found->isEnabled();
    }

    /** Makes the editor deliver what changed since it last did, as its timer does. */
    void dispatch() { editor->subscriptions.dispatch(); }
};
} // namespace choicerig
