/*
 * True when CI is "true" in any letter case, or exactly "1".
 */
#include "skiporfail.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace TestSupport {

bool InContinuousIntegration()
{
    const char* ci = std::getenv("CI");
    return ci && (::strcasecmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

}  // namespace TestSupport
