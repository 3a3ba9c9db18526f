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
        if (!cssPath.empty())
        {
            std::error_code ec;
            fs::path file = platform::PathFromWide(cssPath);
            if (fs::is_directory(file, ec))
                file = file / L"Styles" / L"DocumentStyles.css";
            if (fs::is_regular_file(file, ec))
            {
                CssParser loaded;
                if (loaded.LoadFromFile(platform::WideFromPath(file)))
                {
                    sheet = loaded;
                    return true;
                }
            }
        }
        LoadBuiltInStyleSheet(sheet);
        return false;
    }
}
