#include "facade/StyleSheetLocation.h"
#include "platform/PathText.h"

#include <filesystem>

namespace HtmlToIp::detail
{
    void LoadBuiltInStyleSheet(CssParser& sheet)
    {
        sheet.rules.clear();
        sheet.rules[L"center"] = {{L"text-align", L"center"}};
        sheet.rules[L"th"] = {{L"font-weight", L"bold"}};
        sheet.rules[L"caption"] = {{L"text-align", L"center"}};
    }

    bool LoadConverterStyleSheet(const std::wstring& cssPath, CssParser& sheet)
    {
        namespace fs = std::filesystem;
        // The user's sheet adds to the built-in one and overrides it rule by
        // rule; a sheet that is empty or lacks a rule leaves the built-in one.
        LoadBuiltInStyleSheet(sheet);
        if (cssPath.empty())
            return false;
        std::error_code ec;
        fs::path file = platform::PathFromWide(cssPath);
        if (fs::is_directory(file, ec))
            file = file / L"Styles" / L"DocumentStyles.css";
        return fs::is_regular_file(file, ec) && sheet.LoadFromFile(platform::WideFromPath(file));
    }
}
