#pragma once

// Grouped test programs. The tests of one area (tests/core/<area>, tests/features/<area>) are built into
// one program instead of one program each: they share the parsing of the headers they all include. Every
// source of such a program gets this header first (a forced include), so the usual QtTest main macros at
// the end of a test source register its class instead of defining `main`; the program's `main`
// (test_group_main.cpp) runs the one class named by its first argument, the way that class's own program
// would have: the same application object, attributes and arguments, one class per process.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

namespace TestRegistry {

enum class AppKind { Widgets, Core, None };

// Runs a registered class with the program's arguments (its own name left out); the test's result.
using Runner = std::function<int(int &argc, char **argv)>;

inline std::map<QByteArray, Runner> &runners() {
    static std::map<QByteArray, Runner> registered;
    return registered;
}

struct Registration {
    Registration(const char *name, Runner runner) { runners().emplace(name, std::move(runner)); }
};

template <class TestObject>
int run(int &argc, char **argv, AppKind kind, const char *file) {
    QTest::Internal::callInitMain<TestObject>();
    std::unique_ptr<QCoreApplication> app;
    if (kind == AppKind::Widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else if (kind == AppKind::Core)
        app = std::make_unique<QCoreApplication>(argc, argv);
    if (app)
        app->setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
#ifdef QT_TESTCASE_BUILDDIR
    QTest::setMainSourcePath(file, QT_TESTCASE_BUILDDIR);
#else
    QTest::setMainSourcePath(file);
#endif
    return QTest::qExec(&test, argc, argv);
}

} // namespace TestRegistry

#define ZARN_REGISTER_TEST(TestObject, kind)                                                               \
    static const TestRegistry::Registration zarnRegistration##TestObject(                                  \
        #TestObject, [](int &argc, char **argv) {                                                          \
            return TestRegistry::run<TestObject>(argc, argv, TestRegistry::AppKind::kind, __FILE__);       \
        });

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(TestObject) ZARN_REGISTER_TEST(TestObject, Widgets)
#define QTEST_GUILESS_MAIN(TestObject) ZARN_REGISTER_TEST(TestObject, Core)
#define QTEST_APPLESS_MAIN(TestObject) ZARN_REGISTER_TEST(TestObject, None)
