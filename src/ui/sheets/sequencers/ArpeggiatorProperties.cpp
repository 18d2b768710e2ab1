/*
 * Lays out the arpeggiator's property sheet and supplies the factory that makes it.
 * showProperties() gathers the operator and the editor's services into one ArpPropertyContext,
 * wraps it in local lambdas for the recurring kinds of row, and fills the groups in one pass.
 * Drop-downs use a second context made for enumeration rows. Rows bind straight to the operator's
 * attributes, so the class keeps no pointers to them.
 */
#include "ui/sheets/sequencers/ArpeggiatorProperties.h"

#include "foundation/text/LexicalConverters.h"
#include "patch/Patch.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/choices/ScaleDropDownController.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/PinRows.h"
#include "ui/sheets/modules/RangeSpinnerControllers.h"
#include "ui/sheets/modules/SheetOrBasic.h"
#include "ui/sheets/sequencers/ArpRows.h"
#include "ui/sheets/sequencers/SequencerSheetEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"

namespace
{
// Keeps typed references to the operator and the editor beside those handed to the base class,
// because the rows need the arpeggiator's converters and the sequencer editor's scales. Both have
// to outlive the sheet.
class ArpeggiatorProperties final : public ModuleProperties
{
public:
    // The cast is to a reference, so an operator of another kind throws std::bad_cast instead of
    // giving a half-made sheet. makeArpeggiatorProperties() passes an ArpeggiatorOperator, for
    // which it succeeds.
    ArpeggiatorProperties(Operator& op, PropertiesDisplay& display, SequencerSheetEditor& editor,
                          const juce::String& helpText)
        : ModuleProperties(display, editor, op), arpeggiator(dynamic_cast<ArpeggiatorOperator&>(op)),
          sheetEditor(editor), helpText(helpText)
    {
    }

    void showProperties() override
    {
        addGeneralRows(getGeneralGroup(), arpeggiator, sheetEditor);
        addEventRows(getEventsGroup(), arpeggiator, sheetEditor);
        addHelpTextRow(getReferenceGroup(), helpText);

        // Filled by position, so the order has to follow the fields of ArpPropertyContext. The
        // lambdas below capture it by reference, which holds because they are used within this
        // call and not stored.
        const ArpPropertyContext c{
            arpeggiator,
            arpeggiator.getId(),
            OperatorAttributeAccessorFactory(sheetEditor.getPatch(), arpeggiator.getId()),
            sheetEditor.getAttributeSubscriptions(),
            sheetEditor.getPatch(),
            sheetEditor.getActionHandler(),
            sheetEditor.getLocalMappings(),
            sheetEditor.getShortcuts()};
        // A row that consists of the pin itself. Label and category are separate because they can
        // differ: "Step Out" toggles the category "Step".
        const auto pin = [&c](const juce::String& label, const juce::String& category)
        { return makePinProperty(c.handler, c.patch, c.operatorId, label, category); };
        // The label doubles as the pin category and the attribute name as the tag. "+Begin" over
        // "beginMod" is thus pinned as "+Begin" and learnt as "beginMod".
        const auto intSlider = [&c](const juce::String& label, const juce::String& attribute,
                                    const LexicalConverter<double>* converter)
        {
            auto row = makeArpIntSlider(c, label, attribute, converter, c.makeTag(attribute));
            c.attachPin(*row, label);
            return row;
        };
        // The converter is fixed to percent2, which suits the two speed rows. Swing Amount has its
        // own maker because it is shown through normalPercent2.
        const auto realSlider = [&c](const juce::String& label, const juce::String& attribute)
        {
            auto row = makeArpRealSlider(c, label, attribute, lexical::percent2(), c.makeTag(attribute));
            c.attachPin(*row, label);
            return row;
        };

        const auto enumContext = makeEnumRowContext(sheetEditor, arpeggiator.getId());
        // A drop-down over one of the arpeggiator's enumerations, learnt under the tag, with the eye of the
        // pin.
        const auto choice = [&](const juce::String& label, const juce::String& attribute,
                                const LexicalConverter<double>& converter, const juce::String& tagName,
                                const juce::String& category)
        {
            // The tag name is a parameter of its own because it does not always equal the
            // attribute: "sortMode" is learnt as "sort" and "arpMode" as "mode". The tag
            // identifies the mapping target, so the two must not be merged.
            auto row =
                enumrows::makeEnumDropDownProp(enumContext, label, attribute, converter, c.makeTag(tagName));
            enumrows::addPinToggle(enumContext, *row, category);
            return row;
        };

        // Creating the groups up front separates their order from the order in which they are
        // filled; Note Modulation, for one, is filled before Note.
        auto* transport = addGroup("Transport");
        auto* transportModulation = addGroup("Transport Modulation");
        auto* rows = addGroup("Rows");
        auto* note = addGroup("Note");
        auto* noteModulation = addGroup("Note Modulation");

        transport->addProperty(makeArpRetriggerProperty(c));
        transport->addProperty(
            choice("Release", "release", *arpeggiator.releaseConverter(), "release", "Release"));
        transport->addProperty(makeArpStepsProperty(c));
        // Unlike its neighbours this row is neither a mapping target nor pinned, and it listens
        // with SyncNotification where the other spinners here use AsyncNotification.
        transport->addProperty(std::make_unique<SpinnerProperty>(
            "Stripe Width", 1,
            std::make_unique<SpinnerController<CnAttrInt>>(c.accessors.create<CnAttrInt>("striping"),
                                                           SyncNotification(c.subscriptions), c.handler,
                                                           juce::String(), 1.0),
            component::makeStandardSpinner()));
        transport->addProperty(makeArpStepSpinner(c, "Begin", "begin"));
        transport->addProperty(makeArpStepSpinner(c, "End", "end"));
        transport->addProperty(makeArpDurationProperty(c));
        transport->addProperty(makeArpDivideProperty(c));
        transport->addProperty(makeArpMultiplyProperty(c));
        transport->addProperty(realSlider("Speed", "speed"));
        transport->addProperty(enumrows::makeArpSwingBaseProperty(enumContext));
        transport->addProperty(makeArpSwingAmountProperty(c));
        transport->addProperty(pin("Step Out", "Step"));

        transportModulation->addProperty(pin("Play Step", "Play Step"));
        transportModulation->addProperty(intSlider("+Begin", "beginMod", lexical::integer()));
        transportModulation->addProperty(makeArpEndModProperty(c));
        transportModulation->addProperty(intSlider("+Duration", "durationMod", lexical::integer()));
        transportModulation->addProperty(makeArpDivideModProperty(c));
        transportModulation->addProperty(intSlider("+Multiply", "multiplyMod", lexical::integer()));
        transportModulation->addProperty(realSlider("+Speed", "speedMod"));
        transportModulation->addProperty(makeArpCountModProperty(c));

        noteModulation->addProperty(
            choice("+Trigger", "triggerMod", *arpeggiator.triggerModConverter(), "triggerMod", "+Trigger"));
        noteModulation->addProperty(intSlider("+Probability", "probabilityMod", lexical::percent()));
        noteModulation->addProperty(makeArpTransposeModProperty(c));
        noteModulation->addProperty(makeArpOctaveModProperty(c));
        noteModulation->addProperty(intSlider("+Velocity", "velocityMod", lexical::integer()));
        noteModulation->addProperty(makeArpGateModProperty(c));
        noteModulation->addProperty(makeArpTonicModProperty(c));
        noteModulation->addProperty(intSlider("+Source Note", "sourceNoteMod", lexical::integer()));

        note->addProperty(choice("Sort", "sortMode", *arpeggiator.sortModeConverter(), "sort", "Sort"));
        note->addProperty(choice("Mode", "arpMode", *arpeggiator.arpModeConverter(), "mode", "Mode"));
        note->addProperty(makeArpTransposeProperty(c));
        note->addProperty(intSlider("Octave", "octave", lexical::integer()));
        // The twelve tonic choices come from a shared converter, whereas the other drop-downs made
        // by choice() take theirs from the operator.
        note->addProperty(choice("Tonic", "tonic", *lexical::enum12(), "tonic", "Tonic"));
        note->addProperty(enumrows::makeScaleProperty(enumContext, sheetEditor.getScales()));
        note->addProperty(choice("Range", "range", *arpeggiator.rangeConverter(), "range", "Range"));
        note->addProperty(makeArpChannelProperty(c));
        note->addProperty(pin("Trigger Out", "Trigger Out"));

        // Where label and category are the same a loop does. Rows with a shortened label, such as
        // "Vel Override Row" for "Velocity Override Row", are written out, since a category spelt
        // like the label would name a different pin.
        for (const auto* label : {"Pitch Row", "Trigger Row", "Octave Row", "Velocity Row"})
            rows->addProperty(pin(label, label));
        rows->addProperty(pin("Vel Override Row", "Velocity Override Row"));
        for (const auto* label :
             {"+Velocity Row", "Gate Row", "Divide Row", "Multiply Row", "Speed Row", "Count Row"})
            rows->addProperty(pin(label, label));
        rows->addProperty(pin("Src Note Row", "Source Note Row"));
        rows->addProperty(pin("Probability Row", "Probability Row"));
        // For n = 2 this adds "Aux 2 Row" under the same category and "Aux 2 Trig Row" under "Aux
        // 2 Trigger Row".
        for (int n = 1; n <= 3; ++n)
        {
            const auto aux = "Aux " + juce::String(n);
            rows->addProperty(pin(aux + " Row", aux + " Row"));
            rows->addProperty(pin(aux + " Trig Row", aux + " Trigger Row"));
        }

        for (int n = 1; n <= 3; ++n)
        {
            // The names built from n differ in case and spacing and have to match exactly. For n =
            // 2 the group is "Aux 2", the trigger attribute and tag are "aux2TriggerMod", its pin
            // is "+Aux 2 Trigger" and the range attribute is "Aux2Range".
            auto* group = addGroup("Aux " + juce::String(n));
            const auto triggerMod = "aux" + juce::String(n) + "TriggerMod";
            group->addProperty(choice("+Trigger", triggerMod, *arpeggiator.triggerModConverter(), triggerMod,
                                      "+Aux " + juce::String(n) + " Trigger"));
            const auto rangeName = "Aux" + juce::String(n) + "Range";
            const juce::StringArray parts{"Minimum", "Maximum", "Interval"};
            // Three spinners edit one range attribute, each through its own accessor. The part
            // number picks both the label and the component of the range, so the order of the
            // labels must stay minimum, maximum, interval.
            for (int part = 0; part < 3; ++part)
                group->addProperty(std::make_unique<SpinnerProperty>(
                    parts[part], 1,
                    std::make_unique<RangeSpinnerController>(c.accessors.create<controller::Range>(rangeName),
                                                             part, AsyncNotification(c.subscriptions),
                                                             c.handler),
                    component::makeStandardSpinner()));
            // The label is the same in all three groups; the category "Aux 1" to "Aux 3" tells the
            // pins apart.
            group->addProperty(pin("Aux Out", "Aux " + juce::String(n)));
        }
    }

private:
    ArpeggiatorOperator& arpeggiator;
    SequencerSheetEditor& sheetEditor;
    const juce::String helpText;
};
} // namespace

std::unique_ptr<ModuleProperties> makeArpeggiatorProperties(Operator& op, PropertiesDisplay& display,
                                                            ModuleSheetEditor& editor)
{
    // The lambda receives the operator and the editor already cast to their concrete kinds, and
    // the help text is fetched there, once, when the sheet is made.
    return makeSheetOrBasic<ArpeggiatorOperator, SequencerSheetEditor>(
        op, display, editor,
        [](ArpeggiatorOperator& arp, PropertiesDisplay& d, SequencerSheetEditor& e)
        { return std::make_unique<ArpeggiatorProperties>(arp, d, e, getModuleHelpText(arp)); });
}
