#include "common/ConversionMap.h"

namespace HtmlToIp::detail
{
    // Quantity names as documents write them in the dt-t attribute of a
    // quantity element, each with the unit-category key that unit mappings use
    // and the factor that brings the stored value to SI units. Every value is
    // stored in SI (or, for temperature, in degrees Celsius), so every factor
    // is 1.0. docs/conversion-map.md lists the table with its SI units.
    const ConversionMap& BuiltInConversionMap()
    {
        static const ConversionMap map = {
            // Angles
            {L"ANGLE", {L"TG_A", 1.0}},
            {L"ROTATION", {L"TD_A", 1.0}},
            // Lengths
            {L"LENGTH", {L"T_L", 1.0}},
            {L"DISPLACEMENT", {L"T_L", 1.0}},
            {L"COORDINATE", {L"TG_L", 1.0}},
            {L"SECTION_DIMENSION", {L"TP_L", 1.0}},
            {L"THICKNESS", {L"TP_L", 1.0}},
            {L"CRACK_WIDTH", {L"TC_CRACK_L", 1.0}},
            // Cross-section properties
            {L"AREA", {L"TP_LL", 1.0}},
            {L"SECTION_MODULUS", {L"TP_LLL", 1.0}},
            {L"MOMENT_OF_INERTIA", {L"TP_LLLL", 1.0}},
            {L"SECTION_FACTOR", {L"TP_SECTION_FACTOR_1__L", 1.0}},
            {L"RESULT_AREA", {L"T_RF_RESLL", 1.0}},
            {L"RESULT_MOMENT_OF_INERTIA", {L"T_RF_RESLLLL", 1.0}},
            // Reinforcement
            {L"REINFORCEMENT_AREA", {L"TC_RFAREA", 1.0}},
            {L"REINFORCEMENT_AREA_PER_LENGTH", {L"TC_RFAREA__M", 1.0}},
            // Forces and moments
            {L"FORCE", {L"TL_F", 1.0}},
            {L"NORMAL_FORCE", {L"TL_F", 1.0}},
            {L"SHEAR_FORCE", {L"TL_F", 1.0}},
            {L"LINE_FORCE", {L"TL_F_L", 1.0}},
            {L"MOMENT", {L"TL_FL", 1.0}},
            {L"BENDING_MOMENT", {L"TL_FL", 1.0}},
            {L"TORSIONAL_MOMENT", {L"TL_FL", 1.0}},
            // Stresses and pressures
            {L"STRESS", {L"T_F_LL", 1.0}},
            {L"STRENGTH", {L"TC_F_LL", 1.0}},
            {L"CONCRETE_STRESS", {L"TC_F_LL", 1.0}},
            {L"PRESSURE", {L"TS_F_LL", 1.0}},
            {L"UNIT_WEIGHT", {L"T_W_LLL", 1.0}},
            // Deformation
            {L"RELATIVE_DEFORMATION", {L"T_DL_GL", 1.0}},
            {L"CURVATURE", {L"T_DA_GL", 1.0}},
            {L"STRAIN", {L"TC_STRAIN", 1.0}},
            // Others
            {L"MASS", {L"T_G", 1.0}},
            {L"ACCELERATION", {L"T_M__S2", 1.0}},
            {L"TEMPERATURE", {L"T_TEMP", 1.0}},
            {L"TIME", {L"T_STAGE_TIME", 1.0}},
            {L"RATIO", {L"TC_RATIO", 1.0}},
            {L"COEFFICIENT", {L"TC_COEFF", 1.0}},
        };
        return map;
    }
}
