// The library's headers define some members of its parser classes: their
// copies, moves and assignments. This module compiles them itself and exports
// them as entry points of its own (see module.map); this function, which
// nothing calls, makes the compiler emit every one of them here.

#include <HtmlToIp/CssParser.h>
#include <HtmlToIp/LatexEquationParser.h>
#include <HtmlToIp/PictureParser.h>
#include <HtmlToIp/TextParser.h>

#include <utility>

void EmitHeaderDefinedParserMembers(HtmlToIp::CssParser& css, HtmlToIp::PictureParser& picture,
                                    HtmlToIp::LatexEquationParser& latex, HtmlToIp::TextParser& text);

void EmitHeaderDefinedParserMembers(HtmlToIp::CssParser& css, HtmlToIp::PictureParser& picture,
                                    HtmlToIp::LatexEquationParser& latex, HtmlToIp::TextParser& text)
{
    HtmlToIp::CssParser cssCopy(css);
    css = cssCopy;

    HtmlToIp::PictureParser pictureDefault;
    HtmlToIp::PictureParser pictureCopy(picture);
    HtmlToIp::PictureParser pictureMoved(std::move(pictureCopy));
    pictureDefault = picture;
    pictureDefault = std::move(pictureMoved);

    HtmlToIp::LatexEquationParser latexOther;
    latex = latexOther;
    latex = std::move(latexOther);

    text = text;
    text = std::move(text);
}
