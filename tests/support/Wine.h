#pragma once
// Whether a Windows build runs under Wine, for the few results where Wine
// differs from Windows (a test that depends on one says so where it asks).

#if defined(_WIN32)
#include <windows.h>
#endif

inline bool RunningUnderWine()
{
#if defined(_WIN32)
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}
