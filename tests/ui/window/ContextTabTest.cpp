// The context page over a real processor core: it shows the editor the window's
// factory builds for the open module, follows the open module, and points the
// sidebar at that module when chosen or pressed anywhere.

#include "EditorRig.h"

#include "patch/Patch.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/operators/SubComponentFactory.h"
#include "root/EditorState.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "ui/window/ContextTab.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesProvider.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A kind the page does not open; selecting such a module must change nothing.
constexpr operators::TypeId adderType = 21;

/** The editor a test factory makes: named after the kind it was made for and the module's id. */
class MadeEditor : public juce::Component
{
public:
    // The name, such as "sequencer 10", is what shown() reads back, so a test can tell which
    // module an editor was built for.
    MadeEditor(const juce::String& kind, Operator& op)
        : juce::Component(kind + " " + juce::String(op.getId()))
    {
    }
};

/** Makes a sequencer or arpeggiator editor for each request, or none while `makesNothing` is set. */
class TestFactory : public SubComponentFactory
{
public:
    // Holds the editor by value, so the editor dies with its controller. The page has to let go of
    // the one before it can be rid of the other.
    struct Controller : SubComponentController
    {
        Controller(const juce::String& kind, Operator& op) : editor(kind, op) {}
        juce::Component* getComponent() override { return &editor; }
        MadeEditor editor;
    };

    // The step sequencer types used in these tests share this request, so the recorded kind is
    // "sequencer" for each of them.
    std::unique_ptr<SubComponentController> createSequencerController(Operator& op) override
    {
        return make("sequencer", op);
    }
    std::unique_ptr<SubComponentController> createArpeggiatorController(Operator& op) override
    {
        return make("arpeggiator", op);
    }

// Fills in the remaining requests of the interface with a null controller. They are not recorded,
// so a call to one of them would not show up in `requests`.
#define TAV_NO_CONTROLLER(name, type)                                                                        \
    std::unique_ptr<SubComponentController> name(type&) override                                             \
    {                                                                                                        \
        return nullptr;                                                                                      \
    }
    TAV_NO_CONTROLLER(createXyPadController, XyPad1Operator)
    TAV_NO_CONTROLLER(createSliderController, SliderOperator)
    TAV_NO_CONTROLLER(createComboController, ComboOperator)
    TAV_NO_CONTROLLER(createGridController, GridOperator)
    TAV_NO_CONTROLLER(createMacroController, MacroOperator)
    TAV_NO_CONTROLLER(createKeyboardController, MidiKeyboardOperator)
    TAV_NO_CONTROLLER(createDataController, ConstantTypeOperator)
    TAV_NO_CONTROLLER(createTemplateController, TemplateOperator)
    TAV_NO_CONTROLLER(createGraphTextController, GraphMultiLineText)
    TAV_NO_CONTROLLER(createGraphLabelController, GraphSingleLineText)
    TAV_NO_CONTROLLER(createPanelTextController, PanelMultiLineText)
    TAV_NO_CONTROLLER(createPanelLabelController, PanelSingleLineText)
    TAV_NO_CONTROLLER(createToggleButtonController, ToggleButtonOperator)
    TAV_NO_CONTROLLER(createTriggerButtonController, SignalButtonOperator)
    TAV_NO_CONTROLLER(createRotaryController, RotaryOperator)
    TAV_NO_CONTROLLER(createNumericValueController, NumericValueOperator)
    TAV_NO_CONTROLLER(createTableController, TableOperator)
    TAV_NO_CONTROLLER(createUiRectController, UiRect)
    TAV_NO_CONTROLLER(createLedModuleController, LedModule)
    TAV_NO_CONTROLLER(createCheckboxController, CheckboxOperator)
#undef TAV_NO_CONTROLLER

    std::vector<juce::String> requests;
    // Must be set before a module is selected, because the selection is what triggers the request.
    bool makesNothing = false;

private:
    std::unique_ptr<SubComponentController> make(const juce::String& kind, Operator& op)
    {
        // Recorded before the flag is looked at, so a request that gets no editor still counts as
        // made.
        requests.push_back(kind + " " + juce::String(op.getId()));
        return makesNothing ? nullptr : std::make_unique<Controller>(kind, op);
    }
};

/** The page in a window of its own beside the sidebar's controller, over the core's patch and selection. */
class ContextPage : public editorrig::WindowTest
{
protected:
    void SetUp() override
    {
        // The base may skip the test. SetUp then returns early with the optionals empty, and
        // TearDown, which runs all the same, must cope with that.
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        // The order matters: the controller is built from the rig's editor and UI state, and the
        // page from the controller and the rig's open module.
        rig.emplace();
        auto& state = rig->getCore().getEditorState();
        controller.emplace(display, title, rig->editor(), state.getUiState());
        page.emplace(factory, *controller, sources, state.getOpenModule(), sheets);
        page->setBounds(0, 0, 400, 300);
    }

    void TearDown() override
    {
        if (page.has_value() && page->isOnDesktop())
            page->removeFromDesktop();
        // Taken down in the reverse of the building order, so neither the page nor the controller
        // outlives what it was built from.
        page.reset();
        controller.reset();
        rig.reset();
        WindowTest::TearDown();
    }

    Patch& patch() { return rig->getCore().getDocumentParts().getPatch(); }

    Operator& add(int id, operators::TypeId type)
    {
        auto* op = patch().createOperator(id, id, type, 0, -1, 0, 0, nullptr);
        // An ASSERT cannot stand in a function that returns a value, hence the softer check.
        EXPECT_NE(op, nullptr);
        return *op;
    }

    void inspect(Operator& op)
    {
        // Replaces the whole selection with this one module. The page is not told directly; it
        // learns of the change through the open module it was given.
        rig->getCore().getEditorState().getOperatorSelection().setSelection({op.getId()});
    }

    juce::String shown() const
    {
        // An empty string stands for a page without an editor.
        auto* editor = page->getContentEditor();
        return editor != nullptr ? editor->getName() : juce::String();
    }

    juce::Colour centreColour()
    {
        // The middle of the 400 by 300 page that SetUp lays out. On a page of another size this
        // point is no longer the centre and may lie outside.
        return page->createComponentSnapshot(page->getLocalBounds()).getPixelAt(200, 150);
    }

    std::optional<editorrig::EditorRig> rig;
    // Declared before the page, like the other objects it is given, so that these are destroyed
    // after it.
    TestFactory factory;
    SheetLookup sheets;
    PropertiesSourceList sources;
    PropertiesDisplay display;
    TitleComp title;
    std::optional<PropertiesDisplayController> controller;
    std::optional<ContextTab> page;
};

TEST_F(ContextPage, FollowsTheOpenModuleAndBuildsANewEditorForEachChange)
{
    auto& sequencer = add(10, operators::types::monoStepSequencer);
    auto& arpeggiator = add(11, operators::types::arpeggiator);
    auto& adder = add(12, adderType);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(centreColour(), juce::Colour(ContextTab::emptyColour));

    inspect(sequencer);
    EXPECT_EQ(shown(), "sequencer 10");
    // Taken while the editor is alive; it turns null when that editor is deleted, which a plain
    // pointer could not show.
    juce::Component::SafePointer<juce::Component> sequencerEditor(page->getContentEditor());
    // The editor sits in a holder inside the page. Both start at 0, 0 and fill it, so both compare
    // equal to the page's own bounds.
    EXPECT_EQ(sequencerEditor->getParentComponent()->getBounds(), page->getLocalBounds());
    EXPECT_EQ(sequencerEditor->getBounds(), page->getLocalBounds());

    inspect(arpeggiator);
    EXPECT_EQ(shown(), "arpeggiator 11");
    EXPECT_EQ(sequencerEditor.getComponent(), nullptr) << "the sequencer's editor went with its controller";
    EXPECT_EQ(page->getSource().getModule(), &arpeggiator);

    // Another kind of module is not opened: the page and its source stay on the arpeggiator.
    inspect(adder);
    EXPECT_EQ(shown(), "arpeggiator 11");
    EXPECT_EQ(page->getSource().getModule(), &arpeggiator);
    // Two entries only: the adder caused no request, and the arpeggiator's editor was not built a
    // second time.
    EXPECT_EQ(factory.requests, (std::vector<juce::String>{"sequencer 10", "arpeggiator 11"}));

    // A new size must reach the editor that is already there, without another selection.
    page->setBounds(0, 0, 250, 120);
    EXPECT_EQ(page->getContentEditor()->getBounds(), juce::Rectangle<int>(0, 0, 250, 120));
}

TEST_F(ContextPage, DeletingTheOpenModuleEmptiesThePageAndNullsTheProvider)
{
    auto& sequencer = add(10, operators::types::gridStepSequencer);
    inspect(sequencer);
    ASSERT_EQ(shown(), "sequencer 10");
    auto provider = page->getSource().getProvider();
    ASSERT_NE(provider, nullptr);
    // The title comes from the module's type, not from the name of the single module.
    EXPECT_EQ(provider->getPropertiesTitle(), operators::getLongName(sequencer.getType()));

    int broadcasts = 0;
    struct Counter : Broadcaster::Listener
    {
        explicit Counter(int& n) : n(n) {}
        void broadcasterChanged(Broadcaster&) override { ++n; }
        int& n;
    } counter(broadcasts);
    // Added after the module was opened, so the count covers the deletion alone and must come to
    // exactly one.
    page->getSource().addListener(&counter);

    patch().deleteOperator(10);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(page->getSource().getModule(), nullptr);
    EXPECT_EQ(page->getSource().getProvider(), nullptr);
    EXPECT_EQ(broadcasts, 1);
    EXPECT_EQ(centreColour(), juce::Colour(ContextTab::emptyColour));
    // The counter is a local and the page lives until TearDown, so it has to leave the listener
    // list first.
    page->getSource().removeListener(&counter);
}

TEST_F(ContextPage, AFactoryWithoutAnEditorLeavesThePageEmpty)
{
    factory.makesNothing = true;
    auto& arpeggiator = add(10, operators::types::arpeggiator);
    inspect(arpeggiator);
    EXPECT_EQ(factory.requests, (std::vector<juce::String>{"arpeggiator 10"}));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(centreColour(), juce::Colour(ContextTab::emptyColour));
    // The sheet is still offered: the module is open, only its editor is missing.
    EXPECT_EQ(page->getSource().getModule(), &arpeggiator);
}

TEST_F(ContextPage, APressInsideTheEditorPointsTheSidebarAtTheOpenModule)
{
    auto& sequencer = add(10, operators::types::polyStepSequencer);
    inspect(sequencer);
    ASSERT_NE(page->getContentEditor(), nullptr);
    // The page has put its source in the list under this name by itself. Opening a module does not
    // yet point the sidebar at it, as the null source below shows.
    EXPECT_EQ(sources.findByName("context"), &page->getSource());
    EXPECT_EQ(controller->getSource(), nullptr);

    // Gives the page a window of its own and so a peer to send the mouse events through. TearDown
    // takes it off the desktop again.
    page->addToDesktop(0);
    page->setVisible(true);
    auto& editor = *page->getContentEditor();
    auto* peer = page->getPeer();
    ASSERT_NE(peer, nullptr);
    // The point is measured in the editor, so the press lands on a child and not on the page
    // itself, and the page must still notice it.
    const auto at = peer->globalToLocal(editor.localPointToGlobal(juce::Point<int>(30, 40)).toFloat());
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                           juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, time);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                           juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, time + 20);

    EXPECT_EQ(controller->getSource(), &page->getSource());
    EXPECT_EQ(controller->getProvider(), page->getSource().getProvider().get());
    // The last link of the chain: the press chose the source, the source gave its provider, and
    // the provider's title reached the sidebar's label.
    EXPECT_EQ(title.getLabel().getTitle(), operators::getLongName(sequencer.getType()));
}

TEST_F(ContextPage, ItsSourceLeavesTheListWithThePage)
{
    // The page's own source is the only one here, since the fixture adds none.
    EXPECT_EQ(sources.size(), 1);
    page->selectPropertiesSource();
    EXPECT_EQ(controller->getSource(), &page->getSource());
    // Pointed away first, so the controller does not keep a source that is about to leave with the
    // page.
    controller->setSource(nullptr);
    page.reset();
    EXPECT_EQ(sources.size(), 0);

    // The open module still broadcasts after the page went; nobody is left listening to it.
    auto& sequencer = add(10, operators::types::monoStepSequencer);
    // The rig is still alive, so this selection does open a module. A listener left behind by the
    // page would have asked the factory for an editor.
    inspect(sequencer);
    EXPECT_TRUE(factory.requests.empty());
}

} // namespace
