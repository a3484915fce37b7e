// The main of a grouped test program (test_registration.h): `program <TestClass> [QtTest arguments]`.
#include "test_registration.h"

#include <cstdio>
#include <vector>

int main(int argc, char *argv[]) {
    const auto &runners = TestRegistry::runners();
    const auto found = argc > 1 ? runners.find(QByteArray(argv[1])) : runners.end();
    if (found == runners.end()) {
        std::fprintf(stderr, "usage: %s <test class> [test arguments]\ntest classes:", argv[0]);
        for (const auto &entry : runners)
            std::fprintf(stderr, " %s", entry.first.constData());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The class's own arguments: the program's name, then what follows the class name.
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    int count = argc - 1;
    return found->second(count, arguments.data());
}
