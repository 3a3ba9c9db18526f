#pragma once
#include "SuiteRunner.h"

#include <string>
#include <vector>

namespace utb
{
    // JUnit XML: one testcase per result with its assertions count and every
    // failure message. False when the file cannot be written.
    bool WriteJUnitReport(const std::string& path, const std::string& suiteName,
                          const std::vector<TestResult>& results, std::string& error);

    std::string XmlEscape(const std::string& text);
}
