#pragma once
// A small wide-string value: the framework's text type.

#include <UnitTestBase/Export.h>

#include <cstddef>
#include <string>

class UTB_API CString
{
public:
    CString();
    CString(const wchar_t* text);
    // Narrow text is read as UTF-8 (plain ASCII in practice: source-file names).
    CString(const char* text);
    CString(const std::wstring& text);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    ~CString();

    operator const wchar_t*() const { return text.c_str(); }
    const wchar_t* GetString() const { return text.c_str(); }
    std::size_t GetLength() const { return text.size(); }
    bool IsEmpty() const { return text.empty(); }

    // The text as UTF-8, for output.
    std::string ToUtf8() const;
    const std::wstring& str() const { return text; }

    int Compare(const wchar_t* other) const;
    friend bool operator==(const CString& a, const CString& b) { return a.text == b.text; }
    friend bool operator!=(const CString& a, const CString& b) { return a.text != b.text; }
    friend bool operator<(const CString& a, const CString& b) { return a.text < b.text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator!=(const CString& a, const wchar_t* b) { return a.Compare(b) != 0; }

private:
    std::wstring text;
};
