#pragma once
#if defined(_WIN32)
#  if defined(UNITTESTBASE_BUILDING)
#    define UTB_API __declspec(dllexport)
#  else
#    define UTB_API __declspec(dllimport)
#  endif
#else
#  define UTB_API __attribute__((visibility("default")))
#endif
