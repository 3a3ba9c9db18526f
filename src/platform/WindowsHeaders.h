#pragma once
// The Windows API as the platform layer includes it: without the min and max
// macros, which would break std::min and std::max.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
