/*
 * Builds the sheet on which an automation curve is renamed, recoloured and switched on or off.
 * CurveProperties fills one group with three rows, each with a controller that reads its value
 * straight from the curve and records edits through the action handler, naming the curve by its
 * id. The name and enablement controllers also listen to the curve, so a change made elsewhere
 * refreshes their rows. Colour alone is written to the curve directly during a drag, with the
 * action following at the end.
 */
#include "ui/sheets/curves/CurveProperties.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/CurveActions.h"
#include "arrangement/CurveSinkProvider.h"
#include "foundation/notification/AsyncObserver.h"
#include "foundation/undo/ActionHandler.h"
#include "ui/mappings/MappableFactories.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/TextProperty.h"

namespace
{
/** What every row controller of the sheet holds: the curve, the collection its actions search, the handler.
 */
struct CurveRow
{
    arrange::Curve& curve;
    arrange::AutomationCurves& curves;
    ActionHandler& handler;
};

// Stays registered with the curve for its whole life, so the curve must still exist when the
// controller is destroyed.
class CurveNameProperty : public TextProperty::Controller, private Broadcaster::Listener
{
public:
    explicit CurveNameProperty(CurveRow row) : row(row) { row.curve.addListener(this); }
    ~CurveNameProperty() override { row.curve.removeListener(this); }

    void setValue(const juce::String& text) override
    {
        // The old name is read here, before the action runs, so that the action carries both
        // names.
        row.handler.performAction(
            arrange::makeCurveRenameAction(row.curves, row.curve.getId(), row.curve.getName(), text), false);
    }

    juce::String getValue() const override { return row.curve.getName(); }

private:
    void broadcasterChanged(Broadcaster& source) override
    {
        if (&source == &row.curve)
            broadcast();
    }

    const CurveRow row;
};

// Works like the name controller, but observes the curve as an AsyncSubject instead of a
// Broadcaster, and its action is given only the new state.
class CurveEnablementProperty : public BoolProperty::Controller, private zu::AsyncObserver
{
public:
    explicit CurveEnablementProperty(CurveRow row) : row(row) { row.curve.addObserver(this); }
    ~CurveEnablementProperty() override { row.curve.removeObserver(this); }

    void setValue(bool on) override
    {
        row.handler.performAction(arrange::makeCurveEnablementAction(row.curves, row.curve.getId(), on),
                                  false);
    }

    bool getValue() override { return row.curve.isEnabled(); }

private:
    void asyncSubjectChanged(zu::AsyncSubject& subject) override
    {
        if (&subject == &row.curve)
            broadcast();
    }

    const CurveRow row;
};

/** Six hexadecimal digits: curves have no alpha. */
class ColourController : public ColourSwatchProperty::Controller
{
public:
    explicit ColourController(CurveRow row) : row(row) {}

    bool hasAlpha() override { return false; }
    // Must come before the first setColour() of a drag: after that the curve no longer holds the
    // colour to go back to, and startColour would be left from an earlier drag or still be its
    // initial value.
    void beginColourChange() override { startColour = row.curve.getColour(); }
    void setColour(juce::Colour colour) override { row.curve.setColour(colour); }

    // A drag from red through purple to blue records just red and blue, so one undo goes back to
    // red. The curve already has the final colour when the action is performed.
    void endColourChange() override
    {
        row.handler.performAction(
            arrange::makeColourCurveAction(row.curves, row.curve.getId(), startColour, row.curve.getColour()),
            false);
    }

    juce::Colour getColour() const override { return row.curve.getColour(); }

private:
    const CurveRow row;
    juce::Colour startColour{0u};
};

class CurveProperties : public Properties
{
public:
    CurveProperties(arrange::Curve& curve, PropertiesDisplay& display, CurveSheetEditor& editor)
        : Properties(display, editor), curve(curve), curveEditor(editor)
    {
    }

    void showProperties() override
    {
        auto* general = addGroup("General");
        // Each controller keeps its own copy of this row. The copies hold references, so the
        // curve, the collection and the handler must outlive the controllers, while this local
        // need not.
        const CurveRow row{curve, curveEditor.getAutomationCurves(), curveEditor.getActionHandler()};

        general->addProperty(std::make_unique<TextProperty>(
            "Name", 1, std::make_unique<CurveNameProperty>(row),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
        general->addProperty(std::make_unique<ColourSwatchProperty>(
            "Colour", 1, std::make_unique<ColourController>(row), curveEditor.getMainComponent()));
        general->addProperty(std::make_unique<BoolProperty>(
            "Enabled", 1, std::make_unique<CurveEnablementProperty>(row),
            component::makeMappableCheckbox(arrange::makeCurveSinkTag(curve, "enabled"),
                                            curveEditor.getLocalMappings(), curveEditor.getShortcuts())));
    }

    // The settings belong to the curve, so they outlast the sheet and are found again by the next
    // one made for the same curve.
    PropertiesSettings& getUiState() override { return curve.getPropertiesSettings(); }

private:
    arrange::Curve& curve;
    CurveSheetEditor& curveEditor;
};
} // namespace

std::unique_ptr<Properties> makeCurveProperties(arrange::Curve& curve, PropertiesDisplay& display,
                                                CurveSheetEditor& editor)
{
    return std::make_unique<CurveProperties>(curve, display, editor);
}
