#pragma once
// The precompiled header of the screen tests: the screens' Qt types, Qt Test and GoogleTest.
#include "pch_gui.h"
#include "support/pch_test.h"
#include <QApplication>
#include <QTableView>
#include <QTest>
