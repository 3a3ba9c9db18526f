/*
 * Declares the seven robustness test cases for paths, encodings and sizes through
 * UT_DECLARE_TEST_CASE; the matching source file defines them.
 */
#pragma once
// Robustness: paths, encodings, sizes test cases.

#include "TestCaseSupport.h"

UT_DECLARE_TEST_CASE(CUnicodePathsTest)
UT_DECLARE_TEST_CASE(CInvalidUtf8CharactersTest)
UT_DECLARE_TEST_CASE(CVeryLargeHtmlFileTest)
UT_DECLARE_TEST_CASE(CNegativeSectionNumberTest)
UT_DECLARE_TEST_CASE(CVeryLargeSectionNumberTest)
UT_DECLARE_TEST_CASE(CReadOnlyOutputDirectoryTest)
UT_DECLARE_TEST_CASE(CInvalidHtmlPathTest)
