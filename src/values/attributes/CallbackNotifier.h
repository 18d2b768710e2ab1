#pragma once

#include "values/attributes/Attribute.h"

/**
    Calls one listener at once, on the changing thread. Operators and argument
    lists use it to react to their own attributes.
*/
class CallbackNotifier : public Attribute::Notifier
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void attributeChanged(Attribute& changed) = 0;
    };

    /** The listener is not owned and must outlive the notifier; null calls nobody. */
    explicit CallbackNotifier(Listener* listener) noexcept : listener(listener) {}

    void notify(Attribute& changed) override;

private:
    Listener* listener;
};
