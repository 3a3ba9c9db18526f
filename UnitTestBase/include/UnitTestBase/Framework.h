#pragma once
/// @file
/// What the runner offers a running test beyond its Assert.

#include <UnitTestBase/CString.h>
#include <UnitTestBase/Export.h>

/// What the runner offers a running test beyond its Assert. Test modules
/// treat it as opaque; its presence tells a test that a full framework runs it.
class UTB_API Framework
{
public:
    /// The framework of a run of the module at modulePath in workingDirectory.
    Framework(const CString& modulePath, const CString& workingDirectory);
    /// Destroys the framework.
    virtual ~Framework();

    /// The test module being run.
    const CString& getModulePath() const;
    /// The directory the test runs in (its own under --isolate).
    const CString& getWorkingDirectory() const;

private:
    CString modulePath;
    CString workingDirectory;
};
