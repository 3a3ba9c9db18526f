/*
 * Stores a test's name, tested unit and kind, copied at construction, and returns references to
 * those copies; nothing changes them later.
 */
#include <UnitTestBase/Description.h>

Description::Description(const CString& name, const CString& unit, const CString& kind)
    : testName(name), testedUnit(unit), kindOfTest(kind) {}
Description::~Description() = default;
const CString& Description::getTestName() const { return testName; }
const CString& Description::getTestedUnit() const { return testedUnit; }
const CString& Description::getKindOfTest() const { return kindOfTest; }
