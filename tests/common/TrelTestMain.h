#pragma once

#include "TrelTestEnvironment.h"

#include <QTest>

// Test mains that run each test executable in its own empty HOME.
#define TREL_TEST_MAIN_IMPL(AppClass, TestObject)                                                  \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        TrelTest::Environment trelTestEnvironment;                                                 \
        AppClass app(argc, argv);                                                                  \
        TrelTest::Environment::initApplication();                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#include <QCoreApplication>
#define TREL_TEST_GUILESS_MAIN(TestObject) TREL_TEST_MAIN_IMPL(QCoreApplication, TestObject)

#include <QGuiApplication>
#define TREL_TEST_GUI_MAIN(TestObject) TREL_TEST_MAIN_IMPL(QGuiApplication, TestObject)

// For widget tests: include <QApplication> and link Qt6::Widgets in the test.
#define TREL_TEST_WIDGETS_MAIN(TestObject) TREL_TEST_MAIN_IMPL(QApplication, TestObject)
