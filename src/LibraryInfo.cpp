// The shared library's own translation unit; the code lives in htmltoip_core.
#include <HtmlToIp/HtmlToIpConverter.h>
