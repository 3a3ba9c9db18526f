// The SVG renderer of a build without one (no librsvg for the target): every
// SVG picture is refused with kNoSvgRendererMessage, never drawn blank.
#include "picture/SvgRenderer.h"

namespace HtmlToIp::detail
{
    bool SvgRendererAvailable() { return false; }

    Result<std::vector<std::uint8_t>> RenderSvgToPng(std::string_view, double)
    {
        return Error{ErrorKind::Unsupported, std::wstring(kNoSvgRendererMessage), {}};
    }
}
