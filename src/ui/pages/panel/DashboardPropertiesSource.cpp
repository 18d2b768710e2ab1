/*
 * Supplies the properties shown for the panel page, falling back to a sheet with one colour row
 * when the parent source offers no provider. The source hands out a provider, the provider builds
 * the sheet, and the sheet builds the row with its controller. All of them work on the same
 * settings object by reference. A colour edit runs begin, set, end: each set writes to the
 * settings at once, and the end turns the whole run into one action.
 */
#include "ui/pages/panel/DashboardPropertiesSource.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/DashboardSettings.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesProvider.h"

namespace panel
{
namespace
{

/** The background row: live while the picker is dragged, one undo step when the edit ends. */
class BackgroundColourController : public ColourSwatchProperty::Controller, private Broadcaster::Listener
{
public:
    // The member begun must stay declared before shown, because shown is initialised from it.
    BackgroundColourController(DashboardSettings& settings, ActionHandler& actions)
        : settings(settings), actions(actions), begun(settings.getBackgroundColour()), shown(begun)
    {
        settings.addListener(this);
    }

    ~BackgroundColourController() override { settings.removeListener(this); }

    // The panel's background is opaque: the row edits six digits and leaves the alpha alone.
    bool hasAlpha() override { return false; }

    void beginColourChange() override
    {
        // Remembers the colour to which undo will return, read before the first live change
        // overwrites it.
        begun = settings.getBackgroundColour();
        shown = begun;
    }

    void setColour(juce::Colour colour) override
    {
        shown = colour;
        settings.setBackgroundColour(colour);
    }

    void endColourChange() override
    {
        // An edit that ends on its starting colour leaves no undo step, even if other colours were
        // shown on the way.
        if (shown == begun)
            return;
        // The action can outlive this row in the undo history, so its lambda captures the settings
        // object and not the controller.
        auto& target = settings;
        // The colour is set already: performing sets it again without a change, undo goes back to the start.
        actions.performAction(std::make_shared<ChangeSettingsAction<juce::Colour>>(
                                  [&target](juce::Colour c) { target.setBackgroundColour(c); }, begun, shown),
                              false);
        // Moves the start forward, so that a second end without a new begin records nothing. After
        // an edit from red to blue both members hold blue.
        begun = shown;
    }

    // Reads the settings and not the member shown, which goes stale after an undo or a load.
    juce::Colour getColour() const override { return settings.getBackgroundColour(); }

private:
    // Undo, redo and loading change the colour behind the row's back.
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    DashboardSettings& settings;
    ActionHandler& actions;
    juce::Colour begun, shown;
};

class DashboardProperties : public Properties
{
public:
    DashboardProperties(PropertiesDisplay& display, EditorBase& editor, DashboardSettings& settings)
        : Properties(display, editor), settings(settings)
    {
    }

    void showProperties() override
    {
        auto* style = addGroup("Style");
        style->addProperty(std::make_unique<ColourSwatchProperty>(
            "Background Colour", 1,
            std::make_unique<BackgroundColourController>(settings, getEditor().getActionHandler()),
            getEditor().getMainComponent()));
    }

    PropertiesSettings& getUiState() override { return settings.getPropertiesSettings(); }

private:
    DashboardSettings& settings;
};

class DashboardPropertiesProvider : public PropertiesProvider
{
public:
    explicit DashboardPropertiesProvider(DashboardSettings& settings) : settings(settings) {}

    juce::String getPropertiesTitle() override { return "Panel"; }

    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        return std::make_unique<DashboardProperties>(display, editor, settings);
    }

private:
    DashboardSettings& settings;
};

class DashboardPropertiesSource : public PropertiesSource, private Broadcaster::Listener
{
public:
    DashboardPropertiesSource(PropertiesSource& parent, DashboardSettings& settings)
        : PropertiesSource(dashboardPropertiesSourceName), parent(parent),
          own(std::make_shared<DashboardPropertiesProvider>(settings))
    {
        // The parent's broadcasts are needed because a change there can switch the answer of
        // getProvider between the parent's provider and the panel's own.
        parent.addListener(this);
    }

    ~DashboardPropertiesSource() override
    {
        parent.removeListener(this);
        // A holder of the shared pointer can keep the provider alive beyond this point, so it has
        // to be told explicitly.
        own->notifyDisposed();
    }

    std::shared_ptr<PropertiesProvider> getProvider() override
    {
        // The parent is asked on each call and nothing is cached, so listeners get the current
        // answer when they ask again after a broadcast.
        if (auto offered = parent.getProvider())
            return offered;
        return own;
    }

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    PropertiesSource& parent;
    // Created once, so repeated calls hand out the same provider object.
    const std::shared_ptr<DashboardPropertiesProvider> own;
};

} // namespace

std::unique_ptr<PropertiesSource> makeDashboardPropertiesSource(PropertiesSource& parent,
                                                                DashboardSettings& settings)
{
    return std::make_unique<DashboardPropertiesSource>(parent, settings);
}

} // namespace panel
