/*
 * Switches the calling thread's numeric locale to "C" for an object's lifetime, and tests which
 * decimal mark printf writes.
 */
#include "meshlib/LocalesUtils.h"

#include <cstdio>

namespace Slic3r {

CNumericLocalesSetter::CNumericLocalesSetter()
{
    m_original_locale = uselocale(locale_t(0));
    locale_t copy = duplocale(m_original_locale);
    m_new_locale = copy ? newlocale(LC_NUMERIC_MASK, "C", copy) : locale_t(0);
    // A successful newlocale takes over copy; after a failure it must still be freed here.
    if (!m_new_locale && copy)
        freelocale(copy);
    if (m_new_locale)
        uselocale(m_new_locale);
}

CNumericLocalesSetter::~CNumericLocalesSetter()
{
    if (m_new_locale) {
        // The thread must leave the locale before it is freed.
        uselocale(m_original_locale);
        freelocale(m_new_locale);
    }
}

bool is_decimal_separator_point()
{
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    return text[1] == '.';
}

} // namespace Slic3r
