#include "Platform.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif
// Every compiler but Microsoft's mangles type names the Itanium way.
#if !defined(_MSC_VER)
#  include <cxxabi.h>
#endif

#include <cstdlib>
#include <memory>

namespace utb
{
    DynamicLibrary::~DynamicLibrary()
    {
        // Modules stay loaded until the process ends: objects they created
        // (and the atexit handlers of their statics) may outlive this wrapper.
    }

    bool DynamicLibrary::open(const std::string& path)
    {
#if defined(_WIN32)
        handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
        if (!handle)
            lastError = "LoadLibrary failed with error " + std::to_string(GetLastError());
#else
        // A path without a slash would be searched for on the library path;
        // the user means the file they named.
        std::string target = path.find('/') == std::string::npos ? "./" + path : path;
        handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            const char* e = dlerror();
            lastError = e ? e : "dlopen failed";
        }
#endif
        return handle != nullptr;
    }

    void* DynamicLibrary::symbol(const char* name)
    {
        if (!handle)
            return nullptr;
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
        return dlsym(handle, name);
#endif
    }

    std::string DemangleTypeName(const std::type_info& type)
    {
#if defined(_MSC_VER)
        std::string name = type.name();
        for (const char* prefix : {"class ", "struct "})
            if (name.rfind(prefix, 0) == 0)
                name.erase(0, std::char_traits<char>::length(prefix));
        return name;
#else
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
        return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
#endif
    }
}
