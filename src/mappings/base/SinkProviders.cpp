/*
 * Supplies the single instantiation that the header's extern template declaration relies on.
 */
#include "mappings/base/SinkProviders.h"

namespace controller
{

template class OwnerIdRegistry<SinkProvider>;

} // namespace controller
