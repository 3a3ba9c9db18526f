#pragma once
/// @file
/// Symbol visibility for the test framework: UTB_API marks what its shared library exports.
#if defined(_WIN32)
#  if defined(UNITTESTBASE_BUILDING)
#    define UTB_API __declspec(dllexport)
#  else
#    define UTB_API __declspec(dllimport)
#  endif
#else
/// Marks a class that the framework's shared library exports.
#  define UTB_API __attribute__((visibility("default")))
#endif
