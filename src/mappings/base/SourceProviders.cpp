/*
 * Supplies the single instantiation that the header's extern template declaration relies on.
 */
#include "mappings/base/SourceProviders.h"

namespace controller
{

template class OwnerIdRegistry<SourceProvider>;

} // namespace controller
