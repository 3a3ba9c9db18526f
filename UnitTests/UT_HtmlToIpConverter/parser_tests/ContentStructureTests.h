/*
 * Declares the five content-record test cases through UT_DECLARE_TEST_CASE; the matching source
 * file defines them.
 */
#pragma once
// Content records test cases.

#include "TestCaseSupport.h"

UT_DECLARE_TEST_CASE(CIpParagraphStructureTest)
UT_DECLARE_TEST_CASE(CIpTableStructureTest)
UT_DECLARE_TEST_CASE(CIpLatexFormulaStructureTest)
UT_DECLARE_TEST_CASE(CIpPictureStructureTest)
UT_DECLARE_TEST_CASE(CIpSectionStructureTest)
