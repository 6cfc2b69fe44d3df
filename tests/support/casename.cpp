/*
 * Turns free text into case names GoogleTest accepts and writes numbers for them; CaseNameOf in
 * the header passes its joined pieces through CaseName.
 */
#include "casename.h"

#include <cctype>
#include <cstdio>

namespace TestSupport {

std::string CaseName(const std::string& text)
{
    std::string name;
    bool separate = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A '-' counts as a sign only before a digit: "-1.6" gives "minus1_6", while "a-b" gives
        // "a_b".
        const bool minus = c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
        if (!std::isalnum(c) && !minus) {
            separate = !name.empty();
            continue;
        }
        if (separate)
            name += '_';
        separate = false;
        if (minus)
            name += "minus";
        else
            name += char(c);
    }
    return name.empty() ? "empty" : name;
}

std::string CaseNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace TestSupport
