#include <HtmlToIp/LatexEquationParser.h>

#include "facade/PublicCall.h"
#include "latex/LatexFormula.h"

namespace HtmlToIp
{
    IpLatexFormula LatexEquationParser::Parse(const std::wstring& latex) const
    {
        // A formula has no error field: running out of memory gives an empty one.
        return detail::PublicCall([&] { return detail::ParseLatexFormula(latex); },
                                  [](const detail::Error&) { return IpLatexFormula(); });
    }
}
