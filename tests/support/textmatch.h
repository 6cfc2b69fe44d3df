#pragma once
// Regular-expression searches for tests (ECMAScript syntax), compiled once
// here: std::regex costs seconds of compile time in every file that
// instantiates it.
#include <string>
#include <vector>

namespace TestSupport {

// Whether pattern matches somewhere in text.
bool Matches(const std::string& text, const std::string& pattern);

// The first match of pattern in text: the whole match, then each group;
// empty when nothing matches.
std::vector<std::string> FirstMatch(const std::string& text, const std::string& pattern);

// Every match of pattern in text, in order, each as FirstMatch gives it.
std::vector<std::vector<std::string>> AllMatches(const std::string& text, const std::string& pattern);

}  // namespace TestSupport
