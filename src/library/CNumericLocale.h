#pragma once

#include <juce_core/juce_core.h>

#include <locale.h>

namespace module
{

/**
    Switches the calling thread, and only it, to the "C" numeric convention for
    its lifetime and restores the thread's previous setting on every exit.
    Attribute writers and readers format and parse numbers through the C
    library, so fragments are written and read under it whatever the user's
    locale says.
*/
class CNumericLocale
{
public:
    CNumericLocale()
        : locale(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))),
          previous(locale != static_cast<locale_t>(nullptr) ? uselocale(locale)
                                                            : static_cast<locale_t>(nullptr))
    {
    }

    ~CNumericLocale()
    {
        if (locale != static_cast<locale_t>(nullptr))
        {
            uselocale(previous);
            freelocale(locale);
        }
    }

private:
    locale_t locale;
    locale_t previous;

    JUCE_DECLARE_NON_COPYABLE(CNumericLocale)
};

} // namespace module
