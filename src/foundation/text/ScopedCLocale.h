#pragma once

#include <locale.h>

namespace text
{

/**
    Puts the calling thread, and only it, under the "C" conventions for its
    lifetime and gives the thread its previous setting back on every exit, so
    that numbers written and read through the C library look the same whatever
    the user's locale says. The locales are made once, before main, so that a
    scope on the audio thread allocates nothing.
*/
class ScopedCLocale
{
public:
    enum class Categories
    {
        numbers,
        all
    };

    explicit ScopedCLocale(Categories categories = Categories::numbers) noexcept;
    ~ScopedCLocale();

    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous = static_cast<locale_t>(nullptr);
    bool switched = false;
};

} // namespace text
