/*
 * Fits widgets into the editor: each gets the stored pointers its mixins ask for, then goes into
 * two collections of raw pointers. The registry maps an instance id to its first claimant, while
 * attachedWidgets also holds later widgets under the same id, so the destructor can detach them
 * too. Until setServices has supplied a factory table, createWidget returns null.
 */
#include "ui/header/WidgetManager.h"

#include "ui/header/WidgetFactories.h"

WidgetManager::~WidgetManager()
{
    // Widgets may outlive the manager with their owners: they must not call back.
    for (auto* widget : attachedWidgets)
        widget->setOwner(widget->getEditor(), nullptr, widget->getMidiControlConfig());

    registry.clear();
}

void WidgetManager::setServices(EditorBase* editorToUse, WidgetFactories* table,
                                UsesParameters::SubscriptionList* subscriptionList, ParameterChanger* changer,
                                ParameterReader* reader, UICommandHandler* commands, ProcessCoreCallback* core,
                                UndoHandler* undo, ActionHandler* actions, MidiControlConfig* config)
{
    editor = editorToUse;
    factories = table;
    subscriptions = subscriptionList;
    parameterChanger = changer;
    parameterReader = reader;
    uiCommandHandler = commands;
    processCoreCallback = core;
    undoHandler = undo;
    actionHandler = actions;
    midiControlConfig = config;
    nextId = firstAutomaticId;
}

int WidgetManager::nextWidgetId()
{
    // Incremented before use, so firstAutomaticId itself is not handed out.
    return ++nextId;
}

std::unique_ptr<Widget> WidgetManager::createWidget(int parentId, int typeId, int instanceId,
                                                    const std::vector<int>& parameters, int x, int y, bool visible)
{
    // An unregistered parent id becomes a null parent: the widget is still made and registered,
    // but joins no component.
    return createWidget(findWidget(parentId), typeId, instanceId, parameters, x, y, visible);
}

std::unique_ptr<Widget> WidgetManager::createWidget(juce::Component* parent, int typeId, int instanceId,
                                                    const std::vector<int>& parameters, int x, int y, bool visible)
{
    if (factories == nullptr)
        return nullptr;

    auto widget = factories->create(typeId);

    if (widget != nullptr)
        attachWidget(parent, widget.get(), instanceId, parameters, x, y, visible);

    return widget;
}

Widget* WidgetManager::attachWidget(juce::Component* parent, Widget* widget, int instanceId,
                                    const std::vector<int>& parameters, int x, int y, bool visible)
{
    // forgetWidget finds the registry entry through the widget's own getId(), so this must be the
    // same id that is registered below.
    widget->setId(instanceId);
    widget->setOwner(editor, this, midiControlConfig);

    if (auto* user = dynamic_cast<UsesUICommandHandler*>(widget))
        user->setUICommandHandler(uiCommandHandler);

    if (auto* invoker = dynamic_cast<ActionInvoker*>(widget))
        invoker->setActionHandler(actionHandler);

    if (auto* user = dynamic_cast<UsesProcessCoreCallback*>(widget))
        user->setProcessCoreCallback(processCoreCallback);

    if (auto* user = dynamic_cast<UsesParameters*>(widget))
    {
        user->setServices(subscriptions, parameterChanger, parameterReader);
        user->subscribe(parameters);
    }

    // With an id already in use, emplace changes nothing: the widget is still attached and placed,
    // but findWidget keeps returning the earlier one.
    registry.emplace(instanceId, widget);
    attachedWidgets.insert(widget);
    widget->setTopLeftPosition(x, y);
    widget->attached();

    if (parent != nullptr)
    {
        // addChildComponent leaves the visibility as it is, so the flag is applied separately;
        // without a parent it is ignored.
        parent->addChildComponent(*widget);
        widget->setVisible(visible);
    }

    return widget;
}

Widget* WidgetManager::findWidget(int instanceId) const
{
    const auto found = registry.find(instanceId);
    return found != registry.end() ? found->second : nullptr;
}

void WidgetManager::forgetWidget(Widget* widget)
{
    // A second widget under an id in use was never registered: its end must
    // not make the first one unfindable.
    attachedWidgets.erase(widget);
    const auto found = registry.find(widget->getId());

    if (found != registry.end() && found->second == widget)
        registry.erase(found);
}
