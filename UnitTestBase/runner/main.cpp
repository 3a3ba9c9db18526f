// Minimal runner: loads a module, runs every test case, prints results.
#include <UnitTestBase/UnitTestBase.h>
#include <dlfcn.h>
#include <string>
#include <typeinfo>
#include <cstdio>
int main(int argc, char** argv)
{
    bool list = argc > 2 && std::string(argv[1]) == "--list";
    const char* path = argv[argc - 1];
    void* h = dlopen(path, RTLD_NOW);
    if (!h) { std::fprintf(stderr, "%s\n", dlerror()); return 2; }
    auto get = reinterpret_cast<TestSuite* (*)()>(dlsym(h, "getTestSuite"));
    TestSuite* suite = get();
    int passed = 0, failed = 0, skipped = 0;
    for (std::uint64_t i = 0; i < suite->getSize(); ++i)
    {
        auto* tc = dynamic_cast<TestCase*>(suite->getAt(i));
        if (!tc) continue;
        std::string name = tc->getDescription()->getTestName().ToUtf8();
        std::string id = typeid(*tc).name();
        if (list) { std::printf("%s\t%s\n", id.c_str(), name.c_str()); continue; }
        Assert a; Framework f(CString(path), CString(L"."));
        tc->setAssert(&a); tc->setFramework(&f);
        try { tc->run(); } catch (...) { a.fail(L"exception escaped run"); }
        std::printf("%s: %zu passed, %zu failed\n", name.c_str(), a.getPassCount(), a.getFailCount());
        for (auto& c : a.getChecks()) if (!c.passed) std::printf("  FAIL %s\n", c.message.ToUtf8().c_str());
        if (a.getChecks().empty()) ++skipped; else if (a.getFailCount()) ++failed; else ++passed;
    }
    if (!list) std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    delete suite;
    return failed ? 1 : 0;
}
