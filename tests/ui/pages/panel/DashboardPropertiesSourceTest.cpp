#include "PanelRig.h"

#include "support/BroadcastCounter.h"
#include "ui/pages/panel/DashboardPropertiesSource.h"
#include "widgets/colour/ColourPicker.h"
#include "widgets/colour/Swatch.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesProvider.h"
#include "widgets/properties/PropertiesSource.h"

#include <vector>

using namespace panelrig;

namespace
{

/** The editor as the sheet sees it: edits go into the rig's real history. */
class Editor : public EditorBase
{
public:
    explicit Editor(ActionHandler& actions, keyboard::Shortcuts& keys) : actions(actions), keys(keys) {}
    ActionHandler& getActionHandler() override { return actions; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return keys; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}

    ActionHandler& actions;
    keyboard::Shortcuts& keys;
    juce::Component main;
};

/** The module source as the panel page sees it: an inspected module's provider, or none. */
struct ModuleSource : PropertiesSource
{
    ModuleSource() : PropertiesSource("module") {}
    std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }
    void inspect(std::shared_ptr<PropertiesProvider> p)
    {
        provider = std::move(p);
        broadcast();
    }
    std::shared_ptr<PropertiesProvider> provider;
};

struct ModuleProvider : PropertiesProvider
{
    juce::String getPropertiesTitle() override { return "Slider"; }
    std::unique_ptr<Properties> createProperties(PropertiesDisplay&, EditorBase&) override { return nullptr; }
};

struct Disposals : PropertiesProvider::DisposalListener
{
    void providerDisposed(PropertiesProvider*) override { ++count; }
    int count = 0;
};

class DashboardPropertiesTest : public PanelFixture
{
protected:
    DashboardPropertiesTest()
    {
        editor.main.setSize(600, 500);
        editor.main.addAndMakeVisible(display);
        display.setBounds(0, 0, 300, 400);
    }

    ~DashboardPropertiesTest() override
    {
        sheet.reset();
        display.clear();
    }

    /** The panel's own sheet, shown in the display as the sidebar would. */
    void showPanelSheet()
    {
        auto provider = source->getProvider();
        ASSERT_EQ(provider->getPropertiesTitle(), "Panel");
        sheet = provider->createProperties(display, editor);
        ASSERT_NE(sheet, nullptr);
        sheet->showProperties();
        display.updateLayout();
    }

    ColourSwatchProperty& colourRow()
    {
        auto* style = display.findGroup("Style");
        if (style == nullptr || style->getNumProperties() != 1)
            throw std::runtime_error("no Style group of one row");
        return dynamic_cast<ColourSwatchProperty&>(*style->getProperty(0));
    }

    testsupport::MessageLoop loop;
    Editor editor{history, shortcuts};
    PropertiesDisplay display;
    ModuleSource modules;
    std::unique_ptr<PropertiesSource> source = panel::makeDashboardPropertiesSource(modules, dashboard);
    std::unique_ptr<Properties> sheet;
};

} // namespace

TEST_F(DashboardPropertiesTest, TheInspectedModulesSheetComesFirstElseThePanelsOwn)
{
    EXPECT_EQ(source->getName(), "dashboard");
    ASSERT_NE(source->getProvider(), nullptr);
    EXPECT_EQ(source->getProvider()->getPropertiesTitle(), "Panel");

    testsupport::BroadcastCounter told(*source);
    auto module = std::make_shared<ModuleProvider>();
    modules.inspect(module);
    EXPECT_EQ(source->getProvider(), module);

    modules.inspect(nullptr);
    EXPECT_EQ(source->getProvider()->getPropertiesTitle(), "Panel");
    // Each change of the inspected module reaches the sidebar, which then reads the provider again.
    EXPECT_EQ(told.count, 2);
}

TEST_F(DashboardPropertiesTest, ThePanelSheetIsOneStyleGroupWhoseBackgroundColourHasSixDigits)
{
    dashboard.setBackgroundColour(juce::Colour(0xff102030));
    showPanelSheet();

    ASSERT_EQ(display.getNumGroups(), 1);
    EXPECT_TRUE(display.findGroup("Style")->isOpen());
    auto& row = colourRow();
    EXPECT_EQ(row.getName(), "Background Colour");
    EXPECT_FALSE(row.getController().hasAlpha());
    ASSERT_NE(row.getSwatch().getTextField(), nullptr);
    EXPECT_EQ(row.getSwatch().getTextField()->getText(), "102030");

    // A typed colour is one step; undo, which changes the colour behind the row's back, shows in the row.
    auto& field = *row.getSwatch().getTextField();
    field.setText("336699", juce::dontSendNotification);
    field.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(loop.runUntil([&] { return dashboard.getBackgroundColour() == juce::Colour(0xff336699); }));
    EXPECT_EQ(history.steps(), 1);
    EXPECT_TRUE(undo());
    EXPECT_EQ(dashboard.getBackgroundColour(), juce::Colour(0xff102030));
    EXPECT_EQ(row.getSwatch().getColour(), juce::Colour(0xff102030));
}

TEST_F(DashboardPropertiesTest, APickerUseRecoloursThePanelLiveAndRecordsAtMostOneStep)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Colour> dragged;
        int steps;
    };
    const Case cases[] = {
        {"dragged through three colours", {juce::Colours::red, juce::Colours::green, juce::Colours::navy}, 1},
        {"opened and closed", {}, 0},
        {"dragged away and back",
         {juce::Colours::red, juce::Colour(DashboardSettings::defaultBackground)},
         0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        dashboard.setBackgroundColour(juce::Colour(DashboardSettings::defaultBackground));
        history.history.clear();
        showPanelSheet();
        auto& swatch = colourRow().getSwatch();

        swatch.openPicker();
        ASSERT_NE(swatch.getPicker(), nullptr);
        for (auto colour : c.dragged)
        {
            swatch.getPicker()->setColour(colour);
            ASSERT_TRUE(loop.runUntil([&] { return dashboard.getBackgroundColour() == colour; }));
        }
        EXPECT_EQ(history.steps(), 0);

        closeModalComponent(swatch.getPopup());
        ASSERT_TRUE(loop.runUntil([&] { return swatch.getPopup() == nullptr; }, 3000));
        EXPECT_EQ(history.steps(), c.steps);

        if (c.steps > 0)
        {
            EXPECT_TRUE(undo());
            EXPECT_EQ(dashboard.getBackgroundColour(), juce::Colour(DashboardSettings::defaultBackground));
            EXPECT_TRUE(redo());
            EXPECT_EQ(dashboard.getBackgroundColour(), c.dragged.back());
        }
        sheet.reset();
        display.clear();
    }
}

TEST_F(DashboardPropertiesTest, ASidebarStillHoldingThePanelSheetIsToldWhenThePageGoes)
{
    auto held = source->getProvider();
    Disposals disposals;
    held->addDisposalListener(&disposals);

    source.reset();

    EXPECT_EQ(disposals.count, 1);
    held->removeDisposalListener(&disposals);
}
