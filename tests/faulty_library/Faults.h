#pragma once
// The faults a test sets for the stand-in library, read once from the
// environment variable HTMLTOIP_FAULTS: one fault a line,
//
//   OPERATION.EFFECT[@CALL] [= VALUE]
//
// for example "Convert.result@4 = Error: injected" (the fourth call of
// Convert in this process returns that text) or "Convert.throw". "all.throw"
// makes every operation throw. Without @CALL a fault holds for every call.
// A value in double quotes keeps its blanks. README.md lists the effects.

#include <optional>
#include <string>

namespace StandIn
{
    // One call of a library operation: counts it (per operation, per
    // process), throws when "all.throw" is set, and answers its faults.
    class Call
    {
    public:
        explicit Call(const std::string& operation);

        // The value of OPERATION.EFFECT for this call ("" when it has none).
        std::optional<std::string> Fault(const std::string& effect) const;
        bool Has(const std::string& effect) const { return Fault(effect).has_value(); }
        std::wstring WideFault(const std::string& effect) const;

        // Throws std::runtime_error when OPERATION.throw is set for this call.
        void ThrowIfSet() const;

    private:
        std::string operation;
        int number;
    };

    // The value of a fault that is no call's (a setting such as
    // "CssParser.property-case"); "" when it has none.
    std::optional<std::string> Setting(const std::string& name);
}
