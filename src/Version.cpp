/*
 * Hands callers the version string fixed at build time by HTMLTOIP_VERSION_STRING.
 */
#include <HtmlToIp/Version.h>

namespace HtmlToIp
{
    const char* LibraryVersion() noexcept { return HTMLTOIP_VERSION_STRING; }
}
