#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

class ActionHandler;
class EditorBase;
class MidiControlConfig;
class ParameterChanger;
class ParameterReader;
class ProcessCoreCallback;
class UICommandHandler;
class WidgetManager;

/**
    A small widget of the editor's header bar, made by type id and registered
    under an instance id by the WidgetManager. A widget kind declares the core
    services it needs by also deriving from the mixins below; the manager
    hands them over when it attaches the widget. Whoever keeps the widget owns
    it; its destruction takes its id out of the manager's registry. Message
    thread.
*/
class Widget : public juce::Component
{
public:
    Widget();
    ~Widget() override;

    void setId(int instanceId) noexcept { id = instanceId; }
    int getId() const noexcept { return id; }
    void setOwner(EditorBase* editor, WidgetManager* manager, MidiControlConfig* midiControlConfig) noexcept;
    EditorBase* getEditor() const noexcept { return editor; }
    WidgetManager* getManager() const noexcept { return manager; }
    MidiControlConfig* getMidiControlConfig() const noexcept { return midiControlConfig; }

    /** Called once by the manager after the services and the position; nothing by default. */
    virtual void attached() {}

private:
    int id = 0;
    EditorBase* editor = nullptr;
    WidgetManager* manager = nullptr;
    MidiControlConfig* midiControlConfig = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Widget)
};

/** Widgets that run numbered UI commands of the core. */
class UsesUICommandHandler
{
public:
    virtual ~UsesUICommandHandler() = default;
    void setUICommandHandler(UICommandHandler* handler) noexcept { uiCommandHandler = handler; }
    UICommandHandler* getUICommandHandler() const noexcept { return uiCommandHandler; }

private:
    UICommandHandler* uiCommandHandler = nullptr;
};

/** Widgets that read the engine's state through the core. */
class UsesProcessCoreCallback
{
public:
    virtual ~UsesProcessCoreCallback() = default;
    void setProcessCoreCallback(ProcessCoreCallback* callback) noexcept { processCoreCallback = callback; }
    ProcessCoreCallback* getProcessCoreCallback() const noexcept { return processCoreCallback; }

private:
    ProcessCoreCallback* processCoreCallback = nullptr;
};

/** Widgets that perform undoable actions: an extension point no header widget uses yet. */
class ActionInvoker
{
public:
    void setActionHandler(ActionHandler* handler) noexcept { actionHandler = handler; }
    ActionHandler* getActionHandler() const noexcept { return actionHandler; }

private:
    ActionHandler* actionHandler = nullptr;
};

/**
    Widgets that show host parameters: an extension point no header widget
    uses yet. Each subscription adds a pair (parameter index, this widget) to
    the editor's subscription list; the destructor takes every pair of this
    widget out again.
*/
class UsesParameters
{
public:
    using SubscriptionList = std::vector<std::pair<int, UsesParameters*>>;

    virtual ~UsesParameters();
    virtual void parametersChanged() {}

    void setServices(SubscriptionList* subscriptions, ParameterChanger* changer, ParameterReader* reader) noexcept;
    void subscribe(int index);
    void subscribe(const std::vector<int>& indices);

    int getFirstIndex() const noexcept { return firstIndex; }
    const std::vector<int>& getFurtherIndices() const noexcept { return furtherIndices; }
    ParameterChanger* getParameterChanger() const noexcept { return parameterChanger; }
    ParameterReader* getParameterReader() const noexcept { return parameterReader; }

private:
    SubscriptionList* subscriptions = nullptr;
    ParameterChanger* parameterChanger = nullptr;
    ParameterReader* parameterReader = nullptr;
    int firstIndex = -1;
    std::vector<int> furtherIndices;
};
