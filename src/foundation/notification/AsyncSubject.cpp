#include "foundation/notification/AsyncSubject.h"

#include "foundation/notification/AsyncButler.h"

#include <algorithm>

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

    changeCount.fetch_add(1, std::memory_order_seq_cst);
    current->requestDispatch();
}

int AsyncSubject::getChangeCount() const noexcept
{
    return changeCount.load(std::memory_order_relaxed);
}

void AsyncSubject::addObserver(AsyncObserver* observer)
{
    observers.push_back(observer);
}

void AsyncSubject::removeObserver(AsyncObserver* observer)
{
    if (dispatchDepth > 0)
    {
        for (auto& entry : observers)
        {
            if (entry == observer)
            {
                entry = nullptr;
                compactionPending = true;
            }
        }

        return;
    }

    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void AsyncSubject::dispatch()
{
    // Restores the depth and compacts also when an observer throws.
    struct DepthScope
    {
        explicit DepthScope(AsyncSubject& s) : subject(s) { ++subject.dispatchDepth; }

        ~DepthScope()
        {
            if (--subject.dispatchDepth == 0 && subject.compactionPending)
                subject.compact();
        }

        AsyncSubject& subject;
    };

    DepthScope scope(*this);
    const auto count = observers.size();

    for (size_t i = 0; i < count; ++i)
    {
        // Read afresh: an observer may have added others, which can move the storage.
        if (auto* observer = observers[i])
            observer->asyncSubjectChanged(*this);
    }
}

void AsyncSubject::compact()
{
    compactionPending = false;
    observers.erase(std::remove(observers.begin(), observers.end(), nullptr), observers.end());
}

} // namespace zu
