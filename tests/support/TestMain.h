#pragma once

#include <QObject>

#include <functional>

// Every test executable runs all the test classes of its folder, each registered with
// ZAMPALOG_TEST(Class) in its own file.
namespace TestRegistry {
bool add(const char *name, std::function<QObject *()> factory);
}

#define ZAMPALOG_TEST(Class)                                                                       \
    static const bool registered##Class = TestRegistry::add(#Class, [] { return new Class; });
