/*
 * Counts changes for a butler to compare and, when dispatched, passes itself to its observers.
 */
#include "foundation/notification/AsyncSubject.h"

#include "foundation/notification/AsyncButler.h"

namespace zu
{

AsyncSubject::AsyncSubject() = default;

AsyncSubject::AsyncSubject(AsyncButler& butlerToUse)
{
    setButler(&butlerToUse);
}

AsyncSubject::~AsyncSubject()
{
    setButler(nullptr);
}

void AsyncSubject::setButler(AsyncButler* newButler)
{
    // Leaving comes first, so setting the same butler again leaves one registration, with the
    // current count: changes not yet dispatched are dropped.
    if (auto* old = butler.load())
        old->removeSubject(this);

    butler.store(newButler);

    if (newButler != nullptr)
        newButler->addSubject(this);
}

void AsyncSubject::signalChange() noexcept
{
    auto* current = butler.load();

    if (current == nullptr)
        return;

    // Counted before the wake-up: a poll started by the flag must find the count moved, or this
    // change would wait for another signal.
    changeCount.fetch_add(1, std::memory_order_seq_cst);
    current->requestDispatch();
}

int AsyncSubject::getChangeCount() const noexcept
{
    return changeCount.load(std::memory_order_relaxed);
}

void AsyncSubject::addObserver(AsyncObserver* observer)
{
    observers.add(observer);
}

void AsyncSubject::removeObserver(AsyncObserver* observer)
{
    observers.remove(observer);
}

void AsyncSubject::dispatch()
{
    observers.call([this](AsyncObserver& observer) { observer.asyncSubjectChanged(*this); });
}

} // namespace zu
