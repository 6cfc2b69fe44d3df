#pragma once
// Parts of readable names for the cases of GoogleTest tables: CTest shows a
// case by its name, and a case without one by a dump of its bytes.
#include <cmath>
#include <string>

// A number as a name part: "0_25", "Minus2", "NaN", "Inf".
inline std::string ParamNumber(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "MinusInf" : "Inf";
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    std::string name;
    for (char c : text)
        name += c == '-' ? std::string("Minus") : c == '.' ? std::string("_") : std::string(1, c);
    return name;
}
