#pragma once

#include "../modules/ModuleSheetRig.h"

#include "foundation/queues/MessageQueue.h"
#include "operators/panel/PanelAttributes.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/UiValueOperator.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/grids/Bitgrid.h"

#include "support/BroadcastCounter.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace panelrig
{
/** A module type's sheet, with its groups after "Graph" and the rows of one of them as "label:flags". */
struct SheetCase
{
    operators::TypeId type;
    ModuleSheetMaker maker;
    const char* groups;
    const char* group;
    const char* rows;
};

/** A dial that counts the signals it is sent. */
class CountingRotary : public BaseRotaryOperator
{
public:
    using BaseRotaryOperator::BaseRotaryOperator;
    void receiveSignal() override
    {
        ++signals;
        BaseRotaryOperator::receiveSignal();
    }
    int signals = 0;
};

/**
    A panel value of every other shape the value controllers edit, counting
    its signals: an index "value", an XY point, a grid "bits" and a table
    "buffer".
*/
class CountingPanelOp : public UiValueOperator
{
public:
    CountingPanelOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : UiValueOperator(id, serial, type, parent, common, false)
    {
        panel::addAsync(*this, "value", std::make_unique<AttrInt>(0), nullptr);
        panel::addAsync(*this, "x", std::make_unique<AttrDouble>(0.0), nullptr);
        panel::addAsync(*this, "rangeX", std::make_unique<controller::Range>(-5.0, 5.0, 0.5), nullptr);
        panel::addAsync(*this, "y", std::make_unique<AttrDouble>(0.0), nullptr);
        panel::addAsync(*this, "rangeY", std::make_unique<controller::Range>(0.0, 100.0, 1.0), nullptr);
        panel::addAsync(*this, "bits", std::make_unique<attr::Bitgrid>(), nullptr);
        panel::addAsync(*this, "buffer", std::make_unique<attr::ArrayAttribute>(), nullptr);
    }
    void receiveSignal() override
    {
        ++signals;
        UiValueOperator::receiveSignal();
    }
    int signals = 0;
};

constexpr operators::TypeId countingRotaryType = 310;
constexpr operators::TypeId countingPanelType = 311;

/**
    The sheet rig with every built-in operator as it is (the slider, the
    keyboard and the panel texts included), the UI message queue they post to,
    and the sheets made through the sheet table.
*/
class PanelSheetFixture : public sheetrig::SheetFixture
{
protected:
    PanelSheetFixture()
    {
        auto services = engine.services(random);
        services.realTime.messageQueue = &uiQueue;
        panelFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*panelFactory);
        panelFactory->setCreator(
            countingRotaryType,
            [](int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
               const OperatorServices&) -> std::unique_ptr<Operator>
            { return std::make_unique<CountingRotary>(id, serial, type, parent, common, nullptr); });
        panelFactory->setCreator(
            countingPanelType,
            [](int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
               const OperatorServices&) -> std::unique_ptr<Operator>
            { return std::make_unique<CountingPanelOp>(id, serial, type, parent, common); });
        patch->setFactory(panelFactory.get());
    }

    ~PanelSheetFixture() override
    {
        display.clear(PropertiesDisplay::PendingInput::drop);
        patch.reset();
    }

    /** The operator's sheet from the table, shown on a cleared display. */
    std::unique_ptr<ModuleProperties> show(Operator& op) { return showWith(makeModuleProperties, op); }

    /** The row's labels in the group, with their flags: "Name:1". */
    juce::StringArray rowsWithFlags(const juce::String& group)
    {
        juce::StringArray names;
        if (auto* g = display.findGroup(group))
            for (int i = 0; i < g->getNumProperties(); ++i)
                names.add(g->getProperty(i)->getName() + ":" + juce::String(g->getProperty(i)->getFlags()));
        return names;
    }

    /** Each case's type is in the sheet table with its maker, and its sheet shows the common groups, then its
        own in order, with the case's rows in the case's group. */
    template <typename Cases>
    void expectGroupsAndRows(const Cases& cases)
    {
        for (const SheetCase& c : cases)
        {
            SCOPED_TRACE(juce::String(c.type) + " " + c.group);
            EXPECT_EQ(findModuleSheetMaker(c.type), c.maker);
            auto sheet = show(add(c.type));
            EXPECT_EQ(groupNames().joinIntoString(","),
                      juce::String("General,Events,Reference,Graph,") + c.groups);
            EXPECT_EQ(rowsWithFlags(c.group).joinIntoString(","), c.rows);
        }
    }

    int countGroups(const juce::String& name)
    {
        int n = 0;
        for (int i = 0; i < display.getNumGroups(); ++i)
            n += display.getGroup(i)->getName() == name ? 1 : 0;
        return n;
    }

    /** Moves the rig's undo clock past the meld window. */
    void later() { editor->now += 10000; }

    /** Delivers the changes heard through the editor's subscriptions, as the editor's timer does. */
    void dispatch() { editor->subscriptions.dispatch(); }

    ui::MessageQueue uiQueue{8192};
    std::unique_ptr<OperatorFactoryImpl> panelFactory;
};
} // namespace panelrig
