#pragma once

#include "core/runtime/GraphOrder.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/UndoHistory.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/Range.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "operators/BuiltInOperators.h"
#include "operators/UiOperator.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "patch/settings/AutomationValues.h"
#include "patch/settings/RackSettings.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/time/Signature.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/TypedAttributes.h"
#include "values/pins/OptionalPinCategories.h"
#include "values/pins/PinsConfig.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"
#include "support/OperatorEngine.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace sheetrig
{
/** A module with two arguments declared out of inlet order, a track list and an optional "Scale" category. */
class ArgsOp : public Operator
{
public:
    ArgsOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        getArguments().addArgument(2, "min", "0");
        getArguments().addArgument(1, "max", "1");
        tracks = addPersistable("tracks", std::make_unique<PinsConfig>(1, 16));
        tracks->addNotifier(std::make_unique<SyncNotifier>());
        tracks->resize(2);
        pins = addPersistable("optionalPins", std::make_unique<OptionalPinCategories>());
        pins->addNotifier(std::make_unique<SyncNotifier>());
        pins->addCategory("Scale", true).addPin(7, true, "scale", 0, 0);
        for (int key = 0; key < 8; ++key)
            getInlets()->addPin(key, "in", Pins::data, false);
        getOutlets()->addPin(0, "out", Pins::data, false);
        auto* range = addPersistable("range", std::make_unique<controller::Range>(0.0, 127.0, 1.0));
        range->addNotifier(std::make_unique<AsyncNotifier>());
        addPersistable("default", std::make_unique<AttrDouble>(64.0))
            ->addNotifier(std::make_unique<SyncNotifier>());
    }

    PinsConfig* tracks;
    OptionalPinCategories* pins;
};

/** A panel control with nothing else. */
class PanelOp : public UiOperator
{
public:
    using UiOperator::UiOperator;
};

/** The musical time that timing operators read; fixed at the start. */
class Signature : public metre::SignatureSource
{
public:
    metre::Signature getSignature() const override { return current; }
    void setSignature(const metre::Signature& signature) override { current = signature; }
    metre::Signature current;
};

constexpr operators::TypeId argsType = 96;
constexpr operators::TypeId panelType = 160;

/**
    The editor window as a module's sheet sees it, over a real undo history
    whose clock the test moves, with real local mappings and a scale library
    (the caller's, or one of the built-in scales of its own). Base is the
    editor interface the sheet takes (ModuleSheetEditor or one derived from
    it); a rig over a derived interface adds the rest.
*/
template <typename Base>
class EditorOf : public Base, public testsupport::HistoryHandler
{
public:
    explicit EditorOf(Patch& patch) : patch(patch), ownScales(std::make_unique<scale::Scales>())
    {
        ownScales->addBuiltInScales();
        scales = ownScales.get();
    }

    EditorOf(Patch& patch, scale::Scales& library) : patch(patch), scales(&library) {}

    ActionHandler& getActionHandler() override { return *this; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    void cancelAllModalComponents() override {}
    void showMainContent() override { fullWindowView.reset(); }
    void showFullWindowView(std::shared_ptr<juce::Component> view) override
    {
        fullWindowView = std::move(view);
    }
    Patch& getPatch() override { return patch; }
    AttributeSubscriptions& getAttributeSubscriptions() override { return subscriptions; }
    RackSettings& getRackSettings() override { return rack; }
    graph::Order* getSetupOrder() override { return &setupOrder; }
    graph::Order* getEventOrder() override { return &eventOrder; }
    Broadcaster& getDashboardChange() override { return dashboardChange; }
    controller::LocalMappings& getLocalMappings() override { return *mappings.local; }
    scale::Scales& getScales() override { return *scales; }
    PerFrame* getPerFrame() override { return perFrame; }
    mixer::Mixer* getMixer() override { return mixer; }
    juce::StringArray getMidiInputNames() override { return midiInputs; }
    juce::StringArray getMidiOutputNames() override { return midiOutputs; }
    arrange::AutomationCurves* getAutomationCurves() override { return curves; }
    arrange::Lanes* getTimelineLanes() override { return timelineLanes; }

    Patch& patch;
    juce::Component main;
    keyboard::Shortcuts shortcuts;
    AttributeSubscriptions subscriptions;
    RackSettings rack;
    graph::Order setupOrder, eventOrder;
    Broadcaster dashboardChange;
    std::unique_ptr<scale::Scales> ownScales;
    scale::Scales* scales = nullptr;
    testsupport::LocalMappingsRig mappings{*this, shortcuts};
    /** What a dialog put in place of the main content, until showMainContent. */
    std::shared_ptr<juce::Component> fullWindowView;
    /** Null unless a test that polls sets one. */
    PerFrame* perFrame = nullptr;
    mixer::Mixer* mixer = nullptr;
    juce::StringArray midiInputs, midiOutputs;
    /** None unless a test hands them in; they must outlive the sheets. */
    arrange::AutomationCurves* curves = nullptr;
    arrange::Lanes* timelineLanes = nullptr;
};

using Editor = EditorOf<ModuleSheetEditor>;

/** An arrangement without curves, as the automation operator reads it. */
struct NoCurveValues : AutomationValues
{
    bool findCurveValue(int, double&) const noexcept override { return false; }
};

class SheetFixture : public testsupport::GuiFixture
{
protected:
    SheetFixture()
    {
        scales.addBuiltInScales();
        patch = std::make_unique<Patch>(nullptr, nullptr);
        editor = std::make_unique<Editor>(*patch, scales);
        // The scale operators read the editor's library through the conduit, as in the processor.
        conduit = std::make_unique<scale::ScalesConduit>(scales);
        conduit->takeNewest();
        auto services = engine.services(random);
        services.document.patch = patch.get();
        services.document.scales = conduit.get();
        services.realTime.signature = &signature;
        services.document.automation = &curveValues;
        services.realTime.midiSources = &midiSources;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*factory);
        factory->setCreator(argsType,
                            [](int id, int serial, operators::TypeId type, Operator* parent,
                               const CommonOpObjs& common,
                               const OperatorServices&) -> std::unique_ptr<Operator>
                            { return std::make_unique<ArgsOp>(id, serial, type, parent, common); });
        factory->setCreator(panelType,
                            [](int id, int serial, operators::TypeId type, Operator* parent,
                               const CommonOpObjs& common,
                               const OperatorServices&) -> std::unique_ptr<Operator>
                            { return std::make_unique<PanelOp>(id, serial, type, parent, common); });
        patch->setFactory(factory.get());
    }

    ~SheetFixture() override { display.clear(PropertiesDisplay::PendingInput::drop); }

    Operator& add(operators::TypeId type, int parentId = 0)
    {
        auto* op = patch->createAndActivateOperator(patch->nextFreeId(), patch->nextSerial(), type, parentId,
                                                    -1, 0, 0, nullptr);
        EXPECT_NE(op, nullptr);
        return *op;
    }

    ArgsOp& addArgsOp() { return dynamic_cast<ArgsOp&>(add(argsType)); }

    /** The operator's attribute of that name and type; a missing one fails the test rather than crash it. */
    template <typename T>
    static T& attributeOf(Operator& op, const juce::String& name)
    {
        auto* found = dynamic_cast<T*>(op.findPersistable(name));
        if (found == nullptr)
            throw std::runtime_error("no attribute " + name.toStdString());
        return *found;
    }

    /** The names of the display's open groups, in order. */
    juce::StringArray openGroups()
    {
        juce::StringArray names;
        for (int i = 0; i < display.getNumGroups(); ++i)
            if (display.getGroup(i)->isOpen())
                names.add(display.getGroup(i)->getName());
        return names;
    }

    /** The sheet the maker makes of the operator, on an emptied display, shown and laid out. */
    template <typename Maker>
    std::unique_ptr<ModuleProperties> showWith(Maker&& make, Operator& op)
    {
        display.clear(PropertiesDisplay::PendingInput::drop);
        auto sheet = make(op, display, *editor);
        sheet->showProperties();
        display.updateLayout();
        return sheet;
    }

    PropertyEditor& row(const juce::String& group, const juce::String& name)
    {
        auto* g = display.findGroup(group);
        EXPECT_NE(g, nullptr) << group;
        for (int i = 0; g != nullptr && i < g->getNumProperties(); ++i)
            if (g->getProperty(i)->getName() == name)
                return *g->getProperty(i);
        ADD_FAILURE() << "no row " << name << " in " << group;
        throw std::runtime_error("missing row");
    }

    juce::StringArray rowNames(const juce::String& group)
    {
        juce::StringArray names;
        if (auto* g = display.findGroup(group))
            for (int i = 0; i < g->getNumProperties(); ++i)
                names.add(g->getProperty(i)->getName());
        return names;
    }

    juce::StringArray groupNames()
    {
        juce::StringArray names;
        for (int i = 0; i < display.getNumGroups(); ++i)
            names.add(display.getGroup(i)->getName());
        return names;
    }

    static juce::String textOf(PropertyEditor& r)
    {
        return dynamic_cast<TextProperty&>(r).getController().getValue();
    }
    static SpinnerProperty::Controller& spinnerOf(PropertyEditor& r)
    {
        return dynamic_cast<SpinnerProperty&>(r).getController();
    }

    testsupport::OperatorEngine engine;
    std::mt19937 random{1};
    scale::Scales scales;
    Signature signature;
    NoCurveValues curveValues;
    /** No device behind it: the MIDI input modules of the sheets need one to exist. */
    MidiSourceRegistry midiSources{nullptr};
    std::unique_ptr<scale::ScalesConduit> conduit;
    std::unique_ptr<OperatorFactoryImpl> factory;
    std::unique_ptr<Patch> patch;
    std::unique_ptr<Editor> editor;
    PropertiesDisplay display;
};
} // namespace sheetrig
