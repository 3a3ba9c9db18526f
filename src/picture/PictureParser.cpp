/*
 * Turns a picture source into an IpPicture holding either bytes or an error message. Parse catches
 * every exception from decoding and reports it through errorMessage with an empty source.
 * SetUnitMappings replaces the table that later Parse calls use only when the whole copy succeeds;
 * the swap itself does not allocate.
 */
#include <HtmlToIp/PictureParser.h>

#include "picture/PictureDecoder.h"

#include <new>

namespace HtmlToIp
{
    IpPicture PictureParser::Parse(const std::wstring& source) const
    {
        IpPicture picture;
        try
        {
            detail::DecodedPicture decoded = detail::DecodePicture(source, unitMappings, DPI);
            picture.source = std::move(decoded.bytes);
            picture.errorMessage = std::move(decoded.errorMessage);
        }
        catch (const std::bad_alloc&)
        {
            picture.source.clear();
            // Assigning the message can itself fail to allocate. The inner catch keeps Parse from
            // throwing and leaves the message as it was.
            try
            {
                picture.errorMessage = L"Not enough memory to decode the picture";
            }
            catch (...)
            {
            }
        }
        catch (...)
        {
            picture.source.clear();
            try
            {
                picture.errorMessage = L"Picture could not be decoded";
            }
            catch (...)
            {
            }
        }
        return picture;
    }

    void PictureParser::SetUnitMappings(const std::map<std::wstring, UnitDisplayInfo>& mappings)
    {
        try
        {
            std::map<std::wstring, UnitDisplayInfo> copy = mappings;
            unitMappings.swap(copy);
        }
        catch (...)
        {
            // Out of memory while copying: the previous table stays whole.
        }
    }
}
