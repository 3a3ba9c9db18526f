/*
 * Writes test results as one JUnit XML file. Totals are summed first and repeated on both the
 * testsuites and testsuite elements; errors is always 0. Then each result becomes one testcase
 * element, with one failure element per failed check and one for an abnormal end. The document is
 * built in memory, written to path plus ".tmp", and renamed over path.
 */
#include "JUnitReport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace utb
{
    // Works byte by byte. Bytes of 0x80 and above pass through, so UTF-8 text survives. Both quote
    // kinds are escaped so the result fits in attributes. Newline, carriage return and tab become
    // character references, so attribute values keep them instead of having them turned into
    // spaces.
    std::string XmlEscape(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (unsigned char c : text)
        {
            switch (c)
            {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            case '\t': out += "&#9;"; break;
            default:
                // Other control characters are not allowed in XML 1.0.
                if (c < 0x20)
                    out += "?";
                else
                    out += static_cast<char>(c);
            }
        }
        return out;
    }

    namespace
    {
        std::string Seconds(double s)
        {
            char buffer[32];
            // Three decimals, as in 1.23456 giving "1.235".
            std::snprintf(buffer, sizeof buffer, "%.3f", s);
            return buffer;
        }

        // Checks are numbered from 1 over all checks, passed ones included, so a failing third
        // check with no message gives "check 3 failed (no message)". The abnormal end comes last.
        std::vector<std::string> FailureMessages(const TestResult& r)
        {
            std::vector<std::string> messages;
            std::size_t n = 0;
            for (const auto& c : r.checks)
            {
                ++n;
                if (!c.passed)
                    messages.push_back(c.message.empty() ? "check " + std::to_string(n) + " failed (no message)"
                                                         : c.message);
            }
            if (!r.abnormalEnd.empty())
                messages.push_back(r.abnormalEnd);
            return messages;
        }
    }

    bool WriteJUnitReport(const std::string& path, const std::string& suiteName,
                          const std::vector<TestResult>& results, std::string& error)
    {
        std::size_t failures = 0, skipped = 0, assertions = 0;
        double total = 0;
        for (const auto& r : results)
        {
            failures += r.status() == TestStatus::Failed ? 1 : 0;
            skipped += r.status() == TestStatus::Skipped ? 1 : 0;
            assertions += r.checks.size();
            total += r.seconds;
        }
        std::ostringstream xml;
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        xml << "<testsuites tests=\"" << results.size() << "\" failures=\"" << failures << "\" errors=\"0\" skipped=\""
            << skipped << "\" assertions=\"" << assertions << "\" time=\"" << Seconds(total) << "\">\n";
        xml << "  <testsuite name=\"" << XmlEscape(suiteName) << "\" tests=\"" << results.size() << "\" failures=\""
            << failures << "\" errors=\"0\" skipped=\"" << skipped << "\" assertions=\"" << assertions
            << "\" time=\"" << Seconds(total) << "\">\n";
        for (const auto& r : results)
        {
            xml << "    <testcase classname=\"" << XmlEscape(r.id) << "\" name=\"" << XmlEscape(r.name)
                << "\" assertions=\"" << r.checks.size() << "\" time=\"" << Seconds(r.seconds) << "\"";
            auto messages = FailureMessages(r);
            // A skipped result gets only a skipped element, even if it has messages. A result
            // without messages closes its testcase element at once. Each message is written both
            // as the failure's attribute and as its text.
            if (r.status() == TestStatus::Skipped)
            {
                xml << ">\n      <skipped message=\"no checks\"/>\n    </testcase>\n";
            }
            else if (messages.empty())
            {
                xml << "/>\n";
            }
            else
            {
                xml << ">\n";
                for (const auto& m : messages)
                    xml << "      <failure message=\"" << XmlEscape(m) << "\">" << XmlEscape(m) << "</failure>\n";
                xml << "    </testcase>\n";
            }
        }
        xml << "  </testsuite>\n</testsuites>\n";

        // Written whole to a sibling file and renamed, so a reader never sees half a report.
        const std::string temp = path + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out)
            {
                error = "cannot write " + temp;
                return false;
            }
            out << xml.str();
            out.close();
            // close flushes the stream, so testing the stream after it catches write errors that
            // the opening check cannot, such as a full disk.
            if (!out)
            {
                error = "cannot write " + temp;
                std::remove(temp.c_str());
                return false;
            }
        }
        // On any failure the temporary file is removed and error names the file involved.
        if (std::rename(temp.c_str(), path.c_str()) != 0)
        {
            error = "cannot replace " + path;
            std::remove(temp.c_str());
            return false;
        }
        return true;
    }
}
