#include "foundation/text/ScopedCLocale.h"

namespace text
{
namespace
{

locale_t cLocale(ScopedCLocale::Categories categories)
{
    static const locale_t numbers = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    static const locale_t all = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return categories == ScopedCLocale::Categories::all ? all : numbers;
}

// Made before main, so that the first number formatted on the audio thread does not allocate.
[[maybe_unused]] const locale_t eagerLocale = cLocale(ScopedCLocale::Categories::numbers);

} // namespace

ScopedCLocale::ScopedCLocale(Categories categories) noexcept
{
    if (auto locale = cLocale(categories); locale != static_cast<locale_t>(nullptr))
    {
        previous = uselocale(locale);
        switched = true;
    }
}

ScopedCLocale::~ScopedCLocale()
{
    if (switched)
        uselocale(previous);
}

} // namespace text
