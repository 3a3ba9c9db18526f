/*
 * Decodes a picture text into its bytes using the parser's unit mappings and DPI. A failure never
 * throws out of Parse. It is reported in the picture's errorMessage by FailedPicture, which serves
 * both the Result error path and PublicCall's exception path. SetUnitMappings replaces the table
 * by copy and swap.
 */
#include <HtmlToIp/PictureParser.h>

#include "facade/PublicCall.h"
#include "picture/PictureDecoder.h"

namespace HtmlToIp
{
    using namespace detail;

    namespace
    {
        // A picture carries its failure in errorMessage.
        IpPicture FailedPicture(const Error& error)
        {
            IpPicture picture;
            // Out of memory is checked before the message. An error from PublicCall's catch-all
            // has an empty message, so it gets the generic text.
            if (error.kind == ErrorKind::OutOfMemory)
                picture.errorMessage = L"Not enough memory to decode the picture";
            else if (error.message.empty())
                picture.errorMessage = L"Picture could not be decoded";
            else
                picture.errorMessage = error.message;
            return picture;
        }
    }

    IpPicture PictureParser::Parse(const std::wstring& source) const
    {
        return PublicCall(
            [&] {
                // The settings are built from the current table and DPI on each call, so a later
                // SetUnitMappings applies to the next Parse.
                Result<std::vector<std::uint8_t>> decoded = DecodePictureText(source, PictureSettings{unitMappings, DPI});
                if (!decoded)
                    return FailedPicture(decoded.error());
                IpPicture picture;
                picture.source = std::move(*decoded);
                return picture;
            },
            FailedPicture);
    }

    void PictureParser::SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings)
    {
        // Copied first: running out of memory on the way leaves the previous table whole.
        PublicCall(
            [&] {
                std::map<std::wstring, UnitDisplayInfo> copy = mappings;
                unitMappings.swap(copy);
            },
            [](const Error&) {});
    }
}
