/*
 * Wraps std::regex searches behind plain string results. Each call compiles its pattern with the
 * default ECMAScript grammar, so an invalid pattern throws std::regex_error. groups flattens a
 * match into the whole match followed by each group, with an unmatched group as an empty string.
 */
#include "textmatch.h"

#include <regex>

namespace TestSupport {

namespace {

std::vector<std::string> groups(const std::smatch& match)
{
    std::vector<std::string> found;
    for (const auto& group : match)
        found.push_back(group.str());
    return found;
}

}  // namespace

bool Matches(const std::string& text, const std::string& pattern)
{
    return std::regex_search(text, std::regex(pattern));
}

std::vector<std::string> FirstMatch(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? groups(match) : std::vector<std::string>{};
}

std::vector<std::vector<std::string>> AllMatches(const std::string& text, const std::string& pattern)
{
    std::vector<std::vector<std::string>> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.push_back(groups(*it));
    return found;
}

}  // namespace TestSupport
