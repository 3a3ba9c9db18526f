#pragma once
// What the runner offers a running test beyond its Assert. Test modules treat
// it as opaque; its presence tells a test that a full framework runs it.

#include <UnitTestBase/CString.h>
#include <UnitTestBase/Export.h>

class UTB_API Framework
{
public:
    Framework(const CString& modulePath, const CString& workingDirectory);
    virtual ~Framework();

    const CString& getModulePath() const;
    // The directory the test runs in (its own under --isolate).
    const CString& getWorkingDirectory() const;

private:
    CString modulePath;
    CString workingDirectory;
};
