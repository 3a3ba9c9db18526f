#pragma once
// Tests of what a rendered SVG picture looks like report themselves skipped in
// a build without an SVG renderer (see src/picture/SvgRenderer.h), never passed.

#include "picture/SvgRenderer.h"

#include <gtest/gtest.h>

#define HTMLTOIP_REQUIRE_SVG_RENDERER()                                       \
    do                                                                        \
    {                                                                         \
        if (!::HtmlToIp::detail::SvgRendererAvailable())                      \
            GTEST_SKIP() << "this build has no SVG renderer";                 \
    } while (false)
