#pragma once
/// @file
/// Everything a test module needs from the framework.
#include <UnitTestBase/Assert.h>
#include <UnitTestBase/CString.h>
#include <UnitTestBase/Description.h>
#include <UnitTestBase/Framework.h>
#include <UnitTestBase/Test.h>
