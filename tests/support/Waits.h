#pragma once

#include <QtTest>

// Tests wait for conditions, never for a fixed time, and long enough that a busy machine only
// makes a wait longer; a wait that gives up says what it waited for.
constexpr int WaitMs = 60000;

#define PELIDOR_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, WaitMs)
#define PELIDOR_TRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, WaitMs)
