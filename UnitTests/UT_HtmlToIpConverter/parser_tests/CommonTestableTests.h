/*
 * Declares the five CommonTestable test cases through UT_DECLARE_TEST_CASE; the matching source
 * file defines them.
 */
#pragma once
// CommonTestable utilities test cases.

#include "TestCaseSupport.h"

UT_DECLARE_TEST_CASE(CCommonGetClassesTest)
UT_DECLARE_TEST_CASE(CCommonGetInnerHtmlTest)
UT_DECLARE_TEST_CASE(CCommonGetOuterHtmlTest)
UT_DECLARE_TEST_CASE(CCommonConversionMapTest)
UT_DECLARE_TEST_CASE(CCommonUtilsEmptyInputTest)
