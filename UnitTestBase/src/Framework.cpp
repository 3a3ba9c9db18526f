/*
 * Keeps the module path and working directory copied at construction and hands out references to
 * them.
 */
#include <UnitTestBase/Framework.h>

Framework::Framework(const CString& module, const CString& workingDir)
    : modulePath(module), workingDirectory(workingDir) {}
Framework::~Framework() = default;
const CString& Framework::getModulePath() const { return modulePath; }
const CString& Framework::getWorkingDirectory() const { return workingDirectory; }
