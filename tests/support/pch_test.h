#pragma once
// The precompiled header of the logic tests: Qt's core types and GoogleTest.
#include "pch_core.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <thread>
