#pragma once
// Symbol visibility for the HtmlToIp library.
//
// HTMLTOIP_API marks what the shared library exports. HTMLTOIP_HEADER_API marks
// the few members that are defined in these headers and that every binary
// compiling them (the library and its test module) exports as its own entry
// points; elsewhere inline members stay local to the binary that compiles them.
#if defined(_WIN32)
#  if defined(HTMLTOIP_BUILDING_LIBRARY)
#    define HTMLTOIP_API __declspec(dllexport)
#  elif defined(HTMLTOIP_STATIC)
#    define HTMLTOIP_API
#  else
#    define HTMLTOIP_API __declspec(dllimport)
#  endif
#  define HTMLTOIP_HEADER_API
#else
#  define HTMLTOIP_API __attribute__((visibility("default")))
#  define HTMLTOIP_HEADER_API __attribute__((visibility("default")))
#endif
