#pragma once

#include <memory>
#include <vector>

/**
    One observable, persistent setting of a model object: an operator's name, a
    sequencer's number of steps, a slider's range.

    An attribute owns an ordered list of notifiers. Every setter that changes the
    value calls notifyChanged(), which runs the notifiers first to last on the
    changing thread. The attribute has no name of its own: its owner registers it
    under one.

    Owners add their notifiers right after constructing the attribute, in the order
    in which they must run; observers attach to those notifiers and must detach
    before the attribute is destroyed.
*/
class Attribute
{
public:
    /** Told of every effective change of the attribute that owns it. */
    class Notifier
    {
    public:
        virtual ~Notifier() = default;

        /** Called on the thread that changed the attribute. */
        virtual void notify(Attribute& changed) = 0;
    };

    /** Whether a setter that changes the value runs the notifiers. */
    enum class Notification
    {
        send,
        dontSend
    };

    Attribute();

    /** Deletes every notifier; notifies nobody. */
    virtual ~Attribute();

    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;

    /** Takes ownership and appends. A null notifier throws std::invalid_argument. Message thread. */
    void addNotifier(std::unique_ptr<Notifier> notifier);

    const std::vector<std::unique_ptr<Notifier>>& getNotifiers() const noexcept { return notifiers; }

    /** The first notifier of dynamic type N in list order, or null when there is none. */
    template <typename N>
    N* findNotifier() const
    {
        for (auto& notifier : notifiers)
            if (auto* found = dynamic_cast<N*>(notifier.get()))
                return found;

        return nullptr;
    }

    /** Runs every notifier with this attribute, first to last, on the calling thread. */
    void notifyChanged();

private:
    std::vector<std::unique_ptr<Notifier>> notifiers;
};
