#pragma once

#include <locale.h>

namespace Slic3r {

// Makes the calling thread format and parse numbers with "." for its lifetime, whatever the
// process locale; other threads are not affected.
class CNumericLocalesSetter
{
public:
    CNumericLocalesSetter();
    ~CNumericLocalesSetter();
    CNumericLocalesSetter(const CNumericLocalesSetter &) = delete;
    CNumericLocalesSetter &operator=(const CNumericLocalesSetter &) = delete;

private:
    locale_t m_original_locale;
    locale_t m_new_locale;
};

// Whether the calling thread's locale writes 0.5 with a point.
bool is_decimal_separator_point();

} // namespace Slic3r
