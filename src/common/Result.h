#pragma once
// The outcome of an internal operation that can fail: its value, or an Error
// that names the kind of failure and says what went wrong. Failures travel up
// by return value from the file layer to the public classes, which turn an
// Error into their public form (an error text, false, an empty value).
//
// Running out of memory is an Error of its own kind. Allocation failures in
// our own code arrive as std::bad_alloc and travel as that exception to the
// public entry points, which report them as ErrorKind::OutOfMemory; where a C
// library reports it by a status instead (pugixml, cairo), the caller turns
// that status into Error::OutOfMemory() on the spot.

#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace HtmlToIp::detail
{
    enum class ErrorKind
    {
        InvalidArgument, // an input that cannot be used (an empty or invalid path, a directory)
        NotFound,        // a file that does not exist
        AlreadyExists,   // a path that must be free is taken
        Busy,            // another writer holds the document longer than we wait
        Io,              // the operating system refused or failed an operation
        Malformed,       // content that cannot be read (bad markup, bad data)
        Unsupported,     // content of a kind or version this library does not handle
        OutOfMemory,
    };

    struct Error
    {
        ErrorKind kind = ErrorKind::Io;
        // For people, without an "Error:" prefix; empty for OutOfMemory, which
        // is made without allocating.
        std::wstring message;
        // The operating system's code, when it caused the failure.
        std::error_code system;

        static Error OutOfMemory() noexcept { return Error{ErrorKind::OutOfMemory, {}, {}}; }
    };

    // The error with context before its message ("Could not write x: " and
    // the reason); an out-of-memory error stays as it is.
    Error InContext(Error error, std::wstring_view context);

    // The public text of an error: "Error: " and its message ("Error: Out of
    // memory" for OutOfMemory). May throw std::bad_alloc.
    std::wstring ErrorText(const Error& error);

    template <typename T>
    class [[nodiscard]] Result
    {
    public:
        static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "a Result holds a value or an Error, not both");

        Result(const T& value) : state(std::in_place_index<0>, value) {}
        Result(T&& value) : state(std::in_place_index<0>, std::move(value)) {}
        Result(Error error) : state(std::in_place_index<1>, std::move(error)) {}

        bool has_value() const noexcept { return state.index() == 0; }
        explicit operator bool() const noexcept { return has_value(); }

        T& value() & { return std::get<0>(state); }
        const T& value() const& { return std::get<0>(state); }
        T&& value() && { return std::get<0>(std::move(state)); }
        T& operator*() & { return value(); }
        const T& operator*() const& { return value(); }
        T&& operator*() && { return std::move(*this).value(); }
        T* operator->() { return &value(); }
        const T* operator->() const { return &value(); }

        const Error& error() const& { return std::get<1>(state); }
        Error&& error() && { return std::get<1>(std::move(state)); }

    private:
        std::variant<T, Error> state;
    };

    template <>
    class [[nodiscard]] Result<void>
    {
    public:
        Result() = default;
        Result(Error error) : failure(std::move(error)), failed(true) {}

        bool has_value() const noexcept { return !failed; }
        explicit operator bool() const noexcept { return has_value(); }

        const Error& error() const& { return failure; }
        Error&& error() && { return std::move(failure); }

    private:
        Error failure;
        bool failed = false;
    };

    // The success of a Result<void>: `return Success();`.
    inline Result<void> Success() { return {}; }
}
