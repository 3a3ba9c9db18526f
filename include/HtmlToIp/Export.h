#pragma once
/// @file
/// Symbol visibility for the HtmlToIp library.
///
/// HTMLTOIP_API marks what the shared library exports. HTMLTOIP_HEADER_API marks
/// the few members that are defined in these headers and that a binary compiling
/// them (the library, its test module) exports as entry points of its own: they
/// are emitted in every translation unit that includes them, even where every
/// call is inlined. Other inline members stay local to the binary.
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
/// Marks a class or function that the shared library exports.
#  define HTMLTOIP_API __attribute__((visibility("default")))
/// Marks a member defined in a header that every binary compiling it exports.
#  define HTMLTOIP_HEADER_API __attribute__((visibility("default"), used))
#endif
