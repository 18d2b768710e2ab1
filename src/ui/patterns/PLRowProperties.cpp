/*
 * Builds a scene's property sheet and the undoable actions behind its two rows. A rename goes
 * straight through an action, while a colour pick changes the scene directly and records one
 * action at its end. The actions hold the playlist and a row id instead of the row, and look the
 * scene up again on each run. The name row also listens to the scene and passes its broadcasts on,
 * so changes made elsewhere, undo included, can reach the display.
 */
#include "ui/patterns/PLRowProperties.h"

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "patterns/PLRow.h"
#include "patterns/Playlist.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/properties/EditorBase.h"

namespace pattern
{

namespace
{

/** Only the scene broadcasts: its views and the sheet need nothing more, so the playlist stays silent. */
template <typename Value, typename Apply>
class SetSceneValueAction : public AbstractAction
{
public:
    // The values and the function are copied, so the action does not depend on the property that
    // made it; the playlist is held by reference and must outlive the action.
    SetSceneValueAction(Playlist& p, int id, Value o, Value n, Apply a)
        : playlist(p), rowId(id), oldValue(o), newValue(n), apply(a)
    {
    }

    bool perform() override { return set(newValue); }
    bool undo() override { return set(oldValue); }

private:
    // Shared by perform and undo. The row is looked up by id each time because it may have gone
    // since the action was made; in that case nothing changes and the action still reports
    // success.
    bool set(const Value& value)
    {
        if (auto row = playlist.findRow(rowId))
            apply(*row, value);

        return true;
    }

    Playlist& playlist;
    const int rowId;
    const Value oldValue;
    const Value newValue;
    Apply apply;
};

// Lets the compiler deduce the type of the lambda passed as apply, which has no name a caller
// could write. The old and new value must deduce to the same type.
template <typename Value, typename Apply>
std::shared_ptr<AbstractAction> makeSceneAction(Playlist& playlist, int rowId, Value o, Value n, Apply apply)
{
    return std::make_shared<SetSceneValueAction<Value, Apply>>(playlist, rowId, o, n, apply);
}

} // namespace

std::shared_ptr<AbstractAction> makeSetSceneNameAction(Playlist& playlist, int rowId, const juce::String& oldName,
                                                       const juce::String& newName)
{
    return makeSceneAction(playlist, rowId, oldName, newName,
                           [](PLRow& row, const juce::String& name) { row.setName(name); });
}

std::shared_ptr<AbstractAction> makeSetSceneColourAction(Playlist& playlist, int rowId, juce::Colour oldColour,
                                                         juce::Colour newColour)
{
    return makeSceneAction(playlist, rowId, oldColour, newColour,
                           [](PLRow& row, juce::Colour colour) { row.setColour(colour); });
}

//==============================================================================
PLRowProperties::PLRowProperties(PropertiesDisplay& d, EditorBase& e, PLRow& r, Playlist& p)
    : Properties(d, e), row(r), playlist(p)
{
}

void PLRowProperties::showProperties()
{
    auto* group = addGroup("General");
    auto& actions = getEditor().getActionHandler();

    // Each property takes ownership of its model, and the models refer to the row, playlist and
    // action handler without owning them.
    group->addProperty(std::make_unique<TextProperty>(
        "Name", 1, std::make_unique<PLRowNameProperty>(row, playlist, actions),
        std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
    group->addProperty(std::make_unique<ColourSwatchProperty>(
        "Colour", 1, std::make_unique<PLRowColourProperty>(row, playlist, actions),
        getEditor().getMainComponent()));
}

PropertiesSettings& PLRowProperties::getUiState()
{
    // The settings live in the row, so they survive this sheet being closed and built again.
    return row.getPropertiesSettings();
}

//==============================================================================
PLRowNameProperty::PLRowNameProperty(PLRow& r, Playlist& p, ActionHandler& a) : row(r), playlist(p), actions(a)
{
    // Pairs with the removal in the destructor; the row must therefore outlive this property.
    row.addListener(this);
}

PLRowNameProperty::~PLRowNameProperty()
{
    // Without this the row would keep a pointer to a destroyed listener and call it on its next
    // broadcast.
    row.removeListener(this);
}

void PLRowNameProperty::setValue(const juce::String& text)
{
    // The current name is read before the action runs, since afterwards the row holds the new one
    // and undo would have nothing to return to.
    actions.performAction(makeSetSceneNameAction(playlist, row.getId(), row.getName(), text), false);
}

juce::String PLRowNameProperty::getValue() const
{
    return row.getName();
}

//==============================================================================
PLRowColourProperty::PLRowColourProperty(PLRow& r, Playlist& p, ActionHandler& a) : row(r), playlist(p), actions(a)
{
}

void PLRowColourProperty::beginColourChange()
{
    // Has to run before the first setColour() of a pick, which overwrites the only other copy of
    // the old colour.
    colourBefore = row.getColour();
}

void PLRowColourProperty::setColour(juce::Colour colour)
{
    // Changes the row directly, so the intermediate colours of a pick leave no undo steps.
    row.setColour(colour);
}

void PLRowColourProperty::endColourChange()
{
    // The row already shows the final colour, so performing the action just sets it again; its
    // purpose is the undo step. A pick from red through orange to green records red and green, and
    // undo goes straight back to red.
    actions.performAction(makeSetSceneColourAction(playlist, row.getId(), colourBefore, row.getColour()), false);
}

juce::Colour PLRowColourProperty::getColour() const
{
    return row.getColour();
}

} // namespace pattern
