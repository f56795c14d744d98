#pragma once

#include "TrelTestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

// The test units of one folder are linked into one program; each unit registers
// itself here and the program's main (TrelTestRunner.cpp) runs the unit named by its
// first argument in its own empty HOME, as a separate program would.
namespace TrelTest {

using AppFactory = std::unique_ptr<QCoreApplication> (*)(int &argc, char **argv);
using UnitRunner = int (*)(int argc, char **argv);

// The unit's name is its source file's base name ("tst_crc32").
bool registerUnit(const char *sourceFile, AppFactory makeApp, UnitRunner run);

} // namespace TrelTest

#define TREL_TEST_CONCAT_INNER(a, b) a##b
#define TREL_TEST_CONCAT(a, b) TREL_TEST_CONCAT_INNER(a, b)

// __COUNTER__ keeps the registrations of units compiled together (unity batches) apart.
#define TREL_TEST_MAIN_IMPL(AppClass, TestObject)                                                  \
    namespace {                                                                                    \
    [[maybe_unused]] const bool TREL_TEST_CONCAT(trelTestUnit, __COUNTER__)                        \
        = TrelTest::registerUnit(                                                                  \
            __FILE__,                                                                              \
            [](int &argc, char **argv) -> std::unique_ptr<QCoreApplication> {                      \
                return std::make_unique<AppClass>(argc, argv);                                     \
            },                                                                                     \
            [](int argc, char **argv) {                                                            \
                TestObject tc;                                                                     \
                return QTest::qExec(&tc, argc, argv);                                              \
            });                                                                                    \
    }

#define TREL_TEST_GUILESS_MAIN(TestObject) TREL_TEST_MAIN_IMPL(QCoreApplication, TestObject)

#include <QGuiApplication>
#define TREL_TEST_GUI_MAIN(TestObject) TREL_TEST_MAIN_IMPL(QGuiApplication, TestObject)

// For widget tests: include <QApplication> and link Qt6::Widgets in the test.
#define TREL_TEST_WIDGETS_MAIN(TestObject) TREL_TEST_MAIN_IMPL(QApplication, TestObject)
