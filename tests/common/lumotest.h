#pragma once

#include <QObject>
#include <QtTest/QtTest>

// Test classes register themselves here; the shared main of each test executable
// runs every registered class in registration order.
namespace LumoTest {
using Factory = QObject *(*)();
int registerTestClass(const char *name, Factory factory);
}

#define LUMO_TEST(Class)                                                                       \
    static const int lumoTestRegistration_##Class =                                            \
        LumoTest::registerTestClass(#Class, []() -> QObject * { return new Class; });
