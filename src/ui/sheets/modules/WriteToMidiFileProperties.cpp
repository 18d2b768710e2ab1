/*
 * Builds a sheet that edits an operator's tracks and, for a MIDI-pool writer, starts and stops
 * recording. The count spinner and the name rows edit the track pins through accessors, while a
 * relay on the same pins calls attributeChanged(), which rebuilds the name rows when their number
 * is out of date. Recording bypasses the action handler: the toggle sends a request to the writer
 * and then follows its flag. updateTrackNameRows() needs the group that showProperties() creates.
 */
#include "ui/sheets/modules/WriteToMidiFileProperties.h"

#include "operators/io/WriteToMidiPoolOperator.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/PinRows.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/pins/PinsConfig.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <algorithm>
#include <typeinfo>

namespace
{
PinsConfig& findTracks(Operator& op)
{
    // A missing "tracks" and one of another type both give null here and end in the same throw. As
    // this runs in the sheet's initialiser list, no sheet exists without its tracks.
    auto* tracks = dynamic_cast<PinsConfig*>(op.findPersistable("tracks"));
    if (tracks == nullptr)
        throw std::bad_cast();
    return *tracks;
}
} // namespace

RecordProperty::RecordProperty(operators::WriteToMidiPoolOperator& writerToUse, PerFrame* frames)
    : PropertyEditor("Record", hasLabel, component::makeRecordMidiButton(), 23, 23), writer(writerToUse),
      perFrame(frames)
{
    // The state is set before the listener is added, so opening the sheet during a take sends no
    // request.
    getToggle().setToggleState(writer.isRecording(), false);
    getToggle().addListener(this);
    if (perFrame != nullptr)
        perFrame->addListener(this);
}

RecordProperty::~RecordProperty()
{
    if (perFrame != nullptr)
        perFrame->removeListener(this);
    getToggle().removeListener(this);
}

mivo::ToggleButton& RecordProperty::getToggle() const noexcept
{
    // The cast is unchecked and relies on the button that the constructor passes to
    // PropertyEditor.
    return static_cast<mivo::ToggleButton&>(*getEditorComponent());
}

void RecordProperty::resized()
{
    const auto area = getEditorBounds();
    // One pixel less than the area's height, so 23 gives 22; an area of height 0 gives 0 instead
    // of -1.
    const int side = std::max(0, area.getHeight() - 1);
    getToggle().setBounds(area.getX(), area.getY(), side, side);
}

void RecordProperty::onFrame()
{
    // With notification on, a change made by the writer itself would return to it as a new request
    // through toggleStateChanged().
    getToggle().setToggleState(writer.isRecording(), false);
}

void RecordProperty::toggleStateChanged(mivo::ToggleButton*, bool on)
{
    // The writer carries the request out at its next tick; until then the toggle shows the wish, and the next
    // frame after it shows what the writer did.
    writer.requestRecording(on ? operators::WriteToMidiPoolOperator::start
                               : operators::WriteToMidiPoolOperator::stop);
}

//==============================================================================
WriteToMidiFileProperties::WriteToMidiFileProperties(PropertiesDisplay& display, ModuleSheetEditor& editor,
                                                     Operator& op, const juce::String& helpText)
    : ModuleProperties(display, editor, op), helpText(helpText), tracks(findTracks(op)),
      shownTracks(tracks.getNumPins())
{
}

void WriteToMidiFileProperties::showProperties()
{
    auto& editor = getModuleEditor();
    auto& op = getOperator();
    addGeneralRows(getGeneralGroup(), op, editor);
    addEventRows(getEventsGroup(), op, editor);
    addHelpTextRow(getReferenceGroup(), helpText);

    tracksGroup = addGroup("Tracks");
    tracksGroup->addProperty(std::make_unique<SpinnerProperty>(
        "Num Tracks", 1,
        std::make_unique<NumPinsController>(
            editor.getActionHandler(), editor.getPatch(), op.getId(), pinrows::inlets, std::set<int>{0}, 1,
            OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()).create<PinsConfig>("tracks")),
        component::makeStandardSpinner()));
    updateTrackNameRows();
    // Attached only after the group and its first rows exist, because attributeChanged() may use
    // tracksGroup at once.
    relay.add(tracks);

    if (auto* writer = dynamic_cast<operators::WriteToMidiPoolOperator*>(&op))
    {
        parametersGroup = addGroup("Parameters");
        parametersGroup->addProperty(std::make_unique<RecordProperty>(*writer, editor.getPerFrame()));
    }
}

void WriteToMidiFileProperties::updateTrackNameRows()
{
    auto& editor = getModuleEditor();
    auto& op = getOperator();
    shownTracks = tracks.getNumPins();

    // Removes from the end until only property 0, the "Num Tracks" spinner, is left. It must
    // therefore stay the first row of the group. With three name rows, indexes 3, 2 and 1 go.
    while (tracksGroup->getNumProperties() > 1)
        tracksGroup->removeProperty(tracksGroup->getProperty(tracksGroup->getNumProperties() - 1));

    for (int k = 0; k < shownTracks; ++k)
    {
        // Labels count from 1 but the controller takes the index from 0, so "#1 Name" edits pin 0.
        const auto label = "#" + juce::String(k + 1) + " Name";
        auto row = std::make_unique<TextProperty>(
            label, 19,
            std::make_unique<PinNameController>(
                editor.getActionHandler(), k,
                OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()).create<PinsConfig>("tracks")),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable);
        // The ID depends only on the track's number, so a rebuilt editor carries the same ID as
        // the one it replaces.
        row->getTextEditor().setComponentID(label);
        tracksGroup->addProperty(std::move(row));
    }
}

void WriteToMidiFileProperties::attributeChanged(PersistableAttribute&)
{
    // The keeper is made before rows are removed and lives until after the layout update, so it
    // spans the whole rebuild.
    PropertiesDisplay::FocusKeeper keeper(getDisplay());
    // A rename leaves the count unchanged, so the rows stay and the text editor in use is not
    // destroyed.
    if (tracks.getNumPins() != shownTracks)
        updateTrackNameRows();
    getDisplay().updateLayout();
}

std::unique_ptr<ModuleProperties> makeWriteToMidiFileProperties(Operator& op, PropertiesDisplay& display,
                                                                ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    return std::make_unique<WriteToMidiFileProperties>(display, editor, op, helpText);
}
