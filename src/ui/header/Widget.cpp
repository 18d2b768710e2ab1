/*
 * Links header widgets to their manager and services through plain pointers that they do not own,
 * and takes them out of the shared lists on destruction.
 */
#include "ui/header/Widget.h"

#include "ui/header/WidgetManager.h"

#include <algorithm>

Widget::Widget()
{
    setRepaintsOnMouseActivity(false);
}

Widget::~Widget()
{
    if (manager != nullptr)
        manager->forgetWidget(this);
}

void Widget::setOwner(EditorBase* editorToUse, WidgetManager* managerToUse, MidiControlConfig* config) noexcept
{
    editor = editorToUse;
    manager = managerToUse;
    midiControlConfig = config;
}

UsesParameters::~UsesParameters()
{
    if (subscriptions == nullptr)
        return;

    // The list holds raw pointers, so this object's entries must go before it does.
    subscriptions->erase(std::remove_if(subscriptions->begin(), subscriptions->end(),
                                        [this](const auto& entry) { return entry.second == this; }),
                         subscriptions->end());
}

void UsesParameters::setServices(SubscriptionList* list, ParameterChanger* changer, ParameterReader* reader) noexcept
{
    subscriptions = list;
    parameterChanger = changer;
    parameterReader = reader;
}

void UsesParameters::subscribe(int index)
{
    // The value -1 means no subscription yet: 7, 9 and 12 put 7 in firstIndex and the rest in
    // furtherIndices.
    if (firstIndex == -1)
        firstIndex = index;
    else
        furtherIndices.push_back(index);

    // Without a list the index is only remembered, and setServices does not add it later, so call
    // that first.
    if (subscriptions != nullptr)
        subscriptions->emplace_back(index, this);
}

void UsesParameters::subscribe(const std::vector<int>& indices)
{
    for (const auto index : indices)
        subscribe(index);
}
