#pragma once
/// @file
/// A small wide-string value: the framework's text type.

#include <UnitTestBase/Export.h>

#include <cstddef>
#include <string>

/// Wide text with value semantics.
class UTB_API CString
{
public:
    /// Empty text.
    CString();
    /// A copy of text; null gives empty text.
    CString(const wchar_t* text);
    /// Narrow text read as UTF-8 (plain ASCII in practice: source-file names).
    CString(const char* text);
    /// A copy of text.
    CString(const std::wstring& text);
    /// A copy of other.
    CString(const CString& other);
    /// Takes other's text over.
    CString(CString&& other) noexcept;
    /// Copies other.
    CString& operator=(const CString& other);
    /// Takes other's text over.
    CString& operator=(CString&& other) noexcept;
    /// Destroys the text.
    ~CString();

    /// The text, terminated by a null character.
    operator const wchar_t*() const { return text.c_str(); }
    /// The text, terminated by a null character.
    const wchar_t* GetString() const { return text.c_str(); }
    /// The number of wide characters.
    std::size_t GetLength() const { return text.size(); }
    /// Whether the text is empty.
    bool IsEmpty() const { return text.empty(); }

    /// The text as UTF-8, for output.
    std::string ToUtf8() const;
    /// The text as a standard string.
    const std::wstring& str() const { return text; }

    /// Negative, zero or positive as the text sorts before, equal to or after other.
    int Compare(const wchar_t* other) const;
    /// Same text.
    friend bool operator==(const CString& a, const CString& b) { return a.text == b.text; }
    /// Different text.
    friend bool operator!=(const CString& a, const CString& b) { return a.text != b.text; }
    /// a sorts before b.
    friend bool operator<(const CString& a, const CString& b) { return a.text < b.text; }
    /// Same text.
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    /// Different text.
    friend bool operator!=(const CString& a, const wchar_t* b) { return a.Compare(b) != 0; }

private:
    std::wstring text;
};
