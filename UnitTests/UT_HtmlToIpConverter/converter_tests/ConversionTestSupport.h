#pragma once
// Shared pieces of the converter test cases: file paths in the temporary
// directory, the reading of a converter's returned text, and the "convert one
// document and check" procedure that many cases share.

#include <filesystem>
#include <string>

class Assert;

// The system temporary directory with name appended.
std::filesystem::path TempPath(const std::wstring& name);

// A converter result is error-free when it is empty or does not contain
// "Error" (case-sensitive): warnings pass, failures do not.
bool IsErrorFree(const std::wstring& text);
bool ContainsError(const std::wstring& text);

// One document converted by a fresh converter with the built-in style sheet.
struct SingleConversionCase
{
    const wchar_t* htmlFileName;
    const wchar_t* ipFileName;
    std::wstring html;
    // Whether the returned text is checked (without a message) for being
    // error-free before the IP file's existence is checked.
    bool checkErrorFree;
    const wchar_t* exceptionMessage;
};

// Writes the HTML input in the temporary directory (unguarded), then in one
// guarded region converts it, checks the result without messages and removes
// the HTML, IP and state files while the converter still exists. Any exception
// there removes the same files and fails with the case's message.
void RunSingleConversion(Assert& assert, const SingleConversionCase& testCase);
