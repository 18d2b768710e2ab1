#pragma once

#include "ui/header/Widget.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class UndoHandler;
class WidgetFactories;

/**
    Makes the header's widgets from the factory table, hands each the core
    services its mixins ask for, registers it under its instance id, places
    it and adds it to a parent. The manager owns no widget: the caller keeps
    what it creates. An instance id is registered for the first widget that
    claims it, and only that widget's destruction frees it again. Message
    thread.
*/
class WidgetManager
{
public:
    static constexpr int firstAutomaticId = 30000;

    WidgetManager() = default;
    ~WidgetManager();

    /** Called once by the editor after filling the table and before creating widgets. */
    void setServices(EditorBase* editor, WidgetFactories* factories, UsesParameters::SubscriptionList* subscriptions,
                     ParameterChanger* changer, ParameterReader* reader, UICommandHandler* uiCommandHandler,
                     ProcessCoreCallback* processCoreCallback, UndoHandler* undoHandler,
                     ActionHandler* actionHandler, MidiControlConfig* midiControlConfig);

    /** 30001, 30002 and so on after setServices. */
    int nextWidgetId();

    /** The parent is the registered widget with the parent id, or none. Null for an unknown type id. */
    std::unique_ptr<Widget> createWidget(int parentId, int typeId, int instanceId, const std::vector<int>& parameters,
                                         int x, int y, bool visible);
    std::unique_ptr<Widget> createWidget(juce::Component* parent, int typeId, int instanceId,
                                         const std::vector<int>& parameters, int x, int y, bool visible);

    /** Services, id, registration, position, attached(), then the parent (whose visibility it sets). */
    Widget* attachWidget(juce::Component* parent, Widget* widget, int instanceId, const std::vector<int>& parameters,
                         int x, int y, bool visible);

    Widget* findWidget(int instanceId) const;

    /** Frees the widget's id, but only when that id is registered for this very widget. */
    void forgetWidget(Widget* widget);

    UndoHandler* getUndoHandler() const noexcept { return undoHandler; }

private:
    EditorBase* editor = nullptr;
    WidgetFactories* factories = nullptr;
    UsesParameters::SubscriptionList* subscriptions = nullptr;
    ParameterChanger* parameterChanger = nullptr;
    ParameterReader* parameterReader = nullptr;
    UICommandHandler* uiCommandHandler = nullptr;
    ProcessCoreCallback* processCoreCallback = nullptr;
    UndoHandler* undoHandler = nullptr;
    ActionHandler* actionHandler = nullptr;
    MidiControlConfig* midiControlConfig = nullptr;
    int nextId = firstAutomaticId;
    std::map<int, Widget*> registry;
    std::set<Widget*> attachedWidgets;

    JUCE_DECLARE_NON_COPYABLE(WidgetManager)
};
