#pragma once

#include <QObject>

#include <functional>

// Every test executable holds the test classes of its folder, each registered with
// ZAMPALOG_TEST(Class) in its own file.
//
//     test_clients                         every class, one after the other
//     test_clients ListaATest [options]    that class alone, with Qt Test's own options
//     test_clients opensEmpty              the classes that have a test function of that name
//     test_clients --list-classes          the names of the classes, one a line
//
// CTest runs each class as an entry of its own, named "<folder>.<Class>". A message box or beep
// that no MessageLog records fails the running test at once.
namespace TestRegistry {
// A hidden class runs only when named on the command line (tests that run their own
// executable to watch a test fail).
bool add(const char *name, const QMetaObject *meta, std::function<QObject *()> factory,
         bool hidden = false);
} // namespace TestRegistry

#define ZAMPALOG_TEST(Class)                                                                       \
    static const bool registered##Class =                                                          \
        TestRegistry::add(#Class, &Class::staticMetaObject, [] { return new Class; });

#define ZAMPALOG_HIDDEN_TEST(Class)                                                                \
    static const bool registered##Class = TestRegistry::add(                                       \
        #Class, &Class::staticMetaObject, [] { return new Class; }, true);
