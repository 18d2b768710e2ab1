#include "values/attributes/AsyncNotifier.h"

#include "foundation/notification/AsyncBroadcaster.h"

AsyncNotifier::AsyncNotifier(AsyncBroadcaster* b) noexcept : broadcaster(b) {}

void AsyncNotifier::notify(Attribute&)
{
    // Sequentially consistent: the new value stored before this must be visible to
    // whoever sees the moved count.
    changeCount.fetch_add(1, std::memory_order_seq_cst);

    if (broadcaster != nullptr)
        broadcaster->triggerAsync();
}
