// PictureParser of the stand-in: it renders nothing; empty input is an error
// like any other.
#include "Faults.h"

#include <HtmlToIp/PictureParser.h>

namespace HtmlToIp
{
    IpPicture PictureParser::Parse(const std::wstring& source) const
    {
        StandIn::Call call("PictureParser.Parse");
        call.ThrowIfSet();
        IpPicture picture;
        const std::string result = call.Fault("result").value_or("");
        // Both "bytes" faults give a four-byte PNG signature stub as the picture's source.
        if (result == "bytes-and-error" || result == "bytes-only")
            picture.source = {0x89, 'P', 'N', 'G'};
        // Every result except "bytes-only" carries an error, and an empty source gets its own
        // message.
        if (result != "bytes-only")
            picture.errorMessage = source.empty() ? L"Picture source is empty" : L"The stand-in renders no pictures";
        return picture;
    }

    void PictureParser::SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings)
    {
        StandIn::Call("PictureParser.SetUnitMappings").ThrowIfSet();
        // Runs only after the throw check, so a throwing call leaves the earlier mappings in
        // place.
        unitMappings = mappings;
    }
}
