#pragma once
// Names for the cases of GoogleTest's parameterized tests, so that CTest lists
// "Table/RateSteps.Double/from_0_25" instead of an index or a byte dump.
// GoogleTest takes letters, digits and '_' only; these helpers make such a
// name from any text and numbers.
#include <string>
#include <type_traits>

namespace TestSupport {

// ASCII letters and digits stay; a '-' before a digit reads "minus"; every other run
// of characters becomes one '_' (none at the ends). "0.25 s" -> "0_25_s".
std::string CaseName(const std::string& text);

// A number written shortest (12, 0.25, 1e+07, nan, inf).
std::string CaseNumber(double value);

// CaseName of the pieces joined by spaces; numbers as CaseNumber writes them.
template <typename... Pieces>
std::string CaseNameOf(const Pieces&... pieces)
{
    std::string text;
    const auto add = [&text](const auto& piece) {
        using Piece = std::decay_t<decltype(piece)>;
        if (!text.empty())
            text += ' ';
        if constexpr (std::is_same_v<Piece, bool>)
            text += piece ? "yes" : "no";
        else if constexpr (std::is_arithmetic_v<Piece>)
            text += CaseNumber(double(piece));
        else
            text += piece;
    };
    (add(pieces), ...);
    return CaseName(text);
}

}  // namespace TestSupport
