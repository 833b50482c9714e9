// Numbers as messages show them: as the user would type them, not as a double prints.
#pragma once

#include <cstdio>
#include <string>

namespace itf {

// Up to four decimals, without trailing zeros: 0.495, 12.5, 3.
inline std::string MessageNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

}  // namespace itf
