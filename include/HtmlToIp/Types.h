#pragma once
/// @file
/// Value types shared by the converter and its parsers.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

/// The HTML to IP converter library: conversion, parsers, content records
/// and the reader of IP documents.
namespace HtmlToIp
{
    /// Horizontal alignment of a paragraph, as CSS text-align gives it.
    enum class HorizontalAlignment : std::int32_t
    {
        Left = 0,    ///< text-align: left
        Center = 1,  ///< text-align: center
        Right = 2,   ///< text-align: right
        Justify = 3, ///< text-align: justify
    };

    /// How the values of one unit category are displayed: the SI value is
    /// multiplied by factor and shown with decimals digits after the point,
    /// followed by unit.
    struct UnitDisplayInfo
    {
        std::wstring unit;         ///< The unit shown after the value ("kN").
        double factor = 1.0;       ///< Multiplies the SI value into this unit.
        std::int32_t decimals = 0; ///< Digits after the decimal point.
    };

    /// Unit-category key (such as "TL_F") to its display.
    using UnitMappings = std::map<std::wstring, UnitDisplayInfo>;

    /// Quantity name (such as "FORCE") to the unit-category key that unit
    /// mappings use for it and the factor that brings its values to SI units.
    using ConversionMap = std::map<std::wstring, std::pair<std::wstring, double>>;
}
