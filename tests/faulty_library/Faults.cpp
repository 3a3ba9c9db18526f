/*
 * Reads the fault list once from the HTMLTOIP_FAULTS environment variable, numbers each call of
 * each operation, and answers which faults apply to one call. Faults() parses the text on first
 * use and keeps it in a function-local static, so later changes to the variable have no effect.
 * NextCallNumber keeps one counter per operation under a mutex, so calls made at the same time on
 * several threads still get distinct numbers. A Call takes its number when it is built, and Fault
 * and ThrowIfSet compare @CALL against that stored number. Setting looks a name up and ignores
 * @CALL.
 */
#include "Faults.h"

#include "StandInText.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace StandIn
{
    namespace
    {
        // name holds OPERATION.EFFECT with any @CALL part cut off.
        struct Fault
        {
            std::string name; // OPERATION.EFFECT
            int call = 0;     // 0: every call
            std::string value;
        };

        // Strips spaces, tabs and carriage returns from both ends; a line of blanks only gives "".
        // For example, "  a.b \r" gives "a.b".
        std::string Trim(const std::string& text)
        {
            const auto first = text.find_first_not_of(" \t\r");
            if (first == std::string::npos)
                return {};
            return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
        }

        std::vector<Fault> ParseFaults(const char* text)
        {
            std::vector<Fault> faults;
            // An unset variable gives a null pointer, which is read as an empty list.
            std::istringstream lines(text ? text : "");
            for (std::string line; std::getline(lines, line);)
            {
                Fault fault;
                // With no '=', substr(0, npos) makes the whole line the name and the value stays
                // "".
                const auto equals = line.find('=');
                std::string name = Trim(line.substr(0, equals));
                // Blank lines and lines starting with # are skipped.
                if (name.empty() || name[0] == '#')
                    continue;
                if (equals != std::string::npos)
                {
                    fault.value = Trim(line.substr(equals + 1));
                    // Quotes are removed only when they are at both ends; a lone `"` of size 1 is
                    // kept as it is.
                    if (fault.value.size() >= 2 && fault.value.front() == '"' && fault.value.back() == '"')
                        fault.value = fault.value.substr(1, fault.value.size() - 2);
                }
                if (const auto at = name.find('@'); at != std::string::npos)
                {
                    // "Convert.result@4" gives call 4 and the name "Convert.result". Text after @
                    // that is not a number gives 0 through atoi, which means every call.
                    fault.call = std::atoi(name.c_str() + at + 1);
                    name.resize(at);
                }
                fault.name = name;
                faults.push_back(fault);
            }
            return faults;
        }

        const std::vector<Fault>& Faults()
        {
            // The local static is initialized once, even with several threads; the standard makes
            // this initialization thread-safe.
            static const std::vector<Fault> faults = ParseFaults(std::getenv("HTMLTOIP_FAULTS"));
            return faults;
        }

        int NextCallNumber(const std::string& operation)
        {
            static std::mutex mutex;
            static std::map<std::string, int> calls;
            std::lock_guard<std::mutex> lock(mutex);
            // The first call of an operation gets 1, and each operation name counts on its own.
            return ++calls[operation];
        }
    }

    Call::Call(const std::string& operation) : operation(operation), number(NextCallNumber(operation))
    {
        // The number is taken before this check, so a call that throws still counts.
        for (const auto& fault : Faults())
            if (fault.name == "all.throw")
                throw std::runtime_error("stand-in fault: every operation throws (" + operation + ")");
    }

    std::optional<std::string> Call::Fault(const std::string& effect) const
    {
        const std::string name = operation + "." + effect;
        // The first matching line wins, so when one line has @CALL and another has none, the
        // earlier line decides.
        for (const auto& fault : Faults())
            if (fault.name == name && (fault.call == 0 || fault.call == number))
                return fault.value;
        return std::nullopt;
    }

    // No fault and a fault with an empty value both give an empty wide string.
    std::wstring Call::WideFault(const std::string& effect) const { return Wide(Fault(effect).value_or("")); }

    void Call::ThrowIfSet() const
    {
        if (Has("throw"))
            throw std::runtime_error("stand-in fault: " + operation + " throws");
    }

    // Compares names only, so a line such as "X@2 = v" also answers the setting X.
    std::optional<std::string> Setting(const std::string& name)
    {
        for (const auto& fault : Faults())
            if (fault.name == name)
                return fault.value;
        return std::nullopt;
    }
}
